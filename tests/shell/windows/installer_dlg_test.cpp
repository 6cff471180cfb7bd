// The setup dialog on Windows, run for real (under Wine with a display, in the test
// script) with stand-ins for the procedure: what the user sees, when the procedure
// starts, how it ends, and what the exit status says.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "install/procedure_runner.h"
#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "platform/process/interrupts.h"
#include "shell/exit_status.h"
#include "shell/windows/box_watcher.h"
#include "shell/windows/installer_dlg.h"
#include "shell/windows/run_dialog.h"

#include <commctrl.h>

namespace {

using testing_support::BoxWatcher;
using testing_support::SeenBox;
using testing_support::ShownMaximum;
using testing_support::ShownPosition;
using testing_support::ShownStatus;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "glimmora-setup";
constexpr const char* kHelpFile = "C:\\setup\\glimmora-setup.HLP";
// The watcher reports icons as integer ids, whereas the system's IDI_ macros are pointers, so the
// numbers are repeated here.
constexpr int kIdiExclamation = 32515;
constexpr int kIdiHand = 32513;
constexpr int kIdiAsterisk = 32516;

/// The dialog with a hook where it has been initialised, and a record of the procedure.
class TestDlg : public CInstallerDlg {
 public:
  // The wrapper around the procedure holds a pointer to this object and must not be called before
  // construction is complete: runs and started get their initial values only after the base class
  // is built. The default module is the test program itself, where the dialog template is looked
  // up.
  explicit TestDlg(std::function<void(TestDlg&)> procedure,
                   std::function<void(TestDlg&)> onInit = nullptr,
                   HINSTANCE instance = ::GetModuleHandleA(nullptr))
      // The stand-in is run with this dialog, as the procedure would be.
      : CInstallerDlg(
            kTitle, kHelpFile,
            [this, procedure = std::move(procedure)](InstallerView&) {
              ++runs;
              started = Clock::now();
              procedure(*this);
            },
            instance),
        on_init_(std::move(onInit)) {}

  HWND Hwnd() const { return m_hWnd; }

  int runs = 0;
  Clock::time_point initialised{};
  Clock::time_point started{};

 protected:
  BOOL OnInitDialog() override {
    // The base class goes first, so the hook finds a window with its controls in place and can
    // post messages or set timers on it.
    const BOOL result = CInstallerDlg::OnInitDialog();
    initialised = Clock::now();
    if (on_init_) on_init_(*this);
    return result;
  }

 private:
  std::function<void(TestDlg&)> on_init_;
};

/// Lets the window handle what was posted to it: the copy's interrupt check, called
/// as the copy calls it, for `duration`. Returns what it last answered.
int CheckInterruptsFor(std::chrono::milliseconds duration) {
  int caught = 0;
  const auto end = Clock::now() + duration;
  while (Clock::now() < end && (caught = platform::CaughtInterrupt()) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return caught;
}

/// Where the dialog manager puts a control of the template: its position and its size
/// in dialog units, each mapped to pixels.
RECT ControlRect(HWND dialog, int x, int y, int width, int height) {
  RECT units{x, y, width, height};
  ::MapDialogRect(dialog, &units);
  // Position and size are rounded to pixels separately and then added. Mapping the far edge as one
  // value could differ by a pixel.
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// A RECT is laid out as two points, so both corners are moved from screen to client coordinates in
// one call.
RECT RectInClient(HWND dialog, HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void ExpectSameRect(const RECT& actual, const RECT& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// The cases follow (client - icon + 1) / 2 for each side: a width of 36 gives 5 / 2 = 2 and a
// width of 0 gives -31 / 2 = -15. Rounding down instead would give -16 there, so a shift cannot
// replace the division.
TEST(MinimizedIconOriginTest, CentresWithDivisionTowardZero) {
  struct Case {
    SIZE client;
    POINT expected;
  };
  const SIZE icon{32, 32};
  for (const Case& c : {
           Case{{36, 40}, {2, 4}}, Case{{32, 32}, {0, 0}},
           Case{{31, 30}, {0, 0}},    // one and two pixels short: (0 / 2, -1 / 2)
           Case{{29, 28}, {-1, -1}},  // three and four short: (-2 / 2, -3 / 2)
           Case{{0, 0}, {-15, -15}},  // -31 / 2
       }) {
    const POINT at = MinimizedIconOrigin(c.client, icon);
    EXPECT_EQ(at.x, c.expected.x) << "client width " << c.client.cx;
    EXPECT_EQ(at.y, c.expected.y) << "client height " << c.client.cy;
  }
}

TEST(InstallerDlgTest, IsLaidOutInDialogUnitsAndCentredInTheWorkArea) {
  // The checks run inside the procedure because the window exists and is laid out by then; after
  // DoModal it is gone.
  TestDlg dlg([](TestDlg& d) {
    const HWND window = d.Hwnd();
    char caption[64] = "";
    ::GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Glimmora Collection Setup");

    RECT client{};
    ::GetClientRect(window, &client);
    ExpectSameRect(client, ControlRect(window, 0, 0, 255, 44), "client area");
    // Both controls are 235 units wide and start at 7, so they line up with each other.
    ExpectSameRect(RectInClient(window, d.m_status), ControlRect(window, 7, 7, 235, 10), "status");
    ExpectSameRect(RectInClient(window, d.m_progress), ControlRect(window, 7, 23, 235, 12),
                   "progress bar");

    char progressClass[64] = "";
    ::GetClassNameA(d.m_progress, progressClass, sizeof progressClass);
    EXPECT_STREQ(progressClass, "msctls_progress32");
    // A name is shown as it is: no '&' taken for a mnemonic.
    EXPECT_NE(::GetWindowLongPtrA(d.m_status, GWL_STYLE) & SS_NOPREFIX, 0);

    // A caption and a close box only; its own taskbar button.
    const LONG_PTR style = ::GetWindowLongPtrA(window, GWL_STYLE);
    // The mask picks out the bits of interest, and both must be set. WS_CAPTION consists of two
    // bits, so a test for merely nonzero would accept half a caption.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_NE(::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(::GetWindow(window, GW_OWNER), nullptr);

    RECT work{};
    RECT frame{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(window, &frame);
    // The sum of two opposite edges is twice the centre, which avoids halves. A difference of 1 is
    // allowed because an odd remainder of pixels cannot be split evenly.
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);

    EXPECT_NE(d.m_hIcon, nullptr);
    EXPECT_NE(d.m_hSmallIcon, nullptr);
    EXPECT_EQ(::SendMessageA(window, WM_GETICON, ICON_BIG, 0),
              reinterpret_cast<LRESULT>(d.m_hIcon));
    EXPECT_EQ(::SendMessageA(window, WM_GETICON, ICON_SMALL, 0),
              reinterpret_cast<LRESULT>(d.m_hSmallIcon));
    // The icon asked for when a minimized window is dragged must be the big one too.
    EXPECT_EQ(::SendMessageA(window, WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(d.m_hIcon));
    d.OnOK();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.runs, 1);
}

TEST(InstallerDlgTest, RunsTheProcedureOnceAfterHalfASecondAndEndsAsItAsks) {
  struct Case {
    const char* name;
    bool ok;
    INT_PTR result;
    int exitStatus;
  };
  for (const Case& c :
       {Case{"OK", true, IDOK, kExitOk}, Case{"Cancel", false, IDCANCEL, kExitCancel}}) {
    // Built before the dialog, on the same thread, so that it watches the thread on which DoModal
    // will open its windows. No box is expected here, and the empty list at the end checks that.
    BoxWatcher watcher;
    TestDlg dlg([&c](TestDlg& d) {
      // Asked while the procedure runs, the ending waits for it to return.
      if (c.ok) {
        d.OnOK();
      } else {
        d.OnCancel();
      }
      // OnOK and OnCancel only note how to end: the state is still installing and the window still
      // visible right after the call. A procedure can therefore go on using the view until it
      // returns.
      EXPECT_EQ(d.GetState(), CInstallerDlg::State::kInstalling) << c.name;
      EXPECT_TRUE(::IsWindowVisible(d.Hwnd())) << c.name;
    });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(dlg.runs, 1) << c.name;
    // The clock is read after the base class's initialisation, so a timer started during it is
    // already running. 450 ms instead of 500 leaves room for that.
    EXPECT_GE(dlg.started - dlg.initialised, std::chrono::milliseconds(450)) << c.name;
    EXPECT_EQ(dlg.GetState(), CInstallerDlg::State::kEnded) << c.name;
    // The status is worked out from two things, how the procedure ended and what DoModal returned.
    // Later tests show that the first can outweigh the second.
    EXPECT_EQ(ExitStatusFor(dlg.GetProcedureEnd(), result == IDOK), c.exitStatus) << c.name;
    EXPECT_TRUE(watcher.Boxes().empty()) << c.name;
  }
}

TEST(InstallerDlgTest, AMessageBoxShowsTheStateItReportsOnWithTheApplicationTitle) {
  BoxWatcher watcher;
  HCURSOR cursorInProcedure = nullptr;
  TestDlg dlg([&](TestDlg& d) {
    d.BeginWaitCursor();
    // Kept in a variable because the cursor has to be read while the wait is on; the comparison
    // follows after the dialog has closed.
    cursorInProcedure = ::GetCursor();
    d.SetStatusText("Initializing");
    d.SetProgressRange(3);
    for (const char* name : {"a.jpg", "b.jpg", "rock&roll.jpg"}) {
      d.SetStatusText(name);
      // StatusText gives back the status just set, so the position follows the name: 1, 2 and then
      // 3.
      d.SetProgressPosition(d.StatusText() == "a.jpg" ? 1 : d.StatusText() == "b.jpg" ? 2 : 3);
    }
    d.MessageBox("Cannot copy rock&roll.jpg.");
    d.MessageBoxById(IDS_NO_FILELIST);
    d.EndWaitCursor();
    d.OnCancel();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Loading a system cursor again gives the same shared handle, so equal handles mean the same
  // cursor.
  EXPECT_EQ(cursorInProcedure, ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));

  const std::vector<SeenBox> boxes = watcher.Boxes();
  // DoModal does not return before the boxes are answered, so the list is complete by now.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Cannot copy rock&roll.jpg.");
  EXPECT_EQ(boxes[1].text, "Cannot find [filelist.txt] file.");
  for (const SeenBox& box : boxes) {
    EXPECT_EQ(box.caption, kTitle);
    EXPECT_NE(box.owner, nullptr);  // the dialog: the box is modal to it
    EXPECT_FALSE(box.topmost);
    EXPECT_EQ(box.icon, kIdiExclamation);
    // Every change is on screen before the box, however fast it came.
    EXPECT_EQ(box.status, "rock&roll.jpg");
    EXPECT_EQ(box.position, 3);
    EXPECT_EQ(box.maximum, 3);
  }
}

TEST(InstallerDlgTest, ChangesWithinAFrameAreHeldAndPaintedOnceItIsOver) {
  Clock::time_point now{};
  TestDlg dlg([&](TestDlg& d) {
    // The dialog takes the time for its painting from this variable, so frames pass only when the
    // test moves it and a slow machine does not change the result.
    d.SetPaintClock([&now] { return now; });
    d.SetProgressRange(10);
    d.SetStatusText("a.jpg");
    EXPECT_EQ(ShownStatus(d.Hwnd()), "a.jpg");  // nothing painted before: at once
    EXPECT_EQ(ShownPosition(d.Hwnd()), 0);
    // Less than a frame after the paint of "a.jpg", so the next two changes must wait.
    now += std::chrono::milliseconds(5);
    d.SetStatusText("b.jpg");
    d.SetProgressPosition(1);
    EXPECT_EQ(ShownStatus(d.Hwnd()), "a.jpg");  // held: painted a moment ago
    EXPECT_EQ(ShownPosition(d.Hwnd()), 0);
    // Only painting is held back: the dialog itself knows the new status at once.
    EXPECT_EQ(d.StatusText(), "b.jpg");
    // "b.jpg" is never painted: "c.jpg" replaces it before the frame is over, and the position
    // held with it comes along.
    now += FramePacer::kFrame;
    d.SetStatusText("c.jpg");
    EXPECT_EQ(ShownStatus(d.Hwnd()), "c.jpg");  // the frame is over: both held changes
    EXPECT_EQ(ShownPosition(d.Hwnd()), 1);
    now += std::chrono::milliseconds(1);
    d.SetProgressPosition(2);
    EXPECT_EQ(ShownPosition(d.Hwnd()), 1);
    // The copy's interrupt check paints what is held once its frame is over, though
    // no further change comes (a large file).
    now += FramePacer::kFrame;
    // The paint comes from the messages or polling done inside the interrupt check. A procedure
    // that neither changes anything nor checks would leave the held position unpainted.
    CheckInterruptsFor(std::chrono::milliseconds(40));
    EXPECT_EQ(ShownPosition(d.Hwnd()), 2);
    d.OnOK();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(InstallerDlgTest, ANameTooLongForTheStatusLineLosesItsMiddle) {
  const std::string name =
      "a very long name of a picture taken on the evening of the festival 2024-07-14.jpg";
  TestDlg dlg([&](TestDlg& d) {
    // Each change a frame after the last: each is painted at once.
    Clock::time_point now{};
    // Each reading of this clock moves it on by one frame, so no status is held back and the
    // control can be read right after each change.
    d.SetPaintClock([&now] { return now += FramePacer::kFrame; });
    d.SetStatusText(name);
    const std::string shown = ShownStatus(d.Hwnd());
    // The exact cut depends on the font and the control's width in pixels, so only the kept
    // beginning, the kept end and the dots are checked.
    EXPECT_LT(shown.size(), name.size());
    EXPECT_EQ(shown.substr(0, 6), "a very") << shown;
    EXPECT_EQ(shown.substr(shown.size() - 6), "14.jpg") << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    // The cut affects only what is painted; the full name stays available to callers.
    EXPECT_EQ(d.StatusText(), name);
    d.SetStatusText("rock&roll.jpg");
    EXPECT_EQ(ShownStatus(d.Hwnd()), "rock&roll.jpg");
    d.OnOK();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A note is held until there is a box to carry it. The first goes below the next message; the
// other two find no further box and are shown together when the dialog is about to end. The
// asterisk icon sets that box apart from a warning.
TEST(InstallerDlgTest, NotesGoBelowTheNextBoxOrInABoxOfTheirOwnBeforeTheEnd) {
  BoxWatcher watcher;
  TestDlg dlg([](TestDlg& d) {
    d.WriteNote("the viewer was looked for in C:\\windows\\glimmora.ini");
    d.MessageBoxById(IDS_VIEWER_NOT_INSTALLED);
    d.WriteNote("cannot start C:\\Viewer\\sglmexec.exe: not found");
    d.WriteNote("2 files copied");
    d.OnOK();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  const std::vector<SeenBox> boxes = watcher.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, LoadString(IDS_VIEWER_NOT_INSTALLED) +
                               "\n\nThe viewer was looked for in C:\\windows\\glimmora.ini");
  EXPECT_EQ(boxes[0].icon, kIdiExclamation);
  // The first letter of a note is raised, but "2 files copied" starts with a digit and stays as it
  // is.
  EXPECT_EQ(boxes[1].text, "Cannot start C:\\Viewer\\sglmexec.exe: not found\n2 files copied");
  EXPECT_EQ(boxes[1].icon, kIdiAsterisk);
  EXPECT_EQ(boxes[1].caption, kTitle);
}

TEST(InstallerDlgTest, EscapeOrTheCloseBoxDuringTheCopyStopsItWith130) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  for (const Case& c : {Case{"Escape", WM_KEYDOWN, VK_ESCAPE}, Case{"close box", WM_CLOSE, 0},
                        Case{"Alt+F4", WM_SYSCOMMAND, SC_CLOSE}}) {
    BoxWatcher watcher;
    int caught = 0;
    TestDlg dlg([&](TestDlg& d) {
      // A stop asked for by the window counts only while a catcher exists, so it has to be in
      // place before the message is posted.
      const platform::InterruptCatcher catcher;
      d.SetProgressRange(5);
      d.SetProgressPosition(1);
      ::PostMessageA(d.Hwnd(), c.message, c.wParam, 0);
      // The posted message is handled within this call, since the procedure occupies the UI
      // thread. Five seconds is only the limit for a failing run.
      caught = CheckInterruptsFor(std::chrono::seconds(5));
      // The exception, not OnCancel, marks the run as stopped. Its text is treated as a note, so
      // it appears in a box of its own with a capital.
      if (caught != 0) throw InstallationStopped("stopped after 1 of 5 files");
      d.OnOK();
    });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(caught, platform::kStopRequested) << c.name;
    EXPECT_EQ(result, IDCANCEL) << c.name;
    EXPECT_EQ(dlg.GetProcedureEnd(), ProcedureEnd::kStopped) << c.name;
    // DoModal gives IDCANCEL just as for a plain cancel; the procedure's end is what turns the
    // status into kExitStopped.
    EXPECT_EQ(ExitStatusFor(dlg.GetProcedureEnd(), result == IDOK), kExitStopped) << c.name;
    const std::vector<SeenBox> boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, "Stopped after 1 of 5 files") << c.name;
    EXPECT_EQ(boxes[0].position, 1) << c.name;
  }
}

// Enter would normally press OK. Ending with OnCancel makes the difference visible: IDCANCEL shows
// that the key left no OK behind.
TEST(InstallerDlgTest, EnterDuringTheCopyDoesNothing) {
  // A value the check does not return, so the final 0 shows that the procedure ran and caught
  // nothing.
  int caught = -5;
  TestDlg dlg([&](TestDlg& d) {
    const platform::InterruptCatcher catcher;
    ::PostMessageA(d.Hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    caught = CheckInterruptsFor(std::chrono::milliseconds(150));
    EXPECT_EQ(d.GetState(), CInstallerDlg::State::kInstalling);
    d.OnCancel();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(caught, 0);
}

TEST(InstallerDlgTest, ClosedInItsFirstHalfSecondItEndsWithoutRunningTheProcedure) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    INT_PTR result;
  };
  for (const Case& c :
       {Case{"Escape", WM_KEYDOWN, VK_ESCAPE, IDCANCEL}, Case{"close box", WM_CLOSE, 0, IDCANCEL},
        Case{"Alt+F4", WM_SYSCOMMAND, SC_CLOSE, IDCANCEL},
        Case{"Enter", WM_KEYDOWN, VK_RETURN, IDOK}}) {
    BoxWatcher watcher;
    // Posted from the hook, the message is already waiting when the dialog starts to take
    // messages, well before the half second is over.
    TestDlg dlg([](TestDlg&) {},
                [&c](TestDlg& d) { ::PostMessageA(d.Hwnd(), c.message, c.wParam, 0); });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(dlg.runs, 0) << c.name;
    // With no procedure run, the status follows the dialog's result alone. Enter gives IDOK and
    // therefore kExitOk although nothing was installed.
    EXPECT_EQ(ExitStatusFor(dlg.GetProcedureEnd(), result == IDOK),
              c.result == IDOK ? kExitOk : kExitCancel)
        << c.name;
    EXPECT_TRUE(watcher.Boxes().empty()) << c.name;
  }
}

// The tick handler does not look at the timer's id, so a 10 ms timer starts the procedure long
// before the dialog's own. Ticks that arrive while the procedure handles messages must not start
// it a second time.
TEST(InstallerDlgTest, AnyTimerTickStartsTheProcedureOnce) {
  constexpr UINT_PTR kOtherTimer = 7;
  TestDlg dlg(
      [](TestDlg& d) {
        // The other timer keeps ticking while the window takes its messages.
        CheckInterruptsFor(std::chrono::milliseconds(100));
        ::KillTimer(d.Hwnd(), kOtherTimer);
        d.OnOK();
      },
      [](TestDlg& d) { ::SetTimer(d.Hwnd(), kOtherTimer, 10, nullptr); });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.runs, 1);
  // Well below the usual half second, so the start can only have come from the other timer.
  EXPECT_LT(dlg.started - dlg.initialised, std::chrono::milliseconds(400));
}

TEST(InstallerDlgTest, AnEscapedErrorIsShownAndTheDialogWaitsIdleUntilClosed) {
  // The two errors differ in how they are shown: a file error gets the hand icon in an ordinary
  // box, lack of memory an exclamation mark in a box that stays on top.
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string text;
    int icon;
    bool topmost;
    int exitStatus;
  };
  const Case cases[] = {
      {"file error",
       [] {
         throw platform::FileError(platform::FileErrorKind::kAccessDenied, "C:\\pkg\\filelist.txt");
       },
       "C:\\pkg\\filelist.txt: access denied.", kIdiHand, false, kExitError},
      {"lack of memory", [] { throw std::bad_alloc(); }, "Out of memory.", kIdiExclamation, true,
       kExitError},
  };
  for (const Case& c : cases) {
    // Filled in by the procedure before it fails, so it is set by the time a box can appear.
    HWND dialog = nullptr;
    // Once the box is answered, another tick and then the close box: the first finds
    // the procedure done, the second ends the dialog.
    BoxWatcher watcher(::GetCurrentThreadId(), [&](HWND box, const SeenBox&) {
      // The watcher presses OK only after this callback returns, so waiting here for the box to
      // close would never end; a separate thread waits instead. It reads dialog for the last time
      // when it posts the close message that ends DoModal, so the variable is still there.
      std::thread([box, &dialog] {
        while (::IsWindow(box)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::PostMessageA(dialog, WM_TIMER, CInstallerDlg::kTimerId, 0);
        ::PostMessageA(dialog, WM_CLOSE, 0, 0);
      }).detach();
    });
    TestDlg dlg([&](TestDlg& d) {
      dialog = d.Hwnd();
      d.BeginWaitCursor();
      d.SetStatusText("b.jpg");
      // Throws past the missing EndWaitCursor, so restoring the cursor is left to the dialog.
      c.fail();
    });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, IDCANCEL) << c.name;
    // The timer message posted after the box finds the procedure already done and must not run it
    // again.
    EXPECT_EQ(dlg.runs, 1) << c.name;
    EXPECT_TRUE(dlg.EndedByError()) << c.name;
    // The result is IDCANCEL, as for a cancel by the user, but the recorded error decides the
    // status.
    EXPECT_EQ(ExitStatusFor(dlg.GetProcedureEnd(), result == IDOK), c.exitStatus) << c.name;
    const std::vector<SeenBox> boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, c.text) << c.name;
    EXPECT_EQ(boxes[0].icon, c.icon) << c.name;
    EXPECT_EQ(boxes[0].topmost, c.topmost) << c.name;
    EXPECT_EQ(boxes[0].caption, kTitle) << c.name;
    EXPECT_EQ(boxes[0].status, "b.jpg") << c.name;
    // The abandoned procedure's wait cursor is gone.
    EXPECT_NE(::GetCursor(), ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT))) << c.name;
  }
}

// The help context depends on what is in front: 0x20000 + 102 for the dialog, 0x30000 plus the
// string's id for a box opened by id. Once the box is closed, the context must be the dialog's
// again.
TEST(InstallerDlgTest, F1OpensTheHelpFileAtTheContextOfWhatIsShown) {
  struct Opened {
    std::string file;
    DWORD context;
  };
  std::vector<Opened> opened;
  HELPINFO help{};
  help.cbSize = sizeof help;
  HWND dialog = nullptr;
  // F1 in the box for string 201 asks for that string's help.
  BoxWatcher watcher(::GetCurrentThreadId(), [&](HWND, const SeenBox& box) {
    // The message is sent, not posted, from the watcher's thread: it returns only after the UI
    // thread has handled it, so the help is recorded while the box is still open.
    if (box.text == LoadString(IDS_NO_FILELIST)) {
      ::SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    }
  });
  bool opens = true;
  TestDlg dlg([&](TestDlg& d) {
    dialog = d.Hwnd();
    // Takes the place of the system's help call, so the test sees the arguments and decides
    // whether the start succeeds.
    d.SetHelpOpener([&](HWND owner, const std::string& file, DWORD context) {
      EXPECT_EQ(owner, d.Hwnd());
      opened.push_back({file, context});
      return opens;
    });
    ::SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    d.MessageBoxById(IDS_NO_FILELIST);
    // With Shift held down, F1 is no Help command.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // The high bit marks a key as held down. The state belongs to this thread, which also handles
    // the message sent next, so the dialog sees Shift pressed.
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    // A help engine that cannot be started is told.
    opens = false;
    // Calls the Help command directly. The opener answers false now, which leads to the box with
    // "Failed to launch help.".
    d.OnHelp();
    d.OnOK();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // One from the dialog, one from the box and the refused one, which is recorded before the answer
  // is given. F1 with Shift adds none.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].file, kHelpFile);
  EXPECT_EQ(opened[0].context, 0x20000u + 102);
  EXPECT_EQ(opened[1].context, 0x30000u + IDS_NO_FILELIST);
  EXPECT_EQ(opened[2].context, 0x20000u + 102);
  const std::vector<SeenBox> boxes = watcher.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Failed to launch help.");
  EXPECT_EQ(boxes[1].caption, kTitle);
}

// The template is looked up in a system library that does not contain it, so the window cannot be
// created. DoModal reports that with -1, which is neither IDOK nor IDCANCEL.
TEST(InstallerDlgTest, WithoutItsTemplateTheDialogIsNotMadeAndNothingRuns) {
  TestDlg dlg([](TestDlg&) {}, nullptr, ::GetModuleHandleA("kernel32.dll"));
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.runs, 0);
}

// Checks the whole path from a procedure to the program's exit status, through the function that
// builds and runs the dialog itself.
TEST(RunSetupDialogTest, GivesTheExitStatusOfHowTheRunEnded) {
  struct Case {
    const char* name;
    Procedure procedure;
    int exitStatus;
  };
  const Case cases[] = {
      {"OK", [](InstallerView& view) { view.OnOK(); }, kExitOk},
      {"Cancel after a box",
       [](InstallerView& view) {
         view.MessageBoxById(IDS_NO_COLLECTION_INI);
         view.OnCancel();
       },
       kExitCancel},
      {"stopped", [](InstallerView&) { throw InstallationStopped("stopped before the copy"); },
       kExitStopped},
  };
  for (const Case& c : cases) {
    // Needed even though its records are not read: it presses OK in the boxes of the cancelled and
    // the stopped run, which would otherwise wait for a user.
    BoxWatcher watcher;
    EXPECT_EQ(RunSetupDialog(kTitle, kHelpFile, c.procedure), c.exitStatus) << c.name;
  }
}

}  // namespace
