#pragma once
// Test doubles for the setup dialog: boxes recorded instead of shown, a counter of
// the paints a widget receives, what the controls showed at their last paint, and
// clocks for the paints' pacing.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "shell/frame_pacer.h"
#include "shell/installer_dlg.h"
#include "shell/progress_bar.h"

namespace dialog_test {

struct RecordedBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QWidget* parent;
  Qt::WindowModality modality;
  bool waitCursorOn;
  QString informativeText;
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
                     QApplication::overrideCursor() != nullptr, box.informativeText()});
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

/// What the status line and the progress bar show: the values they had at their last
/// paint. Starts from the values they have when it is attached.
class ScreenRecorder : public QObject {
 public:
  explicit ScreenRecorder(CInstallerDlg& dlg)
      : dlg_(dlg), status(dlg.m_status->text()), progress(dlg.m_progress->pos()) {
    dlg.m_status->installEventFilter(this);
    dlg.m_progress->installEventFilter(this);
  }
  ~ScreenRecorder() override {
    dlg_.m_status->removeEventFilter(this);
    dlg_.m_progress->removeEventFilter(this);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (object == dlg_.m_status) {
      status = dlg_.m_status->text();
      ++statusPaints;
    } else if (object == dlg_.m_progress) {
      progress = dlg_.m_progress->pos();
      ++progressPaints;
    }
    return false;
  }

  /// True when the screen shows the controls' current values (a status text may be
  /// held back from the label until it is painted).
  bool ShowsLatest() const {
    return status == dlg_.StatusText() && progress == dlg_.m_progress->pos();
  }

 private:
  CInstallerDlg& dlg_;

 public:
  QString status;
  int progress;
  int statusPaints = 0;
  int progressPaints = 0;
};

/// A clock that the test sets.
struct ManualClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  FramePacer::Clock Reader() {
    return [this] { return now; };
  }
};

/// A clock that moves a frame on at every reading, so that every change comes a frame
/// after the last paint.
inline FramePacer::Clock FrameApartClock() {
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  return [now] { return *now += FramePacer::kFrame; };
}

}  // namespace dialog_test
