/*
 * Runs attribute queries, folder creation and file removal by Windows name against a small
 * temporary drive, then checks the outcome on the host side with stat and std::filesystem. The
 * fixture rebuilds the drive for each test, so a test may delete or add files freely. Both query
 * functions share one case type and one checker, which makes their different answers for roots and
 * trailing separators easy to compare.
 */
#include "platform/files/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/error_or.h"
#include "platform/names/resolve.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using platform::FileAttributes;
using testing_support::TempPrefix;

// C:\pkg holds Sub\ (a folder), ab.jpg (5 bytes), empty.txt and ro.txt (no write bit);
// the current directory is C:\pkg; E: is mapped to a folder that does not exist.
class FileInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asking for pkg/Sub makes both levels; pkg_ is then set to the parent, where the files go.
    pkg_ = prefix_.MakeFolderOnC("pkg/Sub");
    pkg_ = prefix_.drive_c() + "/pkg";
    TempPrefix::WriteFile(pkg_ + "/ab.jpg", "12345");
    TempPrefix::WriteFile(pkg_ + "/empty.txt", "");
    TempPrefix::WriteFile(pkg_ + "/ro.txt", "keep");
    fs::permissions(pkg_ + "/ro.txt", fs::perms(0444));
    prefix_.MapDrive('e', prefix_.root() + "/missing");
    // Relative names in the tables, such as "AB.JPG", resolve from here, so this comes after the
    // folder exists.
    TempPrefix::ChangeHostDirectory(pkg_);
  }
  TempPrefix prefix_;
  std::string pkg_;
};

// When found is false the remaining fields are not looked at. Folders are expected to report size
// 0.
struct AttributesCase {
  const char* path;
  bool found;
  bool directory;
  bool read_only;
  std::int64_t size;
};

void ExpectAttributes(const platform::ErrorOr<FileAttributes>& got, const AttributesCase& c) {
  // A failed ASSERT leaves this helper and not the test, so the calling loop still goes on to the
  // next case.
  ASSERT_EQ(static_cast<bool>(got), c.found) << c.path;
  if (!got) return;
  EXPECT_EQ(got->directory, c.directory) << c.path;
  EXPECT_EQ(got->read_only, c.read_only) << c.path;
  EXPECT_EQ(got->size, c.size) << c.path;
}

TEST_F(FileInfoTest, GetFileAttributes) {
  // Here a root or a folder with a trailing separator is found, but a file with one is not:
  // "C:\pkg\ab.jpg\" fails although ab.jpg exists.
  const AttributesCase cases[] = {
      {"C:\\pkg\\ab.jpg", true, false, false, 5},
      {"AB.JPG", true, false, false, 5},
      {"ro.txt", true, false, true, 4},
      {"empty.txt", true, false, false, 0},
      {"C:\\pkg\\sub", true, true, false, 0},
      {"C:\\pkg\\sub\\", true, true, false, 0},
      {"C:\\pkg\\sub/", true, true, false, 0},
      {"C:\\", true, true, false, 0},
      {"c:", true, true, false, 0},
      {"C:\\pkg\\missing", false, false, false, 0},
      {"C:\\pkg\\ab.jpg\\", false, false, false, 0},
      {"E:\\", false, false, false, 0},
      {"Q:\\", false, false, false, 0},
      {"a?.jpg", false, false, false, 0},
      {"Sub\\", true, true, false, 0},
      {"C:\\missing\\a.txt", false, false, false, 0},
      {"", false, false, false, 0},
  };
  for (const auto& c : cases) ExpectAttributes(platform::GetFileAttributes(c.path), c);
}

TEST_F(FileInfoTest, QueryFileStatus) {
  // The name is normalized before the lookup: doubled separators and a trailing blank still reach
  // ab.jpg, and "C:\pkg\.." becomes the root, which is then not found.
  const AttributesCase cases[] = {
      {"C:\\pkg\\ab.jpg", true, false, false, 5},
      {"ab.jpg", true, false, false, 5},
      {"c:\\PKG\\AB.JPG", true, false, false, 5},
      {"C:\\\\pkg\\\\ab.jpg", true, false, false, 5},
      {"ab.jpg ", true, false, false, 5},
      {"ro.txt", true, false, true, 4},
      {"empty.txt", true, false, false, 0},
      {"C:\\pkg\\Sub", true, true, false, 0},
      {"..\\pkg", true, true, false, 0},
      // A directory search finds no root and nothing named with a trailing separator.
      {"C:\\pkg\\Sub\\", false, false, false, 0},
      {"C:\\pkg\\Sub/", false, false, false, 0},
      {"Sub\\", false, false, false, 0},
      {"C:\\", false, false, false, 0},
      {"C:\\pkg\\..", false, false, false, 0},
      // Wildcards are characters of the name, and no name holds them.
      {"a?.jpg", false, false, false, 0},
      {"*.jpg", false, false, false, 0},
      {"C:\\pkg\\missing", false, false, false, 0},
      {"C:\\missing\\a.txt", false, false, false, 0},
      {"E:\\ab.jpg", false, false, false, 0},
      {"Q:\\ab.jpg", false, false, false, 0},
      {"", false, false, false, 0},
      {"\\\\server\\share\\ab.jpg", false, false, false, 0},
  };
  for (const auto& c : cases) ExpectAttributes(platform::QueryFileStatus(c.path), c);
}

// A size past 32 bits comes through whole.
TEST_F(FileInfoTest, QueryFileStatusOfAFileBeyondFourGiB) {
  // This is 4294967301; cut to 32 bits it would read as 5.
  const std::int64_t big = (std::int64_t{4} << 30) + 5;
  // truncate extends the empty file without writing the data, so the test needs almost no disk
  // space.
  ASSERT_EQ(truncate(TempPrefix::WriteFile(pkg_ + "/big.bin", "").c_str(), big), 0);  // sparse
  const platform::ErrorOr<FileAttributes> status = platform::QueryFileStatus("big.bin");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->size, big);
}

TEST_F(FileInfoTest, CreateDirectoryMakesOneFolderInTheCallersCase) {
  // A known mask makes the mode predictable: 0777 without the bits of 027 is 0750. It is put back
  // before the first ASSERT, which could otherwise leave it changed for later tests.
  const mode_t old_mask = umask(027);
  const platform::Status made = platform::CreateDirectory("C:\\pkg\\NewFolder\\");
  umask(old_mask);
  ASSERT_TRUE(made);
  struct stat st {};
  ASSERT_EQ(stat((pkg_ + "/NewFolder").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0750u);

  // Works because NewFolder was made above; a folder whose parent is missing is refused.
  EXPECT_TRUE(platform::CreateDirectory("NewFolder\\Inner"));
  EXPECT_TRUE(fs::is_directory(pkg_ + "/NewFolder/Inner"));
}

TEST_F(FileInfoTest, CreateDirectoryRefusals) {
  using platform::FileErrorKind;
  const struct {
    const char* path;
    FileErrorKind kind;
  } cases[] = {
      {"C:\\pkg\\Sub", FileErrorKind::kAccessDenied},  // there already, in any case
      {"C:\\pkg\\SUB\\", FileErrorKind::kAccessDenied},
      {"C:\\pkg\\ab.jpg", FileErrorKind::kAccessDenied},
      {"C:\\", FileErrorKind::kAccessDenied},
      {"C:\\pkg\\no\\such", FileErrorKind::kBadPath},  // no parent
      {"C:\\pkg\\a*b", FileErrorKind::kBadPath},
      {"C:\\pkg\\a:b", FileErrorKind::kBadPath},
      {"E:\\x", FileErrorKind::kBadPath},  // no medium
      {"Q:\\x", FileErrorKind::kBadPath},
  };
  for (const auto& c : cases) {
    const platform::Status made = platform::CreateDirectory(c.path);
    ASSERT_FALSE(made) << c.path;
    EXPECT_EQ(made.error().kind, c.kind) << c.path;
  }
  // The failed "no\such" must not leave its first level behind.
  EXPECT_FALSE(fs::exists(pkg_ + "/no"));
  // On a host that tells letter case apart, SUB could exist beside Sub, so the refusal has to come
  // from a lookup that ignores case.
  EXPECT_FALSE(fs::exists(pkg_ + "/SUB"));
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/ab.jpg"), "12345");
}

TEST_F(FileInfoTest, RemoveFileDeletes) {
  // The name differs in case from ab.jpg on disk, so the removal has to find the real name first.
  EXPECT_TRUE(TempPrefix::RemoveFile("AB.jpg"));
  EXPECT_FALSE(fs::exists(pkg_ + "/ab.jpg"));
  EXPECT_FALSE(platform::QueryFileStatus("ab.jpg"));
}

TEST_F(FileInfoTest, RemoveFileFailures) {
  // The name is the one a message about the file gives: the full Windows name.
  struct {
    const char* path;
    platform::FileErrorKind kind;
    const char* windows_name;
  } const cases[] = {
      {"missing.txt", platform::FileErrorKind::kFileNotFound, "C:\\pkg\\missing.txt"},
      // Read-only: refused also for root, who could unlink it.
      {"RO.txt", platform::FileErrorKind::kAccessDenied, "C:\\pkg\\RO.txt"},
      {"C:\\pkg\\Sub", platform::FileErrorKind::kAccessDenied, "C:\\pkg\\Sub"},
      {"no\\such.txt", platform::FileErrorKind::kBadPath, "C:\\pkg\\no\\such.txt"},
      {"Q:\\x.txt", platform::FileErrorKind::kBadPath, "Q:\\x.txt"},
  };
  for (const auto& c : cases) {
    const platform::Status removed = TempPrefix::RemoveFile(c.path);
    ASSERT_FALSE(removed) << c.path << " was removed";
    EXPECT_EQ(removed.error().kind, c.kind) << c.path;
    // The full name keeps the caller's spelling, "RO.txt" and not the "ro.txt" on disk, and it is
    // formed even when the drive or folder does not exist.
    EXPECT_EQ(platform::FullPathName(c.path), c.windows_name);
  }
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/ro.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(pkg_ + "/Sub"));
}

TEST_F(FileInfoTest, RemoveFileDeletesALinkNotItsTarget) {
  // The target has no write bit, which refuses a removal by its own name, yet the link can go: the
  // read-only rule is not applied through the link.
  fs::create_symlink("ro.txt", pkg_ + "/link.txt");
  EXPECT_TRUE(TempPrefix::RemoveFile("link.txt"));
  EXPECT_FALSE(fs::is_symlink(pkg_ + "/link.txt"));
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/ro.txt"), "keep");
}

}  // namespace
