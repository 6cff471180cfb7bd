// A file system that reports a failed write only when the file is closed (NFS, a
// quota): this test program's own close() closes the descriptor and then fails with
// EIO for files below one chosen folder, and hands every other call to the kernel.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "platform/files/file_error.h"
#include "support/temp_prefix.h"

namespace {

std::atomic<const char*> g_failing_folder{nullptr};  // host folder whose closes fail

bool IsBelowFailingFolder(int fd) {
  const char* folder = g_failing_folder.load();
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

extern "C" int close(int fd) {
  const bool fail = IsBelowFailingFolder(fd);
  const int result = static_cast<int>(::syscall(SYS_close, fd));
  if (result != 0 || !fail) return result;
  errno = EIO;
  return -1;
}

namespace {

using testing_support::TempPrefix;

TEST(CloseErrorTest, ACloseThatFailsIsAFileErrorAndRemovesTheCopy) {
  TempPrefix prefix;
  const std::string package = prefix.MakeFolderOnC("pkg");
  const std::string target = prefix.MakeFolderOnC("out") + "/";
  TempPrefix::WriteFile(package + "/src.txt", "the whole file");
  TempPrefix::ChangeHostDirectory(package);
  const CFileSystem files;

  g_failing_folder.store(target.c_str());
  bool raised = false;
  try {
    files.CopyFile("src.txt", R"(C:\out\dst.txt)", 1024);
  } catch (const platform::FileError& error) {
    raised = true;
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kHardIO);
    EXPECT_EQ(error.file_name(), R"(C:\out\dst.txt)");
  }
  g_failing_folder.store(nullptr);
  EXPECT_TRUE(raised) << "a failed close passed for a copy";
  EXPECT_FALSE(std::filesystem::exists(target + "dst.txt"));
  EXPECT_EQ(TempPrefix::ReadFile(package + "/src.txt"), "the whole file");
}

}  // namespace
