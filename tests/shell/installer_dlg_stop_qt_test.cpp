// Escape, the close box and Alt+F4 (which reaches the dialog as a close event) during
// the copy stop it as Ctrl-C does in a terminal: the window takes its input between two
// buffers, the file being written is removed, nothing is registered or launched, a box
// says how far it came, and the run ends as stopped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "install/install_collection.h"
#include "install/profile_file.h"
#include "shell/dialog_test_support.h"
#include "shell/installer_dlg.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

constexpr off_t kBigFileBytes = 128 << 20;  // copied in well over a frame
const char kViewerIni[] = "[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n";

/// The dialog, which does something of the user's as the big file's copy begins.
class UserDlg : public dialog_test::RecordingDlg {
 public:
  explicit UserDlg(std::function<void(CInstallerDlg&)> act) : m_act(std::move(act)) {}

  void SetStatusText(const std::string& text) override {
    RecordingDlg::SetStatusText(text);
    if (text == "big.bin") {
      acted.start();
      m_act(*this);
    }
  }

  QElapsedTimer acted;

 private:
  std::function<void(CInstallerDlg&)> m_act;
};

struct UserAct {
  const char* name;
  std::function<void(CInstallerDlg&)> act;
  bool stops;
};

void PrintTo(const UserAct& c, std::ostream* out) { *out << c.name; }

// A package of a small file, a big one and another small one, and a viewer whose
// launcher leaves a marker.
class DialogStopTest : public testing::TestWithParam<UserAct> {
 protected:
  void SetUp() override {
    ResetProgramObjects();
    viewer_ = prefix_.MakeFolderOnC("Viewer");
    marker_ = prefix_.root() + "/launched";
    TempPrefix::WriteFile(viewer_ + "/sglmexec.exe", "#!/bin/sh\n: > '" + marker_ + "'\n");
    ASSERT_EQ(chmod((viewer_ + "/sglmexec.exe").c_str(), 0755), 0);
    viewerIni_ = prefix_.drive_c() + "/windows/glimmora.ini";
    TempPrefix::WriteFile(viewerIni_, kViewerIni);
    const std::string package = prefix_.MakeFolderOnC("Package");
    TempPrefix::WriteFile(package + "/collectn.ini", "[General]\r\nBaseDir=Sunsets\r\n");
    TempPrefix::WriteFile(package + "/filelist.txt", "a.jpg\r\nbig.bin\r\nc.jpg\r\n");
    TempPrefix::WriteFile(package + "/a.jpg", "AAAA");
    TempPrefix::WriteFile(package + "/c.jpg", "CC");
    TempPrefix::WriteFile(package + "/big.bin", "");
    ASSERT_EQ(truncate((package + "/big.bin").c_str(), kBigFileBytes), 0);
    TempPrefix::ChangeHostDirectory(package);
  }

  void TearDown() override { ResetProgramObjects(); }

  // The procedure keeps its state in the program-wide objects; a run in this process
  // before must leave nothing there.
  static void ResetProgramObjects() {
    g_fileList.clear();
    g_totalBytes = 0;
    g_viewerDir.clear();
    g_targetDir.clear();
    g_collectionProfile.SetFileName("");
    g_viewerProfile.SetFileName("");
  }

  std::vector<std::string> Installed() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(viewer_ + "/Sunsets")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempPrefix prefix_;
  std::string viewer_;
  std::string viewerIni_;
  std::string marker_;
};

TEST_P(DialogStopTest, StopsTheCopyWithinASecond) {
  const UserAct& c = GetParam();
  UserDlg dlg(c.act);
  QTimer::singleShot(30000, &dlg, [&dlg] { dlg.done(99); });  // a watchdog, not a limit
  const int result = dlg.DoModal();
  const qint64 afterAct = dlg.acted.elapsed();

  if (!c.stops) {
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.GetProcedureEnd(), ProcedureEnd::kReturned);
    EXPECT_EQ(Installed(), (std::vector<std::string>{"a.jpg", "big.bin", "c.jpg"}));
    EXPECT_TRUE(dlg.boxes.empty());
    return;
  }
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(dlg.GetProcedureEnd(), ProcedureEnd::kStopped);
  EXPECT_FALSE(dlg.EndedByError());
  EXPECT_LT(afterAct, 1000) << "stopped and ended within a second";
  EXPECT_EQ(Installed(), std::vector<std::string>{"a.jpg"}) << "the partial file is removed";
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni) << "nothing registered";
  EXPECT_FALSE(fs::exists(marker_)) << "nothing launched";
  ASSERT_EQ(dlg.boxes.size(), 1u);
  EXPECT_EQ(dlg.boxes[0].text, "Stopped after 1 of 3 files; run the setup again to finish");
  EXPECT_EQ(dlg.boxes[0].icon, QMessageBox::Information);
  EXPECT_EQ(dlg.boxes[0].parent, &dlg);
  EXPECT_FALSE(dlg.boxes[0].waitCursorOn);
}

void Post(QObject& target, QEvent* event) { QCoreApplication::postEvent(&target, event); }

INSTANTIATE_TEST_SUITE_P(
    Acts, DialogStopTest,
    testing::Values(UserAct{"Escape",
                            [](CInstallerDlg& d) {
                              Post(d,
                                   new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                            },
                            true},
                    // The close box, Alt+F4 and Close in the window menu: the window manager asks
                    // the window to close.
                    UserAct{"CloseBox", [](CInstallerDlg& d) { Post(d, new QCloseEvent); }, true},
                    // Other keys wait for the end, as before.
                    UserAct{"EnterDoesNotStop",
                            [](CInstallerDlg& d) {
                              Post(d,
                                   new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                            },
                            false}),
    [](const testing::TestParamInfo<UserAct>& param) { return param.param.name; });

}  // namespace
