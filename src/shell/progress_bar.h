#pragma once
// The setup dialog's progress bar, drawn in the classic chunked look: blocks in the
// palette's highlight colour on a sunken frame, filled in the layout's direction (from
// the right under -reverse), no text and no busy animation. The dialog repaints it as
// the steps come (up to once a frame), so a paint is a few rectangle fills and nothing
// more. Screen readers see a progress bar with its value
// (QAccessibleValueInterface), and are told when the value changes.

#include <QWidget>

class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  /// Sets the range; the position is kept within it. Does not repaint.
  void SetRange(int minimum, int maximum);
  /// Sets the position, kept within the range. Does not repaint; tells accessibility
  /// tools when the value changed.
  void SetPos(int position);

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int pos() const { return pos_; }

  /// Width in pixels of the filled part of an inner width, for the current values:
  ///   range 0..10, position 5, inner width 100   =>  50
  ///   empty range (0..0)                          =>  0
  int FilledWidth(int innerWidth) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int minimum_ = 0;
  int maximum_ = 100;
  int pos_ = 0;
};
