// A disk too small, or one that fills up during the copy. The viewer lies on drive D:,
// a tmpfs of 256 KiB (16 MiB where the disk is to fill during the copy).

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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

// Files of three quarters of a block, eight more of them than there are free blocks:
// in bytes they fit, in blocks they do not. The free-space test counts blocks, so the
// setup says so before it makes anything.
TEST_F(FullDiskTest, FilesThatFitInBytesButNotInBlocksAreRefusedFirst) {
  PutViewerOnTheDisk();
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(disk_.c_str(), &disk), 0);
  const std::uint64_t block = disk.f_frsize;
  const std::uint64_t free_bytes = disk.f_bavail * disk.f_frsize;
  const std::uint64_t file_size = block * 3 / 4;
  const std::uint64_t files = free_bytes / block + 8;
  ASSERT_LT(files * file_size, free_bytes) << "the package must fit in bytes";

  std::vector<PackageFile> package_files;
  for (std::uint64_t i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03u.jpg", static_cast<unsigned>(i));
    package_files.push_back({name, std::string(file_size, static_cast<char>('a' + i % 26))});
  }
  const std::string package = sandbox_.MakePackage("pkg", "Big", package_files);

  const RunResult run = sandbox_.Run(package, 60s);

  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 1) << Describe(run);
  const std::uint64_t kilobytes = (files * file_size + 1023) / 1024;
  EXPECT_EQ(run.err,
            "glimmora-setup: You do not have enough disk space to install this "
            "collection. Please free up at least " +
                std::to_string(kilobytes) + "k on the D:\\ drive.\n");
  EXPECT_FALSE(fs::exists(disk_ + "/Viewer/Big"));
  EXPECT_EQ(Sandbox::ReadFile(sandbox_.ProfilePath()), kProfile);
  EXPECT_EQ(sandbox_.LaunchCount(), 0);
}

// Takes every free byte of the file system of `folder`.
void FillUp(const std::string& folder) {
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "f", 1) > 0) {
  }
  ::close(fd);
}

// Another program takes the rest of the disk once the copy has begun. The write that
// finds no room is a file error: the program names the file and the full disk, ends
// with exit status 2, removes the part it wrote, and leaves the viewer profile as it was.
TEST_F(FullDiskTest, DiskFilledDuringTheCopyIsAFileErrorThatRemovesThePartialFile) {
  ::umount(disk_.c_str());
  mounted_ = false;
  ASSERT_EQ(::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=16m"), 0);
  mounted_ = true;
  PutViewerOnTheDisk();
  constexpr unsigned kFiles = 2000;
  std::vector<PackageFile> package_files;
  for (unsigned i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%04u.jpg", i);
    package_files.push_back({name, std::string(4096, static_cast<char>('a' + i % 26))});
  }
  const std::string package = sandbox_.MakePackage("pkg", "Big", package_files);

  Child child = sandbox_.Start(package);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!fs::exists(disk_ + "/Viewer/Big") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100us);
  }
  ::kill(child.pid, SIGSTOP);
  FillUp(disk_);
  ::kill(child.pid, SIGCONT);
  const RunResult run = Sandbox::Wait(child, 60s);

  ASSERT_TRUE(run.exited) << Describe(run);
  ASSERT_EQ(run.status, 2) << Describe(run) << " (did the copy end before the disk was filled?)";
  EXPECT_EQ(Sandbox::ReadFile(sandbox_.ProfilePath()), kProfile);
  EXPECT_EQ(sandbox_.LaunchCount(), 0);
  // What is left: the files copied whole, and nothing from the one that found no room on.
  unsigned whole = 0;
  while (whole < kFiles && Sandbox::ReadFile(disk_ + "/Viewer/Big/" + package_files[whole].name) ==
                               package_files[whole].bytes) {
    ++whole;
  }
  ASSERT_LT(whole, kFiles);
  for (unsigned i = whole; i < kFiles; ++i) {
    EXPECT_FALSE(fs::exists(disk_ + "/Viewer/Big/" + package_files[i].name)) << i;
  }
  // The destination is named as the copy names it: in small letters.
  EXPECT_EQ(run.err,
            "glimmora-setup: d:\\viewer\\big\\" + package_files[whole].name + ": disk full.\n");
}

// A package may hold a link to a device that never ends (/dev/zero). It leads out of
// the package, so the list pass refuses it before anything is made; here the disk is
// the small tmpfs, so a failure of this test costs nothing.
TEST_F(FullDiskTest, LinkToAnEndlessDeviceDoesNotFillTheDisk) {
  PutViewerOnTheDisk();
  const std::string package = sandbox_.MakePackage("pkg", "Zero", {{"a.jpg", "AAAA"}});
  fs::create_symlink("/dev/zero", package + "/zero.jpg");
  Sandbox::WriteFile(package + "/filelist.txt", "a.jpg\r\nzero.jpg\r\n");

  const RunResult run = sandbox_.Run(package, 60s);

  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 1) << Describe(run);
  EXPECT_NE(run.err.find("[zero.jpg] does not exist in the archive"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(disk_ + "/Viewer/Zero"));
}

}  // namespace
}  // namespace faults
