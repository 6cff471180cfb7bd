/*
 * Elides the label's text afresh at each paint to fit the width of that moment, leaving the stored
 * text whole.
 */
#include "shell/status_line.h"

#include <QPainter>
#include <QStyle>

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  // QLabel's default format guesses, and would render a name that looks like markup as rich text.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize StatusLine::sizeHint() const { return {0, fontMetrics().height()}; }

QSize StatusLine::minimumSizeHint() const { return sizeHint(); }

QString StatusLine::ShownText(int width) const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, width);
}

void StatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  // Left in a left-to-right layout, right in a right-to-left one (-reverse).
  const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
  // Elided to the same rectangle it is drawn in; QLabel's own painting would cut off the end
  // instead.
  style()->drawItemText(&painter, area, static_cast<int>(aligned), palette(), isEnabled(),
                        ShownText(area.width()), foregroundRole());
}
