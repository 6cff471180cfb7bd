#pragma once
// The setup dialog's status line: one line of plain text that never asks for more room
// than the dialog gives it. A name too long for the line is shown with its middle
// elided, so that its beginning and its end (a number, the extension) stay readable;
// text() and screen readers keep the whole name.

#include <QLabel>

class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  /// One line of the font high; no width of its own, so that a long name never widens
  /// the dialog.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  /// The text as it is painted in `width` pixels:
  ///   "pic001.jpg", wide enough                  =>  "pic001.jpg"
  ///   "a very long name of a picture.jpg", narrow =>  "a very l…icture.jpg"
  QString ShownText(int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
