// A device that takes nothing: write() returns 0 for a non-empty buffer. Both of the
// layer's writers (copying a file, storing a profile) must end with a full disk instead
// of trying again for ever. No real file system here does that on demand, so this test
// program's own write() answers 0 for descriptors open below one chosen folder and
// hands every other call to the kernel.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/write_all.h"
#include "platform/files/file.h"
#include "platform/files/file_io.h"
#include "platform/profiles/profile_store.h"
#include "support/temp_prefix.h"

namespace {

std::atomic<const char*> g_stuck_folder{nullptr};  // host folder whose files take nothing

bool IsBelowStuckFolder(int fd) {
  const char* folder = g_stuck_folder.load();
  if (folder == nullptr) return false;
  char link[64];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strncmp(target, folder, std::strlen(folder)) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  if (count > 0 && IsBelowStuckFolder(fd)) return 0;
  return ::syscall(SYS_write, fd, buffer, count);
}

namespace platform {
namespace {

using testing_support::TempPrefix;

class ZeroByteWriteTest : public testing::Test {
 protected:
  ZeroByteWriteTest() : stuck_(prefix_.MakeFolderOnC("stuck") + "/") {
    g_stuck_folder.store(stuck_.c_str());
  }
  ~ZeroByteWriteTest() override { g_stuck_folder.store(nullptr); }

  TempPrefix prefix_;
  std::string stuck_;
};

TEST_F(ZeroByteWriteTest, FileWriteIsADiskFull) {
  File file;
  ASSERT_TRUE(file.CreateForWriting("C:\\stuck\\out.bin"));
  try {
    file.Write("data", 4);
    ADD_FAILURE() << "a write that stored nothing succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileErrorKind::kDiskFull);
    EXPECT_EQ(error.file_name(), "C:\\stuck\\out.bin");
  }
}

TEST_F(ZeroByteWriteTest, WriteAllGivesNoSpace) {
  File file;
  ASSERT_TRUE(file.CreateForWriting("C:\\stuck\\raw.bin"));
  const int fd = ::open((stuck_ + "raw.bin").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const Status written = WriteAll(fd, "data", 4);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), (Error{FileErrorKind::kDiskFull, ENOSPC}));
  EXPECT_TRUE(WriteAll(fd, "", 0));  // nothing to write is no failure
  ::close(fd);
}

TEST_F(ZeroByteWriteTest, ProfileWriteFailsAndKeepsTheOldFile) {
  g_stuck_folder.store(nullptr);  // the old file goes in first; then the folder takes nothing
  const std::string profile = TempPrefix::WriteFile(stuck_ + "a.ini", "[S]\r\nk=old\r\n");
  g_stuck_folder.store(stuck_.c_str());
  const Status stored = WriteProfileString("S", "k", "new", "C:\\stuck\\a.ini");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().kind, FileErrorKind::kDiskFull);
  g_stuck_folder.store(nullptr);
  EXPECT_EQ(TempPrefix::ReadFile(profile), "[S]\r\nk=old\r\n");
}

}  // namespace
}  // namespace platform
