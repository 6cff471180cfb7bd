#include "shell/progress_bar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "shell/dialog_units.h"

namespace {

constexpr int kChunkGap = 2;

/// What a screen reader is told of the bar: a read-only value within a range.
class AccessibleProgressBar : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleProgressBar(ProgressBar* bar)
      : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return Bar()->pos(); }
  void setCurrentValue(const QVariant&) override {}  // the installation sets it, not the user
  QVariant maximumValue() const override { return std::max(Bar()->minimum(), Bar()->maximum()); }
  QVariant minimumValue() const override { return Bar()->minimum(); }
  QVariant minimumStepSize() const override { return 0; }

 private:
  const ProgressBar* Bar() const { return static_cast<const ProgressBar*>(object()); }
};

QAccessibleInterface* MakeAccessibleProgressBar(const QString& className, QObject* object) {
  if (className == QLatin1String(ProgressBar::staticMetaObject.className()) &&
      object->isWidgetType()) {
    return new AccessibleProgressBar(static_cast<ProgressBar*>(object));
  }
  return nullptr;
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted here, so Qt need not paint the parent underneath first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  static const bool kFactoryInstalled = [] {
    QAccessible::installFactory(MakeAccessibleProgressBar);
    return true;
  }();
  (void)kFactoryInstalled;
}

void ProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  SetPos(pos_);
}

void ProgressBar::SetPos(int position) {
  const int old = pos_;
  pos_ = std::clamp(position, minimum_, std::max(minimum_, maximum_));
  // Only a running accessibility bridge pays for the event.
  if (pos_ != old && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, pos_);
    QAccessible::updateAccessibility(&event);
  }
}

int ProgressBar::FilledWidth(int innerWidth) const {
  const int span = maximum_ - minimum_;
  if (span <= 0 || innerWidth <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pos_ - minimum_) * innerWidth / span);
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const QRect outer = rect();

  // Sunken frame: shadow on top and left, light on bottom and right.
  painter.fillRect(outer, colours.color(QPalette::Window));
  painter.setPen(colours.color(QPalette::Dark));
  painter.drawLine(outer.topLeft(), outer.topRight());
  painter.drawLine(outer.topLeft(), outer.bottomLeft());
  painter.setPen(colours.color(QPalette::Light));
  painter.drawLine(outer.bottomLeft(), outer.bottomRight());
  painter.drawLine(outer.topRight(), outer.bottomRight());

  // Chunks two thirds as wide as the bar is high, with a small gap between them, in the
  // highlight colour of the active group: it is chosen to stand out on the window
  // colour (also in a dark theme), and the bar keeps it when the dialog loses focus.
  const QColor chunkColor = colours.color(QPalette::Active, QPalette::Highlight);
  const QRect inner = outer.adjusted(2, 2, -2, -2);
  if (inner.width() <= 0 || inner.height() <= 0) return;
  const int chunk = std::max(1, MulDiv(inner.height(), 2, 3));
  const int filledRight = inner.left() + FilledWidth(inner.width());
  painter.setClipRect(inner);
  // The bar fills in the reading direction: from the right in a right-to-left layout.
  for (int x = inner.left(); x < filledRight; x += chunk + kChunkGap) {
    const QRect fromLeft(x, inner.top(), chunk, inner.height());
    painter.fillRect(QStyle::visualRect(layoutDirection(), inner, fromLeft), chunkColor);
  }
}
