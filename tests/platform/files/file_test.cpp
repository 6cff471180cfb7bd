/*
 * Drives File through its whole life on a temporary drive: opening or creating by Windows name,
 * reading or writing, closing. The two opening calls return a Status, while Read and Write throw
 * FileError, so the tests check the first with ASSERT and the second with try and catch. A File
 * can be opened again after a failure or while still open, and it gives up the earlier descriptor
 * when that happens. Some tests depend on host features such as leases and skip themselves where
 * those are missing.
 */
#include "platform/files/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/write_all.h"
#include "platform/files/file_error.h"
#include "platform/files/file_io.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::FileError;
using platform::FileErrorKind;
using testing_support::LeasesWork;
using testing_support::OpenDescriptorCount;
using testing_support::ScopedFileSizeLimit;
using testing_support::TempPrefix;

// C:\pkg holds Source.bin ("hello world") and ro.txt (no write bit); the current
// directory is C:\pkg.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pkg_ = prefix_.MakeFolderOnC("pkg");
    TempPrefix::WriteFile(pkg_ + "/Source.bin", "hello world");
    TempPrefix::WriteFile(pkg_ + "/ro.txt", "keep");
    fs::permissions(pkg_ + "/ro.txt", fs::perms(0444));
    TempPrefix::ChangeHostDirectory(pkg_);
  }
  TempPrefix prefix_;
  std::string pkg_;
};

TEST_F(FileTest, ReadsWhatIsThere) {
  File file;
  ASSERT_TRUE(file.OpenForReading("source.BIN"));
  // The name is completed from the current directory but keeps the caller's letters, though the
  // file on disk is Source.bin.
  EXPECT_EQ(file.file_name(), "C:\\pkg\\source.BIN");
  EXPECT_EQ(file.GetLength(), 11u);
  char buffer[8];
  // Eleven bytes through an 8-byte buffer come as 8, then 3, then 0; a short count is not an
  // error, and 0 means the end.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 8u);
  EXPECT_EQ(std::string(buffer, 8), "hello wo");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "rld");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.Close();  // closing a closed file does nothing
}

TEST_F(FileTest, CreatesANewFileWithNormalAttributes) {
  // With this mask a new file asked for as 0666 ends up 0644. The mask is restored before the
  // ASSERT so that a failure cannot leave it set.
  const mode_t old_mask = umask(022);
  File file;
  const platform::Status created = file.CreateForWriting("C:\\PKG\\Copy.Bin");
  umask(old_mask);
  ASSERT_TRUE(created);
  EXPECT_EQ(file.file_name(), "C:\\PKG\\Copy.Bin");
  file.Write("abc", 3);
  // An empty write is allowed and adds nothing: 3 + 0 + 2 gives the length of 5.
  file.Write("", 0);
  file.Write("de", 2);
  EXPECT_EQ(file.GetLength(), 5u);
  file.Close();
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/Copy.Bin"), "abcde");
  struct stat st {};
  ASSERT_EQ(stat((pkg_ + "/Copy.Bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(FileTest, CreateNeverReplacesAndNeverFollowsALink) {
  fs::create_symlink(pkg_ + "/Source.bin", pkg_ + "/link-to-file");
  // A create that followed this link would make not-yet; the check after the loop shows that it
  // did not.
  fs::create_symlink(pkg_ + "/not-yet", pkg_ + "/dangling");
  struct {
    const char* path;
    FileErrorKind kind;
  } const cases[] = {
      {"Source.bin", FileErrorKind::kAccessDenied}, {"SOURCE.BIN", FileErrorKind::kAccessDenied},
      {"ro.txt", FileErrorKind::kAccessDenied},     {"link-to-file", FileErrorKind::kAccessDenied},
      {"dangling", FileErrorKind::kAccessDenied},   {"C:\\pkg", FileErrorKind::kAccessDenied},
      {"no\\such\\file", FileErrorKind::kBadPath},  {"bad|name", FileErrorKind::kBadPath},
      {"Q:\\x", FileErrorKind::kBadPath},
  };
  for (const auto& c : cases) {
    // A fresh File for each case, so IsOpen tells about this attempt alone.
    File file;
    const platform::Status created = file.CreateForWriting(c.path);
    ASSERT_FALSE(created) << c.path;
    EXPECT_EQ(created.error().kind, c.kind) << c.path;
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/Source.bin"), "hello world");
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/ro.txt"), "keep");
  EXPECT_FALSE(fs::exists(pkg_ + "/not-yet"));
}

TEST_F(FileTest, OpenForReadingFailures) {
  struct {
    const char* path;
    FileErrorKind kind;
  } const cases[] = {
      {"missing.bin", FileErrorKind::kFileNotFound}, {"C:\\pkg", FileErrorKind::kAccessDenied},
      {"C:\\pkg\\", FileErrorKind::kAccessDenied},   {"no\\such\\file", FileErrorKind::kBadPath},
      {"a?.bin", FileErrorKind::kBadPath},
  };
  for (const auto& c : cases) {
    File file;
    const platform::Status opened = file.OpenForReading(c.path);
    ASSERT_FALSE(opened) << c.path;
    EXPECT_EQ(opened.error().kind, c.kind) << c.path;
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(FileTest, ReadOnlyFileOpensForReading) {
  File file;
  ASSERT_TRUE(file.OpenForReading("ro.txt"));
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, 4), 4u);
}

TEST_F(FileTest, OpenFailsWhileAnotherDescriptorHoldsTheFile) {
  // A write lease is granted only while no other descriptor has the file open, so it can reveal
  // other holders; without lease support the conflict goes unnoticed.
  if (!LeasesWork(pkg_ + "/Source.bin")) GTEST_SKIP() << "no write leases on this file system";
  // A reader blocks the open just as a writer does.
  for (int flags : {O_RDONLY, O_WRONLY}) {
    const int other = open((pkg_ + "/Source.bin").c_str(), flags);
    ASSERT_GE(other, 0);
    File file;
    const platform::Status opened = file.OpenForReading("source.bin");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, FileErrorKind::kSharingViolation);
    close(other);
    // The same File succeeds once the other descriptor is gone, so a refused open leaves it
    // usable.
    EXPECT_TRUE(file.OpenForReading("source.bin"));
  }
}

// The lease is only a probe: once the open has succeeded, other openers are not held up.
TEST_F(FileTest, OpenKeepsNoLease) {
  if (!LeasesWork(pkg_ + "/Source.bin")) GTEST_SKIP() << "no write leases on this file system";
  File file;
  ASSERT_TRUE(file.OpenForReading("source.bin"));
  // If a lease were still held, O_NONBLOCK makes this open fail at once instead of waiting for the
  // lease to be broken. The File must stay open here for the test to mean anything.
  const int writer = open((pkg_ + "/Source.bin").c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(writer, 0) << "errno " << errno;
  if (writer >= 0) close(writer);
}

TEST_F(FileTest, ErrorsCarryTheWindowsNameAndKind) {
  File file;
  ASSERT_TRUE(file.OpenForReading("source.bin"));
  try {
    file.Write("x", 1);  // opened for reading only
    // Reached only if Write did not throw; ADD_FAILURE records that without ending the test.
    ADD_FAILURE() << "write to a file open for reading";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileErrorKind::kInvalidFile);
    EXPECT_EQ(error.file_name(), "C:\\pkg\\source.bin");
    // The message is the file name, a colon and the description of the kind.
    EXPECT_STREQ(error.what(), "C:\\pkg\\source.bin: invalid file");
  }
  File writer;
  ASSERT_TRUE(writer.CreateForWriting("out.bin"));
  char buffer[4];
  try {
    writer.Read(buffer, sizeof buffer);
    ADD_FAILURE() << "read from a file open for writing";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileErrorKind::kInvalidFile);
    EXPECT_EQ(error.file_name(), "C:\\pkg\\out.bin");
  }
}

// The error of a failed write, raised as the copy raises it: kind, errno and the name.
TEST(WriteAllTest, FullDeviceIsADiskFull) {
  // This device opens normally and refuses the write with ENOSPC, so no real disk has to be
  // filled.
  const int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  const platform::Status written = platform::WriteAll(fd, "data", 4);
  close(fd);
  ASSERT_FALSE(written) << "write to /dev/full succeeded";
  // WriteAll knows a descriptor but no name, so its caller supplies the name when turning the
  // Status into an exception.
  const FileError error(written.error(), "D:\\out.bin");
  EXPECT_EQ(error.kind(), FileErrorKind::kDiskFull);
  EXPECT_EQ(error.file_name(), "D:\\out.bin");
  EXPECT_EQ(error.os_error(), ENOSPC);
}

// The kernel stores what fits and returns a short count; Write goes on, and the write
// that stores nothing is reported as a full disk, after every byte that fitted.
TEST_F(FileTest, ShortWriteEndsAsDiskFull) {
  File file;
  ASSERT_TRUE(file.CreateForWriting("big.bin"));
  const std::string data(10000, 'x');
  {
    // Of the 10000 bytes the first 4096 fit; the next write stores none and fails with EFBIG,
    // which maps to kDiskFull. The limit ends with this block, before the file is closed and
    // measured.
    ScopedFileSizeLimit limit(4096);
    try {
      file.Write(data.data(), data.size());
      ADD_FAILURE() << "write past the size limit succeeded";
    } catch (const FileError& error) {
      EXPECT_EQ(error.kind(), FileErrorKind::kDiskFull);
      EXPECT_EQ(error.file_name(), "C:\\pkg\\big.bin");
    }
  }
  file.Close();
  // The bytes written before the failure stay in the file; a failed Write does not undo them.
  EXPECT_EQ(fs::file_size(pkg_ + "/big.bin"), 4096u);
}

TEST_F(FileTest, EveryWayOutClosesTheDescriptor) {
  // Taken before any File exists, so an equal count at the end means each descriptor opened below
  // was closed.
  const int before = OpenDescriptorCount();
  {
    File reader;
    ASSERT_TRUE(reader.OpenForReading("source.bin"));
    File writer;
    ASSERT_TRUE(writer.CreateForWriting("new.bin"));
    ASSERT_TRUE(writer.CreateForWriting("other.bin"));  // the first is closed
    // A failed open also drops the file held until now: source.bin was open here, and the reader
    // ends up closed.
    EXPECT_FALSE(reader.OpenForReading("missing.bin"));
    EXPECT_FALSE(reader.IsOpen());
    ASSERT_TRUE(reader.OpenForReading("source.bin"));
    // The throwing Write leaves the reader open, so its destructor has to close it at the end of
    // the block.
    try {
      reader.Write("x", 1);
    } catch (const FileError&) {
    }
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// The kinds that the program's messages name, each reached through a call that really
// fails: a missing file is "not found", a name that is taken is "access denied" (as the
// system refuses a create). A full device and a file-size limit give "disk full":
// WriteAllTest.FullDeviceIsADiskFull (ENOSPC) and FileTest.ShortWriteEndsAsDiskFull
// (EFBIG).
TEST_F(FileTest, FailedOpensSayWhatKindOfError) {
  File file;
  const platform::Status opened = file.OpenForReading("missing.bin");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), (platform::Error{FileErrorKind::kFileNotFound, ENOENT}));
  const platform::Status created = file.CreateForWriting("SOURCE.bin");
  ASSERT_FALSE(created);
  // EEXIST for "SOURCE.bin" shows that the create was matched to Source.bin on disk, whatever the
  // case.
  EXPECT_EQ(created.error(), (platform::Error{FileErrorKind::kAccessDenied, EEXIST}));
}

// No call fails so here: root passes every permission check, and no quota is set.
TEST(FileErrorTest, KindsThatNoCallHereCanShow) {
  EXPECT_EQ(platform::FileErrorKindFromErrno(EACCES), FileErrorKind::kAccessDenied);
  EXPECT_EQ(platform::FileErrorKindFromErrno(EPERM), FileErrorKind::kAccessDenied);
  EXPECT_EQ(platform::FileErrorKindFromErrno(EDQUOT), FileErrorKind::kDiskFull);
}

TEST(FileErrorTest, MessageNamesFileAndKind) {
  // The errno is kept in the error but does not appear in the message.
  const FileError error(FileErrorKind::kDiskFull, "C:\\Viewer\\pics.aur", ENOSPC);
  EXPECT_STREQ(error.what(), "C:\\Viewer\\pics.aur: disk full");
  EXPECT_STREQ(platform::DescribeFileErrorKind(FileErrorKind::kFileNotFound), "not found");
  EXPECT_STREQ(platform::DescribeFileErrorKind(FileErrorKind::kAccessDenied), "access denied");
}

}  // namespace
