// A disk that fills up during the copy. The viewer lies on drive D:, a tmpfs of
// 256 KiB. The free-space test compares the sum of the files' sizes with the free
// bytes, but every file takes whole blocks of the disk: many small files that pass the
// test in bytes need more blocks than the disk has, so the disk really fills while
// the files are written, as it does with cluster slack on any disk.
//
// The write that finds no room is a file error: the program names the file and the
// full disk, ends with exit status 2, and leaves the viewer profile as it was.

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FullDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    disk_ = sandbox_.root() + "/disk";
    fs::create_directories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "): the full-disk test needs root and mount rights";
    }
    mounted_ = true;
  }

  void TearDown() override {
    if (mounted_ && ::umount(disk_.c_str()) != 0) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  // The viewer on D:, the small disk; the profile names it.
  void PutViewerOnTheDisk() {
    fs::create_directories(disk_ + "/Viewer");
    fs::copy_file(sandbox_.C("Viewer/viewer.exe"), disk_ + "/Viewer/viewer.exe");
    fs::copy_file(sandbox_.C("Viewer/sglmexec.exe"), disk_ + "/Viewer/sglmexec.exe");
    sandbox_.MapDrive('d', disk_);
    Sandbox::WriteFile(sandbox_.ProfilePath(), kProfile);
  }

  static constexpr const char* kProfile =
      "[Paths]\r\nProgramPath=D:\\Viewer\\viewer.exe\r\n[Status]\r\nCollectionCount=0\r\n";

  Sandbox sandbox_;
  std::string disk_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, DiskFilledDuringTheCopyIsAFileErrorThatNamesTheFile) {
  PutViewerOnTheDisk();
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(disk_.c_str(), &disk), 0);
  const std::uint64_t block = disk.f_frsize;
  const std::uint64_t free_bytes = disk.f_bavail * disk.f_frsize;
  // Files of three quarters of a block, eight more of them than there are free
  // blocks: in bytes they fit, in blocks they do not.
  const std::uint64_t file_size = block * 3 / 4;
  const std::uint64_t files = free_bytes / block + 8;
  ASSERT_LT(files * file_size, free_bytes) << "the package must pass the free-space test";

  std::vector<PackageFile> package_files;
  for (std::uint64_t i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03u.jpg", static_cast<unsigned>(i));
    package_files.push_back({name, std::string(file_size, static_cast<char>('a' + i % 26))});
  }
  const std::string package = sandbox_.MakePackage("pkg", "Big", package_files);

  const RunResult run = sandbox_.Run(package, 60s);

  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 2) << Describe(run);
  EXPECT_EQ(Sandbox::ReadFile(sandbox_.ProfilePath()), kProfile);
  EXPECT_EQ(sandbox_.LaunchCount(), 0);

  // What is left: the files copied whole, then the one that found no room, partly
  // written; nothing after it.
  std::uint64_t whole = 0;
  while (whole < files && Sandbox::ReadFile(disk_ + "/Viewer/Big/" + package_files[whole].name) ==
                              package_files[whole].bytes) {
    ++whole;
  }
  ASSERT_LT(whole, files) << "every file was copied: the disk did not fill";
  const std::string failed = package_files[whole].name;
  EXPECT_TRUE(fs::exists(disk_ + "/Viewer/Big/" + failed)) << failed;
  EXPECT_LT(fs::file_size(disk_ + "/Viewer/Big/" + failed), file_size);
  for (std::uint64_t i = whole + 1; i < files; ++i) {
    EXPECT_FALSE(fs::exists(disk_ + "/Viewer/Big/" + package_files[i].name));
  }
  // The destination is named as the copy names it: in small letters.
  EXPECT_EQ(run.err, "glimmora-setup: d:\\viewer\\big\\" + failed + ": disk full.\n");
  RecordProperty("files_copied_whole", static_cast<int>(whole));
}

// A package may hold a link to a device that never ends (/dev/zero). It passes the
// list pass with a size of 0; the copy takes the length it measured (0) or refuses a
// source that is no file, but never reads on until the disk is full. Here the disk is
// the small tmpfs, so a failure of this test costs nothing.
TEST_F(FullDiskTest, LinkToAnEndlessDeviceDoesNotFillTheDisk) {
  PutViewerOnTheDisk();
  const std::string package = sandbox_.MakePackage("pkg", "Zero", {{"a.jpg", "AAAA"}});
  fs::create_symlink("/dev/zero", package + "/zero.jpg");
  Sandbox::WriteFile(package + "/filelist.txt", "a.jpg\r\nzero.jpg\r\n");

  const RunResult run = sandbox_.Run(package, 60s);

  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_TRUE(run.status == 0 || run.status == 1) << Describe(run);
  if (run.status == 1) {
    EXPECT_NE(run.err.find("Unable to copy"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Sandbox::ReadFile(disk_ + "/Viewer/Zero/a.jpg"), "AAAA");
  std::error_code missing;
  EXPECT_EQ(fs::file_size(disk_ + "/Viewer/Zero/zero.jpg", missing),
            run.status == 0 ? 0u : static_cast<std::uintmax_t>(-1));
}

}  // namespace
}  // namespace faults
