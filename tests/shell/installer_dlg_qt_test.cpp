/*
 * Drives the installer dialog through its real event loop and checks when its procedure runs, how
 * the dialog ends, what it reports and how it is laid out. A test passes the procedure as a
 * lambda, queues timers or key events, and then blocks in RunModal, so whatever should happen
 * during the run has to be scheduled beforehand. The procedure acts on the dialog through
 * InstallerView, while locals captured by reference carry what it saw back to the checks. After a
 * run, some tests keep the event loop turning to show that no late tick follows. The last group
 * tests the progress bar's fill arithmetic without a dialog.
 */
#include "shell/installer_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <cmath>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "shell/dialog_test_support.h"
#include "shell/installer_app.h"
#include "shell/progress_bar.h"

namespace {

using dialog_test::PaintCounter;
using dialog_test::RecordedBox;
using dialog_test::RecordingDlg;

constexpr int kGaveUp = 99;  // what the watchdog ends a dialog with that hangs

// The event queue takes ownership of the heap-allocated event, and the call returns before the key
// is handled. Only a press is sent, with no release.
void PostKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}

// The id is made up here and not obtained from startTimer, so a dialog that acts on this event
// does so whatever the id says.
void PostStrayTick(QObject& target) { QCoreApplication::postEvent(&target, new QTimerEvent(4242)); }

// Keeps the event loop turning after a dialog has ended, so that a timer left running would still
// fire and be noticed. The 10 ms bounds one round of events; without WaitForMoreEvents a round
// with nothing to do returns at once.
void ProcessEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

/// Runs the dialog modally with a watchdog, so that a fault fails the test instead of
/// hanging it.
int RunModal(CInstallerDlg& dlg) {
  // The dialog is the timer's context object, so destroying it cancels the shot and the captured
  // reference can't outlive it. The shot needs a running event loop: a procedure that blocks
  // without processing events is not interrupted.
  QTimer::singleShot(5000, &dlg, [&dlg] { dlg.done(kGaveUp); });
  return dlg.DoModal();
}

// Enter, Escape and the close box before the first tick end the dialog at once,
// and the procedure is never called, also not later.
struct EarlyEnding {
  const char* name;
  std::function<void(CInstallerDlg&)> act;
  int result;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// struct's raw bytes.
void PrintTo(const EarlyEnding& c, std::ostream* out) { *out << c.name; }

class EarlyEndingTest : public testing::TestWithParam<EarlyEnding> {};

// The act comes 50 ms into the run, and an end before 500 ms shows that the dialog didn't wait for
// its tick. The 700 ms of events afterwards reach past the moment when the tick was due, so a
// timer still alive would raise the call count.
TEST_P(EarlyEndingTest, EndsWithNothingExamined) {
  int calls = 0;
  RecordingDlg dlg(nullptr, [&](InstallerView&) { ++calls; });
  QTimer::singleShot(50, &dlg, [&] { GetParam().act(dlg); });
  QElapsedTimer elapsed;
  elapsed.start();
  EXPECT_EQ(RunModal(dlg), GetParam().result);
  EXPECT_LT(elapsed.elapsed(), 500);
  EXPECT_EQ(dlg.GetState(), CInstallerDlg::State::kEnded);
  EXPECT_FALSE(dlg.isVisible());
  ProcessEventsFor(700);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(dlg.boxes.empty());
  EXPECT_FALSE(dlg.EndedByError());
}

// Return and the keypad's Enter are different key codes in Qt, and the latter also carries a
// modifier, so each has its own case. The last argument turns the name into part of the test's
// name, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, EarlyEndingTest,
    testing::Values(
        EarlyEnding{"Escape", [](CInstallerDlg& d) { PostKey(d, Qt::Key_Escape); },
                    QDialog::Rejected},
        EarlyEnding{"Return", [](CInstallerDlg& d) { PostKey(d, Qt::Key_Return); },
                    QDialog::Accepted},
        EarlyEnding{"KeypadEnter",
                    [](CInstallerDlg& d) { PostKey(d, Qt::Key_Enter, Qt::KeypadModifier); },
                    QDialog::Accepted},
        EarlyEnding{"CloseBox", [](CInstallerDlg& d) { d.close(); }, QDialog::Rejected}),
    [](const testing::TestParamInfo<EarlyEnding>& param) { return param.param.name; });

TEST(InstallerDlgTest, TheTickComesAfterHalfASecondAndRunsTheProcedureOnce) {
  int calls = 0;
  qint64 at = 0;
  QElapsedTimer elapsed;
  RecordingDlg dlg(nullptr, [&](InstallerView& view) {
    ++calls;
    at = elapsed.elapsed();
    view.OnCancel();
  });
  // Started after the dialog is constructed, so the half second is measured from just before
  // DoModal and not from construction.
  elapsed.start();
  EXPECT_EQ(RunModal(dlg), QDialog::Rejected);
  EXPECT_EQ(calls, 1);
  EXPECT_GE(at, 500);  // never early, as a coarse timer may be
  ProcessEventsFor(700);
  EXPECT_EQ(calls, 1);
}

TEST(InstallerDlgTest, AStrayTimerTickCountsAsTheTick) {
  int calls = 0;
  qint64 at = 0;
  QElapsedTimer elapsed;
  RecordingDlg dlg(nullptr, [&](InstallerView& view) {
    ++calls;
    at = elapsed.elapsed();
    view.OnOK();
  });
  // The stray tick is posted at 20 ms; a call before 400 ms can therefore not come from the
  // regular half-second tick.
  QTimer::singleShot(20, &dlg, [&] { PostStrayTick(dlg); });
  elapsed.start();
  EXPECT_EQ(RunModal(dlg), QDialog::Accepted);
  EXPECT_EQ(calls, 1);
  EXPECT_LT(at, 400);
  ProcessEventsFor(700);  // the half-second timer was stopped by the stray tick
  EXPECT_EQ(calls, 1);
}

TEST(InstallerDlgTest, TheDialogEndsOnlyWhenTheProcedureHasReturned) {
  bool visibleAfterOk = false;
  bool stillInstalling = false;
  RecordingDlg dlg(nullptr, [&](InstallerView& view) {
    view.OnOK();
    // The view handed to the procedure is the dialog itself; static_cast relies on that and checks
    // nothing at run time.
    auto& self = static_cast<CInstallerDlg&>(view);
    visibleAfterOk = self.isVisible();
    stillInstalling = self.GetState() == CInstallerDlg::State::kInstalling;
    view.SetStatusText("Launching Glimmora!");
  });
  EXPECT_EQ(RunModal(dlg), QDialog::Accepted);
  EXPECT_TRUE(visibleAfterOk);
  EXPECT_TRUE(stillInstalling);
  EXPECT_EQ(dlg.m_status->text(), "Launching Glimmora!");
}

// A file error or lack of memory escaping the procedure is reported in a box of the
// framework's kind; the dialog then waits, Idle, and the procedure never runs again.
struct FrameworkError {
  const char* name;
  std::function<void()> raise;
  QMessageBox::Icon icon;
  std::string text;
  int key;
  int result;
};

void PrintTo(const FrameworkError& c, std::ostream* out) { *out << c.name; }

class FrameworkErrorTest : public testing::TestWithParam<FrameworkError> {};

// The procedure throws at about 500 ms. At 800 ms the state is read and a stray tick posted, which
// would start the procedure if the dialog were still waiting; a count of one shows that Idle
// ignores it. The key at 1000 ms then ends the dialog.
TEST_P(FrameworkErrorTest, LeavesTheDialogIdleUntilClosed) {
  const FrameworkError& c = GetParam();
  int calls = 0;
  RecordingDlg dlg(nullptr, [&](InstallerView& view) {
    ++calls;
    // No EndWaitCursor follows, because the throw leaves the procedure first. Turning the cursor
    // off again is thus left to the dialog, before it shows the box.
    view.BeginWaitCursor();
    view.SetStatusText("pic.jpg");
    c.raise();
  });
  // Starts as a state other than the expected one, so the check also fails if the 800 ms timer
  // never fires.
  CInstallerDlg::State stateWhileIdle = CInstallerDlg::State::kWaiting;
  QTimer::singleShot(800, &dlg, [&] {
    stateWhileIdle = dlg.GetState();
    PostStrayTick(dlg);
  });
  QTimer::singleShot(1000, &dlg, [&] { PostKey(dlg, c.key); });
  EXPECT_EQ(RunModal(dlg), c.result);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(stateWhileIdle, CInstallerDlg::State::kIdle);
  // Independent of the result code: an idle dialog closed with Enter returns Accepted and still
  // counts as ended by an error.
  EXPECT_TRUE(dlg.EndedByError());
  EXPECT_EQ(dlg.m_status->text(), "pic.jpg");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor was turned off";
  ASSERT_EQ(dlg.boxes.size(), 1u);
  const RecordedBox& box = dlg.boxes[0];
  EXPECT_EQ(box.icon, c.icon);
  EXPECT_EQ(box.text.toStdString(), c.text);
  EXPECT_EQ(box.title.toStdString(), theApp.GetAppTitle());
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.parent, &dlg);
  EXPECT_FALSE(box.waitCursorOn);
}

// Static storage lets the captureless lambdas below name it, and each throw sends a copy.
const platform::FileError kListError(platform::FileErrorKind::kAccessDenied,
                                     "C:\\pkg\\filelist.txt");

INSTANTIATE_TEST_SUITE_P(
    Errors, FrameworkErrorTest,
    testing::Values(
        FrameworkError{"FileErrorThenEnter", [] { throw kListError; }, QMessageBox::Critical,
                       "C:\\pkg\\filelist.txt: access denied.", Qt::Key_Return, QDialog::Accepted},
        FrameworkError{"FileErrorThenEscape", [] { throw kListError; }, QMessageBox::Critical,
                       "C:\\pkg\\filelist.txt: access denied.", Qt::Key_Escape, QDialog::Rejected},
        FrameworkError{"NoMemoryThenEscape", [] { throw std::bad_alloc(); }, QMessageBox::Warning,
                       "Out of memory.", Qt::Key_Escape, QDialog::Rejected}),
    [](const testing::TestParamInfo<FrameworkError>& param) { return param.param.name; });

// Both boxes come up while the wait cursor is on, so the dialog has to lift it for each one. Qt
// stacks override cursors, and the null cursor at the end shows that none was left behind.
TEST(InstallerDlgTest, MessageBoxesCarryTheApplicationTitle) {
  RecordingDlg dlg(nullptr, [](InstallerView& view) {
    view.BeginWaitCursor();
    view.MessageBoxById(IDS_NO_COLLECTION_INI);
    view.MessageBox("Unable to copy [Z:\\pkg\\a.jpg] to [c:\\viewer\\sunsets\\a.jpg]");
    view.EndWaitCursor();
    view.OnCancel();
  });
  EXPECT_EQ(RunModal(dlg), QDialog::Rejected);
  ASSERT_EQ(dlg.boxes.size(), 2u);
  EXPECT_EQ(dlg.boxes[0].text.toStdString(), LoadString(IDS_NO_COLLECTION_INI));
  EXPECT_EQ(dlg.boxes[1].text, "Unable to copy [Z:\\pkg\\a.jpg] to [c:\\viewer\\sunsets\\a.jpg]");
  for (const RecordedBox& box : dlg.boxes) {
    EXPECT_EQ(box.title, "shell_tests");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.parent, &dlg);
    EXPECT_EQ(box.modality, Qt::WindowModal);
    EXPECT_FALSE(box.waitCursorOn) << "the box is shown with the normal cursor";
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(dlg.EndedByError());
}

// Uses CInstallerDlg directly, so a real QMessageBox opens and holds up the procedure until it is
// closed. The poll timer keeps firing in the box's own event loop and clicks OK there. While the
// installer dialog is the active modal widget, the cast yields null and the poll waits for its
// next turn.
TEST(InstallerDlgTest, ARealMessageBoxIsModalAndEndsWithOk) {
  QString seenTitle;
  QString seenText;
  QWidget* seenParent = nullptr;
  CInstallerDlg dlg(nullptr, [](InstallerView& view) {
    view.MessageBoxById(IDS_NO_FILELIST);
    view.OnCancel();
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenParent = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(20);
  EXPECT_EQ(RunModal(dlg), QDialog::Rejected);
  EXPECT_EQ(seenTitle, "shell_tests");
  EXPECT_EQ(seenText.toStdString(), LoadString(IDS_NO_FILELIST));
  EXPECT_EQ(seenParent, &dlg);
}

TEST(InstallerDlgTest, StatusAndProgressAreRepaintedAtOnce) {
  RecordingDlg dlg(nullptr, [](InstallerView&) {});
  dlg.SetPaintClock(dialog_test::FrameApartClock());  // no two changes within a frame
  dlg.show();
  // Lets the first paints pass before the counters are installed, so they aren't counted. No
  // events are processed from then on, which means a counted paint happened inside the call
  // itself.
  ProcessEventsFor(100);
  PaintCounter statusPaints;
  PaintCounter progressPaints;
  dlg.m_status->installEventFilter(&statusPaints);
  dlg.m_progress->installEventFilter(&progressPaints);

  dlg.SetStatusText("Initializing");
  EXPECT_EQ(dlg.m_status->text(), "Initializing");
  EXPECT_EQ(statusPaints.paints, 1) << "painted before the call returned";

  dlg.SetProgressRange(340);
  EXPECT_EQ(progressPaints.paints, 0) << "setting the range does not repaint";
  EXPECT_EQ(dlg.m_progress->maximum(), 340);
  EXPECT_EQ(dlg.m_progress->pos(), 0);

  for (int step = 1; step <= 3; ++step) {
    dlg.SetProgressPosition(step);
    EXPECT_EQ(progressPaints.paints, step);
  }
  EXPECT_EQ(dlg.m_progress->pos(), 3);
  dlg.hide();
}

TEST(InstallerDlgTest, StatusTextIsPlainText) {
  RecordingDlg dlg(nullptr, [](InstallerView&) {});
  // QLabel's default format would detect the tags and render them as rich text.
  dlg.SetStatusText("<b>bold</b>.jpg");
  EXPECT_EQ(dlg.m_status->textFormat(), Qt::PlainText);
  EXPECT_EQ(dlg.m_status->text(), "<b>bold</b>.jpg");
}

TEST(InstallerDlgTest, LayoutFollowsTheTemplateInTheDialogFont) {
  RecordingDlg dlg(nullptr, [](InstallerView&) {});
  const DialogBaseUnits base = dlg.GetBaseUnits();
  // A base unit of zero would make the client size zero and the proportions below divide by it.
  ASSERT_GT(base.width, 0);
  ASSERT_GT(base.height, 0);
  const DialogRect client = MapDialogRect(CInstallerDlg::kClientUnits, base);
  const QRect status = dlg.m_status->geometry();
  const QRect bar = dlg.m_progress->geometry();

  EXPECT_EQ(dlg.size(), QSize(client.width, client.height));
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "fixed size";
  const DialogRect s = MapDialogRect(CInstallerDlg::kStatusUnits, base);
  const DialogRect b = MapDialogRect(CInstallerDlg::kProgressUnits, base);
  EXPECT_EQ(status, QRect(s.x, s.y, s.width, s.height));
  EXPECT_EQ(bar, QRect(b.x, b.y, b.width, b.height));

  // The template's proportions, to within the rounding of one pixel.
  auto near = [](double pixels, double units, double unitsTotal, double pixelsTotal) {
    // Multiplied by pixelsTotal, this allows one pixel either way. In a client 510 pixels wide, 7
    // of 255 units come to 14 pixels, so 12 would fail.
    return std::abs(pixels / pixelsTotal - units / unitsTotal) <= 1.0 / pixelsTotal;
  };
  const double w = client.width;
  const double h = client.height;
  EXPECT_TRUE(near(status.x(), 7, 255, w));
  EXPECT_TRUE(near(status.width(), 235, 255, w));
  EXPECT_TRUE(near(status.y(), 7, 44, h));
  EXPECT_TRUE(near(status.height(), 10, 44, h));
  EXPECT_TRUE(near(bar.x(), 7, 255, w));
  EXPECT_TRUE(near(bar.width(), 235, 255, w));
  EXPECT_TRUE(near(bar.y(), 23, 44, h));
  EXPECT_TRUE(near(bar.height(), 12, 44, h));
  // QRect::bottom() is top plus height minus one, the last row inside the rectangle.
  EXPECT_LT(status.bottom(), bar.top()) << "the status line lies above the bar";
}

// The dialog is neither shown nor run here, so these values are in place once it is constructed.
TEST(InstallerDlgTest, IsATopLevelWindowWithACloseBoxOnly) {
  RecordingDlg dlg(nullptr, [](InstallerView&) {});
  EXPECT_EQ(dlg.windowTitle(), "Glimmora Collection Setup");
  EXPECT_EQ(dlg.parentWidget(), nullptr);
  const Qt::WindowFlags flags = dlg.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(dlg.m_status->text(), "");
  EXPECT_EQ(dlg.m_progress->pos(), 0);
}

TEST(InstallerDlgTest, IsCentredOnThePrimaryScreen) {
  RecordingDlg dlg(nullptr, [](InstallerView& view) { view.OnOK(); });
  QRect geometry;
  // Fires once the modal loop runs, when the dialog has been placed. The one-pixel tolerance below
  // covers QRect::center(), which rounds to whole pixels.
  QTimer::singleShot(0, &dlg, [&] { geometry = dlg.geometry(); });
  EXPECT_EQ(RunModal(dlg), QDialog::Accepted);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(std::abs(geometry.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(geometry.center().y() - screen.center().y()), 1);
}

// The position is what SetPos is given and may lie outside 0 to maximum; the widths are in pixels.
struct FillCase {
  int maximum;
  int position;
  int innerWidth;
  int filled;
};

void PrintTo(const FillCase& c, std::ostream* out) {
  *out << "max " << c.maximum << " pos " << c.position << " width " << c.innerWidth;
}

class ProgressBarFillTest : public testing::TestWithParam<FillCase> {};

TEST_P(ProgressBarFillTest, FillsInProportion) {
  ProgressBar bar;
  // The range comes first because SetPos keeps the position within the range in force.
  bar.SetRange(0, GetParam().maximum);
  bar.SetPos(GetParam().position);
  EXPECT_EQ(bar.FilledWidth(GetParam().innerWidth), GetParam().filled);
}

// 1 of 3 across 100 pixels is 33.3 and gives 33; 1 of 20000 across 348 is under a fiftieth of a
// pixel and gives 0. A maximum of 0 yields an empty bar and no division by zero. Position 20 of 10
// fills the whole width, and -1 fills nothing.
INSTANTIATE_TEST_SUITE_P(Values, ProgressBarFillTest,
                         testing::Values(FillCase{10, 5, 100, 50}, FillCase{10, 10, 348, 348},
                                         FillCase{3, 1, 100, 33}, FillCase{0, 0, 100, 0},
                                         FillCase{10, 20, 100, 100}, FillCase{10, -1, 100, 0},
                                         FillCase{65535, 65535, 348, 348},
                                         FillCase{20000, 1, 348, 0}));

}  // namespace
