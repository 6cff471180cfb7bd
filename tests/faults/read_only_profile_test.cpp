// A viewer profile that cannot be written: the collection is installed and the viewer
// started all the same, the registration is left alone with one note, and the profile
// stays as it was. Tests run as root, so "cannot be written" is the owner's write bit, which
// the layer honours also for root.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"

namespace faults {
namespace {

using namespace std::chrono_literals;

class ReadOnlyProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    package_ = sandbox_.MakePackage("pkg", "Sunsets", {{"a.jpg", "AAAA"}, {"B.JPG", "BBBB"}});
  }

  // Runs the setup and checks that it installed and launched.
  void RunAndExpectInstalled() {
    const RunResult run = sandbox_.Run(package_, 30s);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.err,
              "glimmora-setup: C:\\windows\\glimmora.ini is read-only (the file or its "
              "folder): the collection is installed but not registered in it\n");
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.C("Viewer/Sunsets/a.jpg")), "AAAA");
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.C("Viewer/Sunsets/b.jpg")), "BBBB");
    EXPECT_EQ(sandbox_.LaunchCount(), 1);
  }

  Sandbox sandbox_;
  std::string package_;
};

TEST_F(ReadOnlyProfileTest, ReadOnlyWindowsFolderKeepsProfileAndFolderAsTheyWere) {
  const std::string windows = sandbox_.C("windows");
  const Snapshot before = TakeSnapshot(windows);
  ASSERT_EQ(::chmod(windows.c_str(), 0555), 0);

  RunAndExpectInstalled();

  ASSERT_EQ(::chmod(windows.c_str(), 0755), 0);
  EXPECT_EQ(Sandbox::ReadFile(sandbox_.ProfilePath()), Sandbox::kViewerProfile);
  // Neither a new profile through a temporary file and a rename, nor a lock file.
  EXPECT_EQ(Changes(before, TakeSnapshot(windows)), std::vector<std::string>{});
}

TEST_F(ReadOnlyProfileTest, ReadOnlyProfileFileIsNotReplaced) {
  const std::string profile = sandbox_.ProfilePath();
  ASSERT_EQ(::chmod(profile.c_str(), 0444), 0);

  RunAndExpectInstalled();

  EXPECT_EQ(Sandbox::ReadFile(profile), Sandbox::kViewerProfile);
  struct stat st {};
  ASSERT_EQ(::stat(profile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // The folder is writable: only the lock file may be new there.
  for (const auto& [path, entry] : TakeSnapshot(sandbox_.C("windows"))) {
    EXPECT_TRUE(path == "/glimmora.ini" || path == "/glimmora.ini.lock") << path;
  }
}

}  // namespace
}  // namespace faults
