#include "shell/progress_bar.h"

#include <QPainter>
#include <algorithm>

#include "shell/dialog_units.h"

namespace {

const QColor kChunkColor(0, 0, 128);  // the classic highlight blue
constexpr int kChunkGap = 2;

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted here, so Qt need not paint the parent underneath first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBar::SetRange(int minimum, int maximum) {
  m_nMinimum = minimum;
  m_nMaximum = maximum;
  SetPos(m_nPos);
}

void ProgressBar::SetPos(int position) {
  m_nPos = std::clamp(position, m_nMinimum, std::max(m_nMinimum, m_nMaximum));
}

int ProgressBar::FilledWidth(int innerWidth) const {
  const int span = m_nMaximum - m_nMinimum;
  if (span <= 0 || innerWidth <= 0) return 0;
  return static_cast<int>(static_cast<long long>(m_nPos - m_nMinimum) * innerWidth / span);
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

  // Chunks two thirds as wide as the bar is high, with a small gap between them.
  const QRect inner = outer.adjusted(2, 2, -2, -2);
  if (inner.width() <= 0 || inner.height() <= 0) return;
  const int chunk = std::max(1, MulDiv(inner.height(), 2, 3));
  const int filledRight = inner.left() + FilledWidth(inner.width());
  painter.setClipRect(inner);
  for (int x = inner.left(); x < filledRight; x += chunk + kChunkGap) {
    painter.fillRect(QRect(x, inner.top(), chunk, inner.height()), kChunkColor);
  }
}
