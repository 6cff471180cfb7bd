// The dialog is laid out from its font, as the template says, but never wider than the
// screen has room for: with a large font (or a scale factor, which makes the screen
// narrower in Qt's pixels) it takes the available width, and a long name is elided in
// the status line rather than widening the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "shell/dialog_test_support.h"
#include "shell/installer_dlg.h"
#include "shell/progress_bar.h"
#include "shell/status_line.h"

namespace {

using dialog_test::RecordingDlg;

/// The application's font at `points` while one lives.
class ScopedFont {
 public:
  explicit ScopedFont(qreal points) : saved_(QApplication::font()) {
    QFont font = saved_;
    font.setPointSizeF(points);
    QApplication::setFont(font);
  }
  ~ScopedFont() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Font sizes for which the template fits the screen and for which it does not.
class DialogFitTest : public testing::TestWithParam<qreal> {};

TEST_P(DialogFitTest, IsNoWiderThanTheScreenAndKeepsBothControlsInside) {
  const ScopedFont font(GetParam());
  RecordingDlg dlg(nullptr, [](InstallerView& view) { view.OnOK(); });
  const DialogRect client = MapDialogRect(CInstallerDlg::kClientUnits, dlg.GetBaseUnits());
  QRect shownAt;
  QTimer::singleShot(0, &dlg, [&] { shownAt = dlg.frameGeometry(); });
  EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);

  const int frame = shownAt.width() - dlg.width();
  EXPECT_EQ(dlg.width(), std::min(client.width, Available().width() - frame));
  EXPECT_TRUE(Available().contains(shownAt))
      << "on screen, close box and all: " << shownAt.x() << "," << shownAt.y() << " "
      << shownAt.width() << "x" << shownAt.height();
  EXPECT_EQ(dlg.height(), client.height) << "the template's height, from the font";
  for (QWidget* control :
       {static_cast<QWidget*>(dlg.m_status), static_cast<QWidget*>(dlg.m_progress)}) {
    EXPECT_TRUE(dlg.rect().contains(control->geometry()));
    EXPECT_GT(control->width(), dlg.width() / 2);
  }
}

// 9 pt fits the offscreen screen (800 pixels wide); 40 pt would need about 1,600.
INSTANTIATE_TEST_SUITE_P(FontSizes, DialogFitTest, testing::Values(9.0, 40.0));

TEST(StatusLineTest, ALongNameIsElidedInItsMiddleAndNeverWidensTheDialog) {
  RecordingDlg dlg(nullptr, [](InstallerView&) {});
  dlg.show();
  const int width = dlg.width();
  const std::string name(400, 'x');
  dlg.SetStatusText("a" + name + ".jpg");
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.width(), width);
  EXPECT_EQ(dlg.StatusText().size(), 405) << "the whole name is kept";

  auto* status = static_cast<StatusLine*>(dlg.m_status);
  const QString shown = status->ShownText(status->contentsRect().width());
  EXPECT_LT(shown.size(), 405);
  EXPECT_TRUE(shown.startsWith("axx")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("x.jpg")) << "the end of the name stays readable";
  EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());
  EXPECT_EQ(status->ShownText(10000), dlg.StatusText()) << "a name that fits is whole";
  dlg.hide();
}

}  // namespace
