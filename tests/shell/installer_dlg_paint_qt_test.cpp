// A whole installation in the dialog, on Qt's offscreen platform: queued events are
// handled only between buffers of the copy, so every change of the status line and
// every step of the progress bar must be painted by the call that makes it, and only once, when
// the changes come a frame apart. Changes closer together are painted together, never
// leaving an older state on screen for more than a frame of the procedure's calls, and
// the last state is on screen before a box and before the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "shell/dialog_test_support.h"
#include "shell/frame_pacer.h"
#include "shell/installer_dlg.h"
#include "shell/progress_bar.h"
#include "support/temp_prefix.h"

namespace {

using dialog_test::ManualClock;
using dialog_test::PaintCounter;
using dialog_test::ScreenRecorder;
using std::chrono::milliseconds;

constexpr int kFiles = 40;

/// What one call of the procedure changed, and how often the control was painted
/// before the call returned.
struct Change {
  std::string value;
  int paints;
};

/// The real dialog, with the paints of its two controls counted around each call.
class CountingDlg : public CInstallerDlg {
 public:
  CountingDlg() {
    m_status->installEventFilter(&m_statusPaints);
    m_progress->installEventFilter(&m_progressPaints);
  }

  void SetStatusText(const std::string& text) override {
    const int before = m_statusPaints.paints;
    CInstallerDlg::SetStatusText(text);
    statusChanges.push_back({text, m_statusPaints.paints - before});
  }
  void SetProgressRange(int maximum) override {
    const int before = m_progressPaints.paints;
    CInstallerDlg::SetProgressRange(maximum);
    rangePaints += m_progressPaints.paints - before;
  }
  void SetProgressPosition(int position) override {
    const int before = m_progressPaints.paints;
    CInstallerDlg::SetProgressPosition(position);
    progressSteps.push_back({std::to_string(position), m_progressPaints.paints - before});
  }

  std::vector<Change> statusChanges;
  std::vector<Change> progressSteps;
  int rangePaints = 0;

 private:
  PaintCounter m_statusPaints;
  PaintCounter m_progressPaints;
};

// A package of kFiles pictures named in mixed case on disk and in another case in the
// list, and a viewer whose launcher does nothing.
class PaintedInstallTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string viewer = prefix_.MakeFolderOnC("Viewer");
    testing_support::TempPrefix::WriteFile(viewer + "/sglmexec.exe", "#!/bin/sh\nexit 0\n");
    // A launcher that starts: one that cannot would be told in a box before the end.
    ASSERT_EQ(chmod((viewer + "/sglmexec.exe").c_str(), 0755), 0);
    testing_support::TempPrefix::WriteFile(prefix_.drive_c() + "/windows/glimmora.ini",
                                           "[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n");
    package_ = prefix_.MakeFolderOnC("Package");
    testing_support::TempPrefix::WriteFile(package_ + "/collectn.ini",
                                           "[General]\r\nBaseDir=Sunsets\r\n");
    std::string list;
    for (int i = 0; i < kFiles; ++i) {
      char onDisk[32];
      char listed[32];
      std::snprintf(onDisk, sizeof onDisk, "Pic%03d.JPG", i);
      std::snprintf(listed, sizeof listed, "pIC%03d.jpg", i);
      testing_support::TempPrefix::WriteFile(package_ + "/" + onDisk, std::string(100 + i, 'x'));
      list += std::string(listed) + "\r\n";
    }
    testing_support::TempPrefix::WriteFile(package_ + "/filelist.txt", list);
    testing_support::TempPrefix::ChangeHostDirectory(package_);
  }

  testing_support::TempPrefix prefix_;
  std::string package_;
};

TEST_F(PaintedInstallTest, EveryChangeIsPaintedOnceWhenItHappens) {
  CountingDlg dlg;
  dlg.SetPaintClock(dialog_test::FrameApartClock());          // no two changes within a frame
  QTimer::singleShot(20000, &dlg, [&dlg] { dlg.done(99); });  // a watchdog, not a limit
  ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);

  std::vector<std::string> expectedStatus = {"Initializing"};
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pic%03d.jpg", i);
    expectedStatus.emplace_back(name);
  }
  expectedStatus.emplace_back("Launching Glimmora!");

  ASSERT_EQ(dlg.statusChanges.size(), expectedStatus.size());
  for (std::size_t i = 0; i < expectedStatus.size(); ++i) {
    EXPECT_EQ(dlg.statusChanges[i].value, expectedStatus[i]);
    EXPECT_EQ(dlg.statusChanges[i].paints, 1) << "status " << expectedStatus[i];
  }

  EXPECT_EQ(dlg.rangePaints, 0) << "setting the range and the start position paints nothing";
  ASSERT_EQ(dlg.progressSteps.size(), static_cast<std::size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(dlg.progressSteps[static_cast<std::size_t>(i)].value, std::to_string(i + 1));
    EXPECT_EQ(dlg.progressSteps[static_cast<std::size_t>(i)].paints, 1) << "step " << i + 1;
  }
  EXPECT_EQ(dlg.m_progress->pos(), kFiles);
}

// How fast the procedure reports: the time before each status change (after the last
// step, the old file removed) and before each step (the copy).
struct Pace {
  const char* name;
  int msBeforeStatus;
  int msBeforeStep;
  int longestWaitMs;  ///< the longest the screen may show an older state
  bool coalesced;     ///< the bar painted less often than once per file
};

void PrintTo(const Pace& pace, std::ostream* out) { *out << pace.name; }

/// The real dialog on a clock that moves as the pace says, watching how long the
/// screen shows an older state than the latest.
class PacedDlg : public CInstallerDlg {
 public:
  explicit PacedDlg(const Pace& pace) : m_pace(pace) { SetPaintClock(clock.Reader()); }

  void SetStatusText(const std::string& text) override {
    Step(m_pace.msBeforeStatus, [&] { CInstallerDlg::SetStatusText(text); });
  }
  void SetProgressPosition(int position) override {
    Step(m_pace.msBeforeStep, [&] { CInstallerDlg::SetProgressPosition(position); });
  }

  ManualClock clock;
  ScreenRecorder screen{*this};
  std::chrono::steady_clock::time_point start = clock.now;
  std::chrono::steady_clock::duration longestWait{};
  int progressPaintsInCalls = 0;  ///< not counting the paints of showing the dialog

 private:
  void Step(int milliseconds_, const std::function<void()>& call) {
    clock.now += milliseconds(milliseconds_);
    if (m_olderSince) longestWait = std::max(longestWait, clock.now - *m_olderSince);
    const int progressPaints = screen.progressPaints;
    call();
    progressPaintsInCalls += screen.progressPaints - progressPaints;
    if (screen.ShowsLatest()) {
      m_olderSince.reset();
    } else if (!m_olderSince) {
      m_olderSince = clock.now;
    }
  }

  Pace m_pace;
  std::optional<std::chrono::steady_clock::time_point> m_olderSince;
};

class PacedInstallTest : public PaintedInstallTest, public testing::WithParamInterface<Pace> {};

TEST_P(PacedInstallTest, TheScreenNeverLagsLongerThanAFrameAndAStep) {
  const Pace& pace = GetParam();
  PacedDlg dlg(pace);
  QTimer::singleShot(20000, &dlg, [&dlg] { dlg.done(99); });  // a watchdog, not a limit
  ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);

  EXPECT_LE(dlg.longestWait, milliseconds(pace.longestWaitMs));
  const auto frames = (dlg.clock.now - dlg.start) / FramePacer::kFrame;
  EXPECT_LE(dlg.progressPaintsInCalls, frames + 1) << "at most one paint a frame";
  if (pace.coalesced) {
    EXPECT_LT(dlg.progressPaintsInCalls, kFiles / 2) << "not one paint per file";
  } else {
    EXPECT_GE(dlg.progressPaintsInCalls, kFiles) << "every step painted";
  }
  EXPECT_EQ(dlg.screen.status, "Launching Glimmora!");
  EXPECT_EQ(dlg.screen.progress, kFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, PacedInstallTest,
    testing::Values(
        // Faster than frames: changes are held, for a frame and one call at most.
        Pace{"SmallFiles", 3, 3, 16 + 3, true},
        // Each copy longer than a frame, the next name right after the step: the
        // name is on screen while its file is copied, not held behind the step.
        Pace{"LargeFiles", 0, 30, 0, false}),
    [](const testing::TestParamInfo<Pace>& param) { return param.param.name; });

// One change after another, at the given times since the first: the screen after each.
struct TimedChange {
  int atMs;
  const char* status;  ///< the status line set, or nullptr for a progress step
  int position;
  const char* shownStatus;
  int shownPosition;
  int statusPaints;  ///< paints of each control during the call
  int progressPaints;
};

TEST(FramePacingTest, ChangesWithinAFrameOfTheirControlAreHeldAndPaintedTogether) {
  const TimedChange changes[] = {
      // Nothing painted yet: at once, with the range set before.
      {0, "a", 0, "a", 0, 1, 1},
      // Within the frame: held.
      {1, nullptr, 1, "a", 0, 0, 0},
      {5, "b", 0, "a", 0, 0, 0},
      {15, nullptr, 2, "a", 0, 0, 0},
      // The frame is over: the newest status and step, both in this one call.
      {16, "c", 0, "c", 2, 1, 1},
      {16, nullptr, 3, "c", 2, 0, 0},
      {31, nullptr, 4, "c", 2, 0, 0},
      {32, nullptr, 5, "c", 5, 0, 1},
      // Long after the last paint: at once.
      {500, "d", 0, "d", 5, 1, 0},
      // Each control is paced on its own: a name right after a painted step is not
      // held (it would wait through its file's copy), the next one is.
      {600, nullptr, 6, "d", 6, 0, 1},
      {600, "e", 0, "e", 6, 1, 0},
      {601, "f", 0, "e", 6, 0, 0},
      {700, nullptr, 7, "f", 7, 1, 1},
  };
  dialog_test::RecordingDlg dlg(nullptr, [](InstallerView&) {});
  ManualClock clock;
  dlg.SetPaintClock(clock.Reader());
  dlg.show();
  QElapsedTimer shown;
  shown.start();
  while (shown.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ScreenRecorder screen(dlg);
  dlg.SetProgressRange(10);

  const auto start = clock.now;
  for (const TimedChange& change : changes) {
    SCOPED_TRACE(testing::Message() << "at " << change.atMs << " ms");
    clock.now = start + milliseconds(change.atMs);
    const int statusPaints = screen.statusPaints;
    const int progressPaints = screen.progressPaints;
    if (change.status != nullptr) {
      dlg.SetStatusText(change.status);
    } else {
      dlg.SetProgressPosition(change.position);
    }
    EXPECT_EQ(screen.status, change.shownStatus);
    EXPECT_EQ(screen.progress, change.shownPosition);
    EXPECT_EQ(screen.statusPaints - statusPaints, change.statusPaints);
    EXPECT_EQ(screen.progressPaints - progressPaints, change.progressPaints);
  }
  dlg.hide();
}

// However the procedure ends, the changes it made within the last frame are on screen
// before its box is shown and before the dialog ends. The clock stands still, so only
// the first change is painted by its own call.
struct Ending {
  const char* name;
  std::function<void(InstallerView&)> end;
  bool box;
  const char* finalStatus;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class ScreenAtBoxDlg : public CInstallerDlg {
 public:
  using CInstallerDlg::CInstallerDlg;
  ScreenRecorder screen{*this};
  std::vector<std::pair<QString, int>> atBox;

 protected:
  void RunMessageBox(QMessageBox&) override {
    atBox.emplace_back(screen.status, screen.progress);
    // After a framework error the dialog waits for the user, who closes it.
    QTimer::singleShot(0, this, [this] {
      if (GetState() == State::kIdle) OnCancel();
    });
  }
};

class FinalStateTest : public testing::TestWithParam<Ending> {};

TEST_P(FinalStateTest, IsOnScreenBeforeTheBoxAndTheEnd) {
  ScreenAtBoxDlg dlg(nullptr, [](InstallerView& view) {
    view.SetStatusText("Initializing");
    view.SetProgressRange(3);
    view.SetStatusText("one.jpg");
    view.SetProgressPosition(1);
    view.SetStatusText("two.jpg");
    view.SetProgressPosition(2);
    GetParam().end(view);
  });
  ManualClock clock;
  dlg.SetPaintClock(clock.Reader());
  QTimer::singleShot(5000, &dlg, [&dlg] { dlg.done(99); });  // a watchdog
  dlg.DoModal();

  if (GetParam().box) {
    ASSERT_EQ(dlg.atBox.size(), 1u);
    EXPECT_EQ(dlg.atBox[0].first, "two.jpg");
    EXPECT_EQ(dlg.atBox[0].second, 2);
  } else {
    EXPECT_TRUE(dlg.atBox.empty());
  }
  EXPECT_EQ(dlg.screen.status, GetParam().finalStatus);
  EXPECT_EQ(dlg.screen.progress, 2);
}

const platform::FileError kCopyError(platform::FileErrorKind::kAccessDenied, "C:\\x\\two.jpg");

INSTANTIATE_TEST_SUITE_P(
    Endings, FinalStateTest,
    testing::Values(Ending{"BoxThenCancel",
                           [](InstallerView& view) {
                             view.MessageBox("Cannot copy.");
                             view.OnCancel();
                           },
                           true, "two.jpg"},
                    Ending{"BoxByIdThenCancel",
                           [](InstallerView& view) {
                             view.MessageBoxById(IDS_NO_FILES);
                             view.OnCancel();
                           },
                           true, "two.jpg"},
                    Ending{"LastStatusThenOk",
                           [](InstallerView& view) {
                             view.SetStatusText("Launching Glimmora!");
                             view.OnOK();
                           },
                           false, "Launching Glimmora!"},
                    Ending{"OkThenLastStatus",
                           [](InstallerView& view) {
                             view.OnOK();
                             view.SetStatusText("Launching Glimmora!");
                           },
                           false, "Launching Glimmora!"},
                    Ending{"FileError", [](InstallerView&) { throw kCopyError; }, true, "two.jpg"},
                    Ending{"NoMemory", [](InstallerView&) { throw std::bad_alloc(); }, true,
                           "two.jpg"}),
    [](const testing::TestParamInfo<Ending>& param) { return param.param.name; });

}  // namespace
