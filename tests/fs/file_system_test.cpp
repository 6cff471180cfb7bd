// CFileSystem's queries and directory operations against a throw-away prefix.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "platform/files/file.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace {

namespace stdfs = std::filesystem;
using testing_support::HostFreeBytes;
using testing_support::TempPrefix;

// The current directory is C:\pkg, holding a.txt ("abc"), empty.txt and sub\.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pkg_ = prefix_.MakeFolderOnC("pkg");
    TempPrefix::WriteFile(pkg_ + "/a.txt", "abc");
    TempPrefix::WriteFile(pkg_ + "/empty.txt", "");
    stdfs::create_directory(pkg_ + "/sub");
    TempPrefix::ChangeHostDirectory(pkg_);
  }

  static std::string HostCurrentDirectory() { return stdfs::current_path().string(); }
  static std::string Canonical(const std::string& host) { return stdfs::canonical(host).string(); }

  TempPrefix prefix_;
  CFileSystem fs_;
  std::string pkg_;
};

struct EntryCase {
  std::string path;
  BOOL exists;     // FileExists
  BOOL directory;  // IsDirectory
};

// The host layer's tables (file_info_test) hold the rules; a row here shows which of
// its queries each wrapper passes the call to: the status query, which finds nothing
// named with a trailing "\", for FileExists, the attributes for IsDirectory.
TEST_F(FileSystemTest, FileExistsAndIsDirectory) {
  const std::vector<EntryCase> cases = {
      {R"(C:\pkg\a.txt)", 1, 0},
      {R"(C:\pkg\sub\)", 0, 1},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE("path: " + c.path);
    EXPECT_EQ(fs_.FileExists(c.path), c.exists);
    EXPECT_EQ(fs_.IsDirectory(c.path), c.directory);
  }
}

// The size is set only when the file is found.
TEST_F(FileSystemTest, GetFileSize) {
  struct Case {
    std::string path;
    BOOL result;
    std::int64_t size;  // 77 when untouched
  };
  const std::vector<Case> cases = {
      {"a.txt", 1, 3},
      {"missing", 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path: " + c.path);
    std::int64_t size = 77;
    EXPECT_EQ(fs_.GetFileSize(c.path, size), c.result);
    EXPECT_EQ(size, c.size);
  }
}

TEST_F(FileSystemTest, GetFullDirectoryOfTheCurrentDirectoryChangesNothing) {
  EXPECT_EQ(fs_.GetFullDirectory(""), R"(C:\pkg)");
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(pkg_));

  TempPrefix::ChangeHostDirectory(prefix_.drive_c());
  EXPECT_EQ(fs_.GetFullDirectory(""), R"(C:\)");
}

TEST_F(FileSystemTest, GetFullDirectoryOfAFolderEndsAtTheDriveRoot) {
  struct Case {
    std::string dir;
    std::string full;
  };
  const std::vector<Case> cases = {
      {"sub", R"(C:\pkg\sub)"},
      {R"(C:\pkg\sub\)", R"(C:\pkg\sub)"},
      {R"(c:\PKG\Sub)", R"(C:\pkg\sub)"},
      {"..", R"(C:\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dir: " + c.dir);
    TempPrefix::ChangeHostDirectory(pkg_);
    EXPECT_EQ(fs_.GetFullDirectory(c.dir), c.full);
    EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(prefix_.drive_c()));
  }
}

TEST_F(FileSystemTest, GetFullDirectoryReturnsToTheRootOfTheDriveThatWasCurrent) {
  const std::string d = prefix_.root() + "/d";
  stdfs::create_directories(d + "/x");
  prefix_.MapDrive('D', d);
  TempPrefix::ChangeHostDirectory(d + "/x");

  EXPECT_EQ(fs_.GetFullDirectory(R"(C:\pkg\sub)"), R"(C:\pkg\sub)");
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(d));
}

TEST_F(FileSystemTest, GetFullDirectoryOfNoFolderLeavesTheCurrentDirectory) {
  for (const std::string dir : {"missing", "a.txt", R"(C:\missing\sub)", R"(Q:\)"}) {
    SCOPED_TRACE("dir: " + dir);
    EXPECT_EQ(fs_.GetFullDirectory(dir), "");
    EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(pkg_));
  }
}

// A host folder whose Windows name has exactly `length` characters.
std::string MakeFolderWithWindowsLength(const TempPrefix& prefix, std::size_t length) {
  std::string windows = "C:";
  std::string relative;
  while (windows.size() < length) {
    std::size_t room = length - windows.size() - 1;  // after the "\"
    std::size_t part = room > 200 ? (room - 200 < 2 ? 150 : 200) : room;
    const std::string name(part, 'd');
    windows += "\\" + name;
    relative += (relative.empty() ? "" : "/") + name;
  }
  EXPECT_EQ(windows.size(), length);
  return prefix.MakeFolderOnC(relative);
}

TEST_F(FileSystemTest, GetFullDirectoryOfACurrentDirectoryThatFillsTheBuffer) {
  const std::string fits = MakeFolderWithWindowsLength(prefix_, 1023);
  TempPrefix::ChangeHostDirectory(fits);
  EXPECT_EQ(fs_.GetFullDirectory("").size(), 1023u);

  const std::string too_long = MakeFolderWithWindowsLength(prefix_, 1024);
  TempPrefix::ChangeHostDirectory(too_long);
  EXPECT_EQ(fs_.GetFullDirectory(""), "");
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(too_long));

  // Entered by a relative name short enough for the viewer's file functions, the
  // folder is too long for the buffer: "", and the current directory at the root.
  const std::size_t last = too_long.rfind('/');
  TempPrefix::ChangeHostDirectory(too_long.substr(0, last));
  EXPECT_EQ(fs_.GetFullDirectory(too_long.substr(last + 1)), "");
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(prefix_.drive_c()));

  // Named whole, it is longer than those functions take: not entered at all.
  TempPrefix::ChangeHostDirectory(pkg_);
  EXPECT_EQ(fs_.GetFullDirectory(too_long.substr(prefix_.drive_c().size())), "");
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(pkg_));
}

TEST_F(FileSystemTest, GetCurrentDriveRootIsLowerCase) {
  EXPECT_EQ(fs_.GetCurrentDriveRoot(), R"(c:\)");

  const std::string d = prefix_.root() + "/d";
  stdfs::create_directories(d + "/x");
  prefix_.MapDrive('D', d);
  TempPrefix::ChangeHostDirectory(d + "/x");
  EXPECT_EQ(fs_.GetCurrentDriveRoot(), R"(d:\)");

  // Outside every mapped drive, Z: holds the host's root.
  TempPrefix::ChangeHostDirectory(prefix_.root());
  EXPECT_EQ(fs_.GetCurrentDriveRoot(), R"(z:\)");
}

// With Z: mapped to nowhere, a folder outside C: has no drive and no Windows name.
TEST_F(FileSystemTest, ACurrentDirectoryWithoutDriveHasNoRoot) {
  prefix_.MapDrive('Z', prefix_.root() + "/nowhere");
  TempPrefix::ChangeHostDirectory(prefix_.root());
  EXPECT_EQ(fs_.GetCurrentDriveRoot(), "");
  EXPECT_EQ(fs_.GetFullDirectory(""), "");

  // There is no root to return to, so the call stays where its argument led.
  EXPECT_EQ(fs_.GetFullDirectory(R"(C:\pkg\sub)"), R"(C:\pkg\sub)");
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(pkg_ + "/sub"));
}

TEST_F(FileSystemTest, ChangeDirectory) {
  EXPECT_EQ(fs_.ChangeDirectory("SUB"), 1);
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(pkg_ + "/sub"));
  for (const std::string dir : {"missing", R"(C:\pkg\a.txt)", R"(Q:\)", ""}) {
    SCOPED_TRACE("dir: " + dir);
    EXPECT_EQ(fs_.ChangeDirectory(dir), 0);
    EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(pkg_ + "/sub"));
  }
  EXPECT_EQ(fs_.ChangeDirectory(R"(C:\)"), 1);
  EXPECT_EQ(Canonical(HostCurrentDirectory()), Canonical(prefix_.drive_c()));
}

TEST_F(FileSystemTest, MakeDirectoryCreatesTheLastComponentOnly) {
  TempPrefix::WriteFile(pkg_ + "/sub/keep.txt", "k");
  EXPECT_EQ(fs_.MakeDirectory("new"), 1);
  EXPECT_TRUE(stdfs::is_directory(pkg_ + "/new"));
  EXPECT_EQ(fs_.MakeDirectory(R"(C:\pkg\Trailing\)"), 1);
  EXPECT_TRUE(stdfs::is_directory(pkg_ + "/Trailing"));

  for (const std::string path : {"sub", "SUB", R"(C:\pkg\sub\)", "a.txt"}) {
    SCOPED_TRACE("path: " + path);
    EXPECT_EQ(fs_.MakeDirectory(path), 0);
  }
  EXPECT_EQ(TempPrefix::ReadFile(pkg_ + "/sub/keep.txt"), "k");
  EXPECT_FALSE(stdfs::exists(pkg_ + "/SUB"));

  EXPECT_EQ(fs_.MakeDirectory(R"(C:\pkg\missing\new)"), 0);
  EXPECT_FALSE(stdfs::exists(pkg_ + "/missing"));
}

TEST_F(FileSystemTest, GetFreeDiskSpaceOfAMappedDrive) {
  const std::string d = prefix_.root() + "/d";
  stdfs::create_directories(d);
  prefix_.MapDrive('D', d);
  // Other programs write to the same disk: compare only while the count holds still.
  bool compared = false;
  for (int attempt = 0; attempt < 20 && !compared; ++attempt) {
    const std::optional<std::int64_t> before = HostFreeBytes(d);
    const std::int64_t free = fs_.GetFreeDiskSpace(R"(D:\)");
    if (HostFreeBytes(d) != before) continue;
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(free, *before);
    compared = true;
  }
  EXPECT_TRUE(compared) << "the free space never held still";
}

TEST_F(FileSystemTest, GetFreeDiskSpaceOfADriveWithoutMedium) {
  prefix_.MapDrive('E', prefix_.root() + "/nowhere");
  EXPECT_EQ(fs_.GetFreeDiskSpace(R"(E:\)"), -1);
}

TEST_F(FileSystemTest, RemoveFile) {
  EXPECT_EQ(fs_.RemoveFile("A.txt"), 1);
  EXPECT_FALSE(stdfs::exists(pkg_ + "/a.txt"));
  EXPECT_EQ(fs_.RemoveFile("a.txt"), 0);
  EXPECT_EQ(fs_.RemoveFile(R"(C:\missing\a.txt)"), 0);

  EXPECT_EQ(fs_.RemoveFile("sub"), 0);
  EXPECT_TRUE(stdfs::is_directory(pkg_ + "/sub"));
}

// No owner write bit makes a file read-only, for root as for anyone.
TEST_F(FileSystemTest, RemoveFileLeavesAReadOnlyFile) {
  ASSERT_EQ(chmod((pkg_ + "/empty.txt").c_str(), 0444), 0);
  EXPECT_EQ(fs_.RemoveFile("empty.txt"), 0);
  EXPECT_TRUE(stdfs::exists(pkg_ + "/empty.txt"));
}

TEST_F(FileSystemTest, CloseFile) {
  platform::File file;
  ASSERT_TRUE(file.OpenForReading("a.txt"));
  EXPECT_EQ(fs_.CloseFile(&file), 1);
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
