/*
 * Checks both directions of drive naming on a scratch prefix: a letter to its host folder, and a
 * host folder to its Windows name. The first tests only set HOME and WINEPREFIX and look at the
 * prefix a new resolver picks up. Most others share a fixture that owns a scratch prefix and a
 * resolver made from it: a test creates folders, maps letters onto them, and then asks the
 * resolver. Mappings also change between two lookups of one test, and the later answer must follow
 * the change.
 */
#include "platform/names/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/names/resolve.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::ScopedEnvironmentVariable;

namespace fs = std::filesystem;
using testing_support::TempPrefix;

// The prefix is read from the environment when a resolver is made.
TEST(PrefixFolderTest, WinePrefixWinsOverHome) {
  ScopedEnvironmentVariable home("HOME", "/home/someone");
  const struct {
    std::optional<std::string> wineprefix;
    const char* folder;
    bool from_wineprefix;
  } cases[] = {
      {"/opt/prefix", "/opt/prefix", true},
      {"", "/home/someone/.wine", false},
      {std::nullopt, "/home/someone/.wine", false},
  };
  // A variable that is set but empty counts as unset: the second and third cases both fall back to
  // .wine below HOME, with from_wineprefix false.
  for (const auto& c : cases) {
    ScopedEnvironmentVariable prefix("WINEPREFIX", c.wineprefix);
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(platform::PrefixFromEnvironment().folder, c.folder);
    EXPECT_EQ(platform::PrefixFromEnvironment().from_wineprefix, c.from_wineprefix);
    const platform::Resolver resolver;
    EXPECT_EQ(resolver.prefix().folder, c.folder);
  }
}

// Made once: a resolver keeps its prefix when the environment changes afterwards.
TEST(PrefixFolderTest, ReadOnceWhenTheResolverIsMade) {
  ScopedEnvironmentVariable first("WINEPREFIX", "/opt/first");
  const platform::Resolver resolver;
  // Set after the resolver was made, so it comes too late for it.
  ScopedEnvironmentVariable second("WINEPREFIX", "/opt/second");
  EXPECT_EQ(resolver.prefix().folder, "/opt/first");
}

class DrivesTest : public ::testing::Test {
 protected:
  // Gives the path of the drive's entry, not of the folder it points to, with the letter as
  // passed: 'c' gives dosdevices/c: below the prefix.
  std::string DosDevice(char letter) const {
    return prefix_.prefix() + "/dosdevices/" + letter + ":";
  }
  platform::Drives& drives() { return resolver_.drives(); }
  TempPrefix prefix_;
  // Must stay declared after prefix_: members are initialized in declaration order, and this one
  // calls prefix_.
  platform::Resolver resolver_ = prefix_.NewResolver();
};

TEST_F(DrivesTest, DriveHostFolder) {
  const std::string elsewhere = prefix_.root() + "/elsewhere";
  fs::create_directory(elsewhere);
  prefix_.MapDrive('d', elsewhere);
  prefix_.MapDrive('e', prefix_.root() + "/missing");
  TempPrefix::WriteFile(prefix_.root() + "/a-file", "x");
  prefix_.MapDrive('f', prefix_.root() + "/a-file");

  // The answer is the path of the entry itself, so D: gives dosdevices/d: and not the folder
  // "elsewhere". Either case of the letter finds the lower-case entry.
  EXPECT_EQ(drives().HostFolder('c'), DosDevice('c'));
  EXPECT_EQ(drives().HostFolder('C'), DosDevice('c'));
  EXPECT_EQ(drives().HostFolder('D'), DosDevice('d'));
  EXPECT_EQ(drives().HostFolder('e'), std::nullopt) << "target missing: no medium";
  EXPECT_EQ(drives().HostFolder('f'), std::nullopt) << "target is no folder";
  EXPECT_EQ(drives().HostFolder('q'), std::nullopt) << "no entry";
  EXPECT_EQ(drives().HostFolder('1'), std::nullopt);
  EXPECT_EQ(drives().HostFolder(':'), std::nullopt);
}

TEST_F(DrivesTest, ZIsTheHostRootOnlyWhenItHasNoEntry) {
  EXPECT_EQ(drives().HostFolder('z'), "/");
  EXPECT_EQ(drives().HostFolder('Z'), "/");
  // An entry with a missing target still counts as an entry, so the host root must not step in for
  // it.
  prefix_.MapDrive('z', prefix_.root() + "/missing");
  EXPECT_EQ(drives().HostFolder('z'), std::nullopt);
  prefix_.MapDrive('z', prefix_.root());
  EXPECT_EQ(drives().HostFolder('z'), DosDevice('z'));
}

TEST_F(DrivesTest, PrefixFromHomeWhenWinePrefixUnset) {
  const std::string home = prefix_.root() + "/home";
  fs::create_directories(home + "/.wine/dosdevices");
  fs::create_directories(home + "/.wine/drive_c");
  // The link is relative to the folder it lies in, so from .wine/dosdevices it leads to
  // .wine/drive_c.
  fs::create_directory_symlink("../drive_c", home + "/.wine/dosdevices/c:");
  ScopedEnvironmentVariable home_env("HOME", home);
  ScopedEnvironmentVariable prefix_env("WINEPREFIX", std::nullopt);
  // Made only now, as the environment is read on construction.
  platform::Resolver from_home;
  EXPECT_EQ(from_home.drives().HostFolder('c'), home + "/.wine/dosdevices/c:");
  EXPECT_EQ(from_home.drives().WindowsNameOfHostFolder(home + "/.wine/drive_c"), "C:\\");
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
  // Reached through this link, "me" is still named by C:, where the folder really lies, and not by
  // z:, which holds the link.
  fs::create_directory_symlink(prefix_.drive_c() + "/users", root + "/link-to-users");
  prefix_.MapDrive('D', prefix_.drive_c() + "/deep");
  prefix_.MapDrive('e', root + "/other");
  // z: holds the whole scratch root and so competes in every case. For drive_c/deep/x/y the drives
  // C:, D: and z: all fit, and D: wins with D:\x\y.
  prefix_.MapDrive('z', root);

  EXPECT_EQ(drives().WindowsNameOfHostFolder(root + GetParam().host_folder),
            GetParam().windows_name);
}

// The folder is appended to the root as it is, so "" asks for the scratch root itself.
// "/not-there" lies below z: too, but without an existing folder the name is empty.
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
  // z: needs an entry here: without one it stands for the host root and would name the folder
  // after all.
  prefix_.MapDrive('z', prefix_.drive_c());
  EXPECT_EQ(drives().WindowsNameOfHostFolder(prefix_.root() + "/outside"), "");
}

TEST_F(DrivesTest, UnmappedZFallsBackToTheHostRoot) {
  EXPECT_EQ(drives().WindowsNameOfHostFolder("/"), "Z:\\");
  const std::string outside = prefix_.root() + "/outside";
  fs::create_directories(outside);
  std::string expected = "Z:" + outside;
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(drives().WindowsNameOfHostFolder(outside), expected);
}

// The drive table is cached against the dosdevices folder; a drive mapped later must
// still be seen, also when the folder had not changed for a long time before.
TEST_F(DrivesTest, NewMappingIsSeenAfterCachedLookups) {
  const std::string data = prefix_.root() + "/data";
  fs::create_directories(data);
  const std::string dosdevices = prefix_.prefix() + "/dosdevices";
  // Access time first, then modification time. They are set before the first lookup, so that the
  // table is cached against an old folder time.
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dosdevices.c_str(), long_ago, 0), 0);
  TempPrefix::ChangeHostDirectory(data);
  resolver_.AdoptHostCurrentDirectory();
  const std::string before = resolver_.GetCurrentDirectory();
  EXPECT_EQ(before.substr(0, 2), "Z:");
  EXPECT_EQ(resolver_.GetCurrentDirectory(), before);

  prefix_.MapDrive('g', data);
  // The process has not moved; the name is worked out anew from the drives, and g: lies deeper
  // than the host root.
  EXPECT_EQ(resolver_.GetCurrentDirectory(), "G:\\");
  prefix_.UnmapDrive('g');
  EXPECT_EQ(resolver_.GetCurrentDirectory(), before);
}

}  // namespace
