#pragma once
// Test doubles for the setup dialog: boxes recorded instead of shown, and a counter
// of the paints a widget receives.

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <vector>

#include "shell/installer_dlg.h"

namespace dialog_test {

struct RecordedBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QWidget* parent;
  Qt::WindowModality modality;
  bool waitCursorOn;
};

/// The dialog with its boxes recorded instead of shown.
class RecordingDlg : public CInstallerDlg {
 public:
  using CInstallerDlg::CInstallerDlg;
  std::vector<RecordedBox> boxes;

 protected:
  void RunMessageBox(QMessageBox& box) override {
    boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                     box.parentWidget(), box.windowModality(),
                     QApplication::overrideCursor() != nullptr});
  }
};

/// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace dialog_test
