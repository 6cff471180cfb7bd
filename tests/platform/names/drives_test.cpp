#include "platform/names/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/names/current_directory.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::ScopedEnvironmentVariable;

namespace fs = std::filesystem;
using testing_support::TempPrefix;

// Sets or clears an environment variable for a scope.
TEST(PrefixFolderTest, WinePrefixWinsOverHome) {
  ScopedEnvironmentVariable home("HOME", "/home/someone");
  {
    ScopedEnvironmentVariable prefix("WINEPREFIX", "/opt/prefix");
    EXPECT_EQ(platform::PrefixFolder(), "/opt/prefix");
  }
  {
    ScopedEnvironmentVariable prefix("WINEPREFIX", "");
    EXPECT_EQ(platform::PrefixFolder(), "/home/someone/.wine");
  }
  {
    ScopedEnvironmentVariable prefix("WINEPREFIX", std::nullopt);
    EXPECT_EQ(platform::PrefixFolder(), "/home/someone/.wine");
  }
}

class DrivesTest : public ::testing::Test {
 protected:
  std::string DosDevice(char letter) const {
    return prefix_.prefix() + "/dosdevices/" + letter + ":";
  }
  TempPrefix prefix_;
};

TEST_F(DrivesTest, DriveHostFolder) {
  const std::string elsewhere = prefix_.root() + "/elsewhere";
  fs::create_directory(elsewhere);
  prefix_.MapDrive('d', elsewhere);
  prefix_.MapDrive('e', prefix_.root() + "/missing");
  TempPrefix::WriteFile(prefix_.root() + "/a-file", "x");
  prefix_.MapDrive('f', prefix_.root() + "/a-file");

  EXPECT_EQ(platform::DriveHostFolder('c'), DosDevice('c'));
  EXPECT_EQ(platform::DriveHostFolder('C'), DosDevice('c'));
  EXPECT_EQ(platform::DriveHostFolder('D'), DosDevice('d'));
  EXPECT_EQ(platform::DriveHostFolder('e'), std::nullopt) << "target missing: no medium";
  EXPECT_EQ(platform::DriveHostFolder('f'), std::nullopt) << "target is no folder";
  EXPECT_EQ(platform::DriveHostFolder('q'), std::nullopt) << "no entry";
  EXPECT_EQ(platform::DriveHostFolder('1'), std::nullopt);
  EXPECT_EQ(platform::DriveHostFolder(':'), std::nullopt);
}

TEST_F(DrivesTest, ZIsTheHostRootOnlyWhenItHasNoEntry) {
  EXPECT_EQ(platform::DriveHostFolder('z'), "/");
  EXPECT_EQ(platform::DriveHostFolder('Z'), "/");
  prefix_.MapDrive('z', prefix_.root() + "/missing");
  EXPECT_EQ(platform::DriveHostFolder('z'), std::nullopt);
  prefix_.MapDrive('z', prefix_.root());
  EXPECT_EQ(platform::DriveHostFolder('z'), DosDevice('z'));
}

TEST_F(DrivesTest, PrefixFromHomeWhenWinePrefixUnset) {
  const std::string home = prefix_.root() + "/home";
  fs::create_directories(home + "/.wine/dosdevices");
  fs::create_directories(home + "/.wine/drive_c");
  fs::create_directory_symlink("../drive_c", home + "/.wine/dosdevices/c:");
  ScopedEnvironmentVariable home_env("HOME", home);
  ScopedEnvironmentVariable prefix_env("WINEPREFIX", std::nullopt);
  EXPECT_EQ(platform::DriveHostFolder('c'), home + "/.wine/dosdevices/c:");
  EXPECT_EQ(platform::WindowsNameOfHostFolder(home + "/.wine/drive_c"), "C:\\");
}

struct NameCase {
  const char* host_folder;  ///< below the scratch root
  const char* windows_name;
};

class WindowsNameTest : public DrivesTest, public ::testing::WithParamInterface<NameCase> {};

// Layout: C: -> drive_c, D: -> drive_c/deep (deeper than C:), e: -> other (lower-case
// entry), z: -> the scratch root; "outside" is held by z: only.
TEST_P(WindowsNameTest, DeepestDriveNamesTheFolder) {
  const std::string root = prefix_.root();
  fs::create_directories(prefix_.drive_c() + "/users/me");
  fs::create_directories(prefix_.drive_c() + "/deep/x/y");
  fs::create_directories(root + "/other/sub");
  fs::create_directories(root + "/outside");
  fs::create_directory_symlink(prefix_.drive_c() + "/users", root + "/link-to-users");
  prefix_.MapDrive('D', prefix_.drive_c() + "/deep");
  prefix_.MapDrive('e', root + "/other");
  prefix_.MapDrive('z', root);

  EXPECT_EQ(platform::WindowsNameOfHostFolder(root + GetParam().host_folder),
            GetParam().windows_name);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WindowsNameTest,
    ::testing::Values(NameCase{"/prefix/drive_c", "C:\\"}, NameCase{"/prefix/drive_c/", "C:\\"},
                      NameCase{"/prefix/drive_c/users/me", "C:\\users\\me"},
                      NameCase{"/prefix/drive_c/users/me/../me/.", "C:\\users\\me"},
                      NameCase{"/link-to-users/me", "C:\\users\\me"},
                      NameCase{"/prefix/drive_c/deep", "D:\\"},
                      NameCase{"/prefix/drive_c/deep/x/y", "D:\\x\\y"},
                      NameCase{"/other/sub", "E:\\sub"}, NameCase{"/outside", "Z:\\outside"},
                      NameCase{"", "Z:\\"}, NameCase{"/not-there", ""}));

TEST_F(DrivesTest, FolderOutsideEveryDriveHasNoName) {
  fs::create_directories(prefix_.root() + "/outside");
  prefix_.MapDrive('z', prefix_.drive_c());
  EXPECT_EQ(platform::WindowsNameOfHostFolder(prefix_.root() + "/outside"), "");
}

TEST_F(DrivesTest, UnmappedZFallsBackToTheHostRoot) {
  EXPECT_EQ(platform::WindowsNameOfHostFolder("/"), "Z:\\");
  const std::string outside = prefix_.root() + "/outside";
  fs::create_directories(outside);
  std::string expected = "Z:" + outside;
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(platform::WindowsNameOfHostFolder(outside), expected);
}

// The drive table is cached against the dosdevices folder; a drive mapped later must
// still be seen, also when the folder had not changed for a long time before.
TEST_F(DrivesTest, NewMappingIsSeenAfterCachedLookups) {
  const std::string data = prefix_.root() + "/data";
  fs::create_directories(data);
  const std::string dosdevices = prefix_.prefix() + "/dosdevices";
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dosdevices.c_str(), long_ago, 0), 0);
  TempPrefix::ChangeHostDirectory(data);
  const std::string before = platform::GetCurrentDirectory();
  EXPECT_EQ(before.substr(0, 2), "Z:");
  EXPECT_EQ(platform::GetCurrentDirectory(), before);

  prefix_.MapDrive('g', data);
  EXPECT_EQ(platform::GetCurrentDirectory(), "G:\\");
  prefix_.UnmapDrive('g');
  EXPECT_EQ(platform::GetCurrentDirectory(), before);
}

}  // namespace
