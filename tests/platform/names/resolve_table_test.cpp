// Windows names in, full names and host files out, each table against a resolver of its
// own prefix.

#include "platform/names/resolve.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_prefix.h"
#include "support/test_locales.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

// Feeds Windows names, mostly from tables, to a Resolver and compares the full name, host path or
// refusal with the exact expected value. A temporary prefix is laid out first with folders, files
// and drive links, then the host's current directory is moved, and only then are names asked. That
// directory belongs to the whole process, so a test that uses relative names sets its own. The
// parameterized tests ask twice, so that a remembered answer is held to the same expectation as a
// fresh one.
struct FullPathCase {
  const char* path;
  // nullopt stands for a name that has no full name at all: here the empty name, server shares and
  // the `\\?\` form.
  std::optional<std::string> full;
};

// GoogleTest prints the parameter with this when a case fails, so the report shows the name
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const FullPathCase& c) { return out << c.path; }

// The current directory is C:\pkg\sub; D: is mapped, Q: is not.
class FullPathNameTest : public ::testing::TestWithParam<FullPathCase> {
 protected:
  // Runs after the members are built, so resolver_ already exists when the directory and D: are
  // set: it has to pick up both later, at the first question.
  void SetUp() override {
    TempPrefix::ChangeHostDirectory(prefix_.MakeFolderOnC("pkg/sub"));
    prefix_.MapDrive('d', prefix_.root());
  }
  TempPrefix prefix_;
  // Declared after prefix_ because it is made from it; members are destroyed in reverse order, so
  // the resolver also goes first.
  platform::Resolver resolver_ = prefix_.NewResolver();
};

TEST_P(FullPathNameTest, MakesTheSystemsFullName) {
  EXPECT_EQ(resolver_.FullPathName(GetParam().path), GetParam().full);
  // Again, from what the first call worked out.
  EXPECT_EQ(resolver_.FullPathName(GetParam().path), GetParam().full);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FullPathNameTest,
    ::testing::Values(
        FullPathCase{"C:\\a\\.\\b\\..\\c", "C:\\a\\c"}, FullPathCase{"C:/a//b", "C:\\a\\b"},
        FullPathCase{"D:\\\\collectn.ini", "D:\\collectn.ini"},
        FullPathCase{"sub2\\x.txt", "C:\\pkg\\sub\\sub2\\x.txt"},
        FullPathCase{"x.txt", "C:\\pkg\\sub\\x.txt"}, FullPathCase{".", "C:\\pkg\\sub"},
        FullPathCase{".\\", "C:\\pkg\\sub\\"}, FullPathCase{"..\\x", "C:\\pkg\\x"},
        FullPathCase{"..\\..\\..\\..\\x", "C:\\x"}, FullPathCase{"C:\\..\\..\\a", "C:\\a"},
        FullPathCase{"C:\\a\\..", "C:\\"}, FullPathCase{"C:\\a\\", "C:\\a\\"},
        FullPathCase{"C:\\a\\.\\", "C:\\a\\"}, FullPathCase{"C:\\a\\.", "C:\\a"},
        FullPathCase{"C:\\", "C:\\"}, FullPathCase{"C:/", "C:\\"}, FullPathCase{"c:\\A", "c:\\A"},
        FullPathCase{"\\x", "C:\\x"}, FullPathCase{"/x", "C:\\x"},
        FullPathCase{"C:x", "C:\\pkg\\sub\\x"}, FullPathCase{"c:..", "c:\\pkg"},
        FullPathCase{"C:", "C:\\pkg\\sub"}, FullPathCase{"D:x", "D:\\x"},
        FullPathCase{"q:", "q:\\"}, FullPathCase{"Q:\\unmapped", "Q:\\unmapped"},
        FullPathCase{"a.jpg ", "C:\\pkg\\sub\\a.jpg"}, FullPathCase{"C:\\a.jpg. . ", "C:\\a.jpg"},
        FullPathCase{"C:\\ a", "C:\\ a"}, FullPathCase{"C:\\a \\b", "C:\\a \\b"},
        FullPathCase{"C:\\a\\ ", "C:\\a\\"}, FullPathCase{"C:\\a<b", "C:\\a<b"},
        FullPathCase{"", std::nullopt}, FullPathCase{"\\\\server\\share\\x", std::nullopt},
        FullPathCase{"//server/share", std::nullopt}, FullPathCase{"\\\\?\\C:\\x", std::nullopt}));

TEST(FullPathNameNoCurrentDirectoryTest, RelativeNamesNeedOne) {
  TempPrefix prefix;
  const std::string outside = prefix.root() + "/outside";
  fs::create_directories(outside);
  prefix.MapDrive('z', prefix.drive_c());  // nothing holds `outside` now
  TempPrefix::ChangeHostDirectory(outside);
  platform::Resolver resolver = prefix.NewResolver();
  // Even `\x.txt` needs a current directory, because that is where its drive comes from. `C:x.txt`
  // names its drive and falls back to the root of C:.
  EXPECT_EQ(resolver.FullPathName("x.txt"), std::nullopt);
  EXPECT_EQ(resolver.FullPathName("\\x.txt"), std::nullopt);
  EXPECT_EQ(resolver.FullPathName("C:x.txt"), "C:\\x.txt");
  EXPECT_EQ(resolver.FullPathName("C:\\x.txt"), "C:\\x.txt");
  EXPECT_EQ(resolver.Resolve("x.txt"), std::nullopt);
}

// A host folder may end in a dot, which no Windows name does: as the current directory
// it is kept whole.
TEST(FullPathNameCurrentDirectoryTest, HostFolderEndingInADotStaysWhole) {
  TempPrefix prefix;
  const std::string folder = prefix.MakeFolderOnC("pkg.");
  TempPrefix::WriteFile(folder + "/x.txt", "x");
  TempPrefix::ChangeHostDirectory(folder);
  platform::Resolver resolver = prefix.NewResolver();
  // Trimming the joined name component by component would give C:\pkg\x.txt, a folder that is not
  // on disk.
  EXPECT_EQ(resolver.FullPathName("x.txt"), "C:\\pkg.\\x.txt");
  auto host = resolver.ResolveHostFile("X.TXT");
  ASSERT_TRUE(host.has_value());
  EXPECT_TRUE(host->exists);
}

TEST(HasForbiddenCharacterTest, WindowsForbiddenCharacters) {
  // Control codes are forbidden up to 0x1f; the space just above them, and 0x7f, are in the
  // allowed list below.
  for (const char* name :
       {"a<b", "a>b", "a:b", "a\"b", "a|b", "a?b", "a*b", "*", "a\tb", "\x01", "a\x1f", "a\nb"}) {
    EXPECT_TRUE(platform::HasForbiddenCharacter(name)) << name;
  }
  // The length is given because a plain C string would end at the NUL and leave just "a", which is
  // allowed.
  EXPECT_TRUE(platform::HasForbiddenCharacter(std::string_view("a\0b", 3)));
  for (const char* name :
       {"a b", "a.b", "", " ", "a+b,c;d=e[f]{g}~!@#$%^&()'", "\xc3\xbc", "\x7f"}) {
    EXPECT_FALSE(platform::HasForbiddenCharacter(name)) << name;
  }
}

// 0x95 0x5C (a kanji) ends in the code of '\', and 0x95 0x7C in that of '|': whole
// characters, neither a separator nor forbidden. On disk the name is UTF-8.
TEST(ShiftJisPathTest, TrailBytesAreNotSeparators) {
  GLIMMORA_USE_LOCALE(locale, testing_support::TestLocale::kShiftJis);
  TempPrefix prefix;
  platform::Resolver resolver = prefix.NewResolver({932, true});
  EXPECT_FALSE(platform::HasForbiddenCharacter("\x95\x7C"));
  // After stepping over the two-byte character the scan must still see the real '|' behind it.
  EXPECT_TRUE(platform::HasForbiddenCharacter("\x95\x5C|"));
  EXPECT_EQ(resolver.FullPathName("C:\\\x95\x5C\\..\\x"), "C:\\x");
  EXPECT_EQ(resolver.FullPathName("C:\\a\\\x95\x5C"), "C:\\a\\\x95\x5C");

  const std::string folder = prefix.MakeFolderOnC("\xE8\xA1\xA8");  // 表
  TempPrefix::WriteFile(folder + "/f.txt", "x");
  // Split at the byte 0x5C, this would ask for a folder named by 0x95 alone. Taken whole, the
  // character is turned into UTF-8 to find the folder, and F.TXT then matches f.txt without regard
  // to case.
  auto host = resolver.ResolveHostFile("C:\\\x95\x5C\\F.TXT");
  ASSERT_TRUE(host.has_value());
  EXPECT_TRUE(host->exists);
  EXPECT_EQ(host->path, prefix.prefix() + "/dosdevices/c:/\xE8\xA1\xA8/f.txt");
}

// One name and the host file it should find. A missing last component still gives a path, with
// exists false, so that it can be created; nullopt means there is no such place.
struct ResolveCase {
  const char* windows_path;
  /// below the host folder of C:, or nullopt when the name names nothing
  std::optional<std::string> host_path;
  // Not looked at when host_path is nullopt.
  bool exists;
};

std::ostream& operator<<(std::ostream& out, const ResolveCase& c) { return out << c.windows_path; }

// C: holds pkg\Sub\File.TXT, pkg\a.jpg and pkg\link (a link to Sub); the current
// directory is C:\pkg.
class ResolveHostFileTest : public ::testing::TestWithParam<ResolveCase> {
 protected:
  void SetUp() override {
    const std::string sub = prefix_.MakeFolderOnC("pkg/Sub");
    TempPrefix::WriteFile(sub + "/File.TXT", "x");
    TempPrefix::WriteFile(prefix_.drive_c() + "/pkg/a.jpg", "x");
    // The target is relative to the folder that holds the link, so it leads to pkg/Sub.
    fs::create_directory_symlink("Sub", prefix_.drive_c() + "/pkg/link");
    // E: has an entry but its folder does not exist, unlike Q:, which has no entry; names on both
    // find nothing.
    prefix_.MapDrive('e', prefix_.root() + "/missing");
    TempPrefix::ChangeHostDirectory(prefix_.drive_c() + "/pkg");
  }
  TempPrefix prefix_;
  platform::Resolver resolver_ = prefix_.NewResolver();
};

TEST_P(ResolveHostFileTest, FindsTheHostFile) {
  const ResolveCase& c = GetParam();
  // The second round answers from what the first remembered.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto host = resolver_.ResolveHostFile(c.windows_path);
    if (!c.host_path) {
      // The streamed part is evaluated only when the check fails, which is when host holds a
      // value, so the dereference is sound.
      EXPECT_FALSE(host.has_value()) << host->path;
      continue;
    }
    ASSERT_TRUE(host.has_value());
    // Host paths run through the prefix's dosdevices entry for the drive; an empty suffix is the
    // root of C: itself.
    EXPECT_EQ(host->path, prefix_.prefix() + "/dosdevices/c:" + *c.host_path);
    EXPECT_EQ(host->exists, c.exists);
  }
}

// Existing components take the spelling on disk, new ones keep the caller's: `c:\PKG\sub\file.txt`
// finds /pkg/Sub/File.TXT, but New.Txt stays as written. A link keeps its own name in the path. A
// trailing separator asks for a folder, so `a.jpg\` is refused while `NewDir\` is merely missing.
// `a|b\..\a.jpg` works because `..` removes the bad component before characters are checked.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveHostFileTest,
    ::testing::Values(ResolveCase{"C:\\pkg\\Sub\\File.TXT", "/pkg/Sub/File.TXT", true},
                      ResolveCase{"c:\\PKG\\sub\\file.txt", "/pkg/Sub/File.TXT", true},
                      ResolveCase{"C:/pkg//SUB/FILE.txt", "/pkg/Sub/File.TXT", true},
                      ResolveCase{"sub\\file.txt", "/pkg/Sub/File.TXT", true},
                      ResolveCase{"LINK\\file.txt", "/pkg/link/File.TXT", true},
                      ResolveCase{"C:\\pkg\\sub\\", "/pkg/Sub", true},
                      ResolveCase{"C:\\pkg\\sub", "/pkg/Sub", true}, ResolveCase{"C:\\", "", true},
                      ResolveCase{"a.jpg ", "/pkg/a.jpg", true},
                      ResolveCase{"A.JPG...", "/pkg/a.jpg", true},
                      ResolveCase{"..\\pkg\\.\\a.jpg", "/pkg/a.jpg", true},
                      ResolveCase{"C:\\pkg\\New.Txt", "/pkg/New.Txt", false},
                      ResolveCase{"C:\\pkg\\NewDir\\", "/pkg/NewDir", false},
                      ResolveCase{"C:\\pkg\\missing\\x", std::nullopt, false},
                      ResolveCase{"C:\\pkg\\a.jpg\\x", std::nullopt, false},
                      ResolveCase{"C:\\pkg\\a.jpg\\", std::nullopt, false},
                      ResolveCase{"C:\\pkg\\a?.jpg", std::nullopt, false},
                      ResolveCase{"C:\\pkg\\*.jpg", std::nullopt, false},
                      ResolveCase{"C:\\pkg\\a|b\\..\\a.jpg", "/pkg/a.jpg", true},
                      ResolveCase{"C:\\pk\"g\\a.jpg", std::nullopt, false},
                      ResolveCase{"C:\\pkg\\a:b", std::nullopt, false},
                      ResolveCase{"E:\\x", std::nullopt, false},
                      ResolveCase{"Q:\\x", std::nullopt, false},
                      ResolveCase{"\\\\server\\share\\x", std::nullopt, false}));

// The table of Resolve's comment: C: holds Viewer\Sunsets\A.jpg, the current directory
// is C:\Viewer.
TEST(ResolveExamplesTest, AsTheCommentSays) {
  TempPrefix prefix;
  TempPrefix::WriteFile(prefix.MakeFolderOnC("Viewer/Sunsets") + "/A.jpg", "a");
  TempPrefix::ChangeHostDirectory(prefix.drive_c() + "/Viewer");
  platform::Resolver resolver = prefix.NewResolver();
  const std::string c = prefix.prefix() + "/dosdevices/c:";
  // full_name keeps the caller's case, whereas folder and name follow the disk. For
  // `..\viewer\sunsets\` the full name keeps its last separator, yet the entry is still split into
  // /Viewer and Sunsets. The root of C: has no parent to split from, so its name is empty.
  const struct {
    const char* path;
    const char* full_name;  ///< nullptr: names nothing
    std::string folder;
    const char* name;
    bool exists;
  } rows[] = {
      {"C:\\Viewer\\Sunsets\\A.jpg", "C:\\Viewer\\Sunsets\\A.jpg", c + "/Viewer/Sunsets", "A.jpg",
       true},
      {"c:/viewer//SUNSETS/a.JPG", "c:\\viewer\\SUNSETS\\a.JPG", c + "/Viewer/Sunsets", "A.jpg",
       true},
      {"sunsets\\b.jpg", "C:\\Viewer\\sunsets\\b.jpg", c + "/Viewer/Sunsets", "b.jpg", false},
      {"a.jpg. .", "C:\\Viewer\\a.jpg", c + "/Viewer", "a.jpg", false},
      {"..\\viewer\\sunsets\\", "C:\\viewer\\sunsets\\", c + "/Viewer", "Sunsets", true},
      {"C:\\", "C:\\", c, "", true},
      {"C:\\Viewer\\Nowhere\\a.jpg", nullptr, "", "", false},
      {"C:\\Viewer\\a?.jpg", nullptr, "", "", false},
      {"Q:\\a", nullptr, "", "", false},
      {"\\\\server\\share\\a.jpg", nullptr, "", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const auto resolved = resolver.Resolve(row.path);
    // Leaves before the comparisons below, which would otherwise read a null full_name as text.
    if (row.full_name == nullptr) {
      EXPECT_EQ(resolved, std::nullopt);
      continue;
    }
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->full_name, row.full_name);
    EXPECT_EQ(resolved->folder, row.folder);
    EXPECT_EQ(resolved->name, row.name);
    EXPECT_EQ(resolved->exists, row.exists);
  }
}

// Two prefixes side by side, each with its own resolver: the same Windows name finds
// each prefix's own file, whichever was asked last, and the current directory is named
// through each prefix's own drives (the second has no z: entry: Z: is the host root).
TEST(ResolverPerPrefixTest, TwoPrefixesSideBySide) {
  TempPrefix first;
  testing_support::Prefix second;
  TempPrefix::WriteFile(first.MakeFolderOnC("Album") + "/One.jpg", "1");
  TempPrefix::WriteFile(second.MakeFolderOnC("ALBUM") + "/Two.jpg", "22");
  platform::Resolver in_first = first.NewResolver();
  platform::Resolver in_second = second.NewResolver();
  // The resolvers are asked in turn, so anything remembered under the Windows name alone would
  // show up as the other prefix's file by the second round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto one = in_first.Resolve("C:\\album\\one.jpg");
    ASSERT_TRUE(one && one->exists);
    EXPECT_EQ(one->HostPath(), first.prefix() + "/dosdevices/c:/Album/One.jpg");
    const auto two = in_second.Resolve("C:\\album\\two.jpg");
    ASSERT_TRUE(two && two->exists);
    EXPECT_EQ(two->HostPath(), second.prefix() + "/dosdevices/c:/ALBUM/Two.jpg");
    // The album folder exists in both prefixes, so the other's file comes back as a value with
    // exists false, not as nullopt.
    EXPECT_FALSE(in_first.Resolve("C:\\album\\two.jpg")->exists);
    EXPECT_FALSE(in_second.Resolve("C:\\album\\one.jpg")->exists);
  }
  TempPrefix::ChangeHostDirectory(first.drive_c() + "/Album");
  in_first.AdoptHostCurrentDirectory();
  EXPECT_EQ(in_first.GetCurrentDirectory(), "C:\\Album");
  // The host path already starts with '/', which becomes the root separator after the drive:
  // /t/Album turns into Z:\t\Album.
  std::string through_z = "Z:" + first.drive_c() + "/Album";
  for (char& ch : through_z) ch = ch == '/' ? '\\' : ch;
  // The second prefix's C: does not hold the first one's folder, which leaves Z: to name it.
  EXPECT_EQ(in_second.GetCurrentDirectory(), through_z);
}

}  // namespace
