// A whole installation in the dialog, on Qt's offscreen platform: no queued event is
// handled while the procedure runs, so every change of the status line and every step
// of the progress bar must be painted by the call that makes it, and only once.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/dialog_test_support.h"
#include "shell/installer_dlg.h"
#include "shell/progress_bar.h"
#include "support/temp_prefix.h"

namespace {

using dialog_test::PaintCounter;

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

}  // namespace
