// The lexical rules of Windows names: no disk, no current directory of the process.

#include "platform/names/path_names.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_locales.h"

namespace {

using platform::InsideRule;
using platform::PathKind;

// The drive is the letter as written, or 0 for a path that has none.
struct KindCase {
  const char* path;
  PathKind kind;
  char drive;
};

TEST(ClassifyPathTest, EveryKindOfPath) {
  const KindCase cases[] = {
      {"", PathKind::kEmpty, 0},
      {"C:\\a", PathKind::kDriveAbsolute, 'C'},
      {"c:/a", PathKind::kDriveAbsolute, 'c'},
      {"C:\\", PathKind::kDriveAbsolute, 'C'},
      {"C:a", PathKind::kDriveRelative, 'C'},
      {"C:", PathKind::kDriveRelative, 'C'},
      {"z:..", PathKind::kDriveRelative, 'z'},
      {"\\a", PathKind::kRooted, 0},
      {"/a", PathKind::kRooted, 0},
      {"\\", PathKind::kRooted, 0},
      {"a\\b", PathKind::kRelative, 0},
      {".\\a", PathKind::kRelative, 0},
      {"..", PathKind::kRelative, 0},
      // A colon that does not follow a letter at the very start is no drive.
      {"1:\\a", PathKind::kRelative, 0},
      {"a:b", PathKind::kDriveRelative, 'a'},
      {"ab:c", PathKind::kRelative, 0},
      {"\xC3\xA9:\\a", PathKind::kRelative, 0},
      {"\\\\server\\share", PathKind::kNetwork, 0},
      {"//server/share", PathKind::kNetwork, 0},
      {"\\/x", PathKind::kNetwork, 0},
      {"\\\\?\\C:\\a", PathKind::kNetwork, 0},
      {"\\\\.\\pipe\\x", PathKind::kNetwork, 0},
  };
  // Both functions run over one table, which ties them together: a letter comes back exactly for
  // the two drive kinds, and 0 for the others. Two leading separators, in any mix of slashes, make
  // a network name before the rule for one separator can apply.
  for (const KindCase& c : cases) {
    EXPECT_EQ(platform::ClassifyPath(c.path), c.kind) << c.path;
    EXPECT_EQ(platform::DriveLetterOf(c.path), c.drive) << c.path;
  }
}

// An empty current directory means that there is none; a full name of nullopt means that the path
// is refused.
struct FullCase {
  const char* path;
  const char* current;
  std::optional<std::string> full;
};

TEST(MakeFullPathTest, AgainstTheCurrentDirectoryGiven) {
  // A missing drive or folder is taken from the current directory, but only where it fits. "D:x"
  // against C:\pkg starts at the root of D:, as the folder belongs to another drive, and "C:x"
  // with no current directory starts at C:\. A ".." stops at the root: "..\..\x" against C:\pkg
  // drops "pkg", has nothing more to drop and gives C:\x.
  const FullCase cases[] = {
      {"C:\\a\\.\\b\\..\\c", "", "C:\\a\\c"},
      {"C:/a//b", "", "C:\\a\\b"},
      {"sub\\x.txt", "C:\\pkg", "C:\\pkg\\sub\\x.txt"},
      {"..\\..\\x", "C:\\pkg", "C:\\x"},
      {".\\a.jpg", "C:\\pkg", "C:\\pkg\\a.jpg"},
      {"\\x", "D:\\pkg", "D:\\x"},
      {"C:x", "C:\\pkg", "C:\\pkg\\x"},
      {"c:x", "C:\\pkg", "c:\\pkg\\x"},  // the letter as written
      {"D:x", "C:\\pkg", "D:\\x"},
      {"D:", "C:\\pkg", "D:\\"},
      {"a.jpg. .", "C:\\pkg", "C:\\pkg\\a.jpg"},
      {" a", "C:\\", "C:\\ a"},  // leading spaces stay
      {"C:\\a\\", "", "C:\\a\\"},
      {"C:\\a\\..\\", "", "C:\\"},
      {"x", "C:\\pkg.", "C:\\pkg.\\x"},  // the current directory is taken whole
      {"x.txt", "", std::nullopt},
      {"\\x", "", std::nullopt},
      {"C:x", "", "C:\\x"},
      {"", "C:\\pkg", std::nullopt},
      {"\\\\srv\\share\\x", "C:\\pkg", std::nullopt},
      {"x", "pkg", std::nullopt},  // no full name to start from
  };
  for (const FullCase& c : cases) {
    auto full = platform::MakeFullPath(c.path, c.current);
    EXPECT_EQ(full ? std::optional<std::string>(platform::FormatFullPath(*full)) : std::nullopt,
              c.full)
        << c.path << " against " << c.current;
  }
}

TEST(MakeFullPathTest, DoubleByteTrailBytesAreNoSeparators) {
  // Has to come before the calls, since the locale decides whether a 0x5C byte is a separator or
  // the second half of a character.
  GLIMMORA_USE_LOCALE(locale, testing_support::TestLocale::kShiftJis);
  // <95 5C> is one character; the 0x5C in it splits nothing.
  auto full = platform::MakeFullPath("\x95\x5C\\x", "C:\\pkg");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->components, (std::vector<std::string>{"pkg", "\x95\x5C", "x"}));
  // The last byte is 0x5C in both names, but only in the second is it a character of its own.
  EXPECT_FALSE(platform::EndsWithSeparator("C:\\\x95\x5C"));
  EXPECT_TRUE(platform::EndsWithSeparator("C:\\\x95\x5C\\"));
  EXPECT_FALSE(platform::HasDirectoryPart("\x95\x5C.ini"));
}

// A name split before its last name, and its folder part made full: together they
// give what MakeFullPath gives for the whole name, or nothing is split.
TEST(SplitLastNameTest, FolderPartAndNameAgreeWithTheWholeName) {
  // In rows whose folder is nullopt the last two fields are not looked at, as the loop goes on to
  // the next row before it compares them.
  const struct {
    const char* path;
    const char* current;
    std::optional<std::string> folder;  ///< nullopt: not split
    const char* name;
    std::optional<std::string> folder_full;  ///< MakeFullFolder of the folder part
  } cases[] = {
      {"C:\\Viewer\\a.jpg", "", "C:\\Viewer\\", "a.jpg", "C:\\Viewer"},
      {"C:\\a\\..\\b\\x.jpg", "", "C:\\a\\..\\b\\", "x.jpg", "C:\\b"},
      {"C:/a.jpg", "", "C:/", "a.jpg", "C:\\"},
      {"C:\\a. \\x", "", "C:\\a. \\", "x", "C:\\a. "},  // only the last name is trimmed
      {"C:\\..\\x", "", "C:\\..\\", "x", "C:\\"},
      {"sub\\x.jpg", "C:\\pkg", "sub\\", "x.jpg", "C:\\pkg\\sub"},
      {"..\\x", "C:\\pkg", "..\\", "x", "C:\\"},
      {"a.jpg", "C:\\pkg", "", "a.jpg", "C:\\pkg"},
      {" a", "C:\\pkg", "", " a", "C:\\pkg"},
      {"a.jpg", "", "", "a.jpg", std::nullopt},
      {"C:x.jpg", "C:\\pkg", "C:", "x.jpg", "C:\\pkg"},
      {"D:x.jpg", "C:\\pkg", "D:", "x.jpg", "D:\\"},
      {"a:b", "C:\\pkg", "a:", "b", "a:\\"},  // a drive, not a name with a colon
      {"\\x.jpg", "D:\\pkg", "\\", "x.jpg", "D:\\"},
      {"1:\\a", "C:\\pkg", "1:\\", "a", "C:\\pkg\\1:"},
      {"\\\\srv\\x", "C:\\pkg", "\\\\srv\\", "x", std::nullopt},
      {"C:\\a\\b.", "", std::nullopt, "", std::nullopt},
      {"C:\\a\\b ", "", std::nullopt, "", std::nullopt},
      {"C:\\a\\..", "", std::nullopt, "", std::nullopt},
      {"C:\\a\\.", "", std::nullopt, "", std::nullopt},
      {"C:\\a\\", "", std::nullopt, "", std::nullopt},
      {"C:\\", "", std::nullopt, "", std::nullopt},
      {"C:", "", std::nullopt, "", std::nullopt},
      {"..", "C:\\pkg", std::nullopt, "", std::nullopt},
      {"", "C:\\pkg", std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " against " + c.current);
    const auto split = platform::SplitLastName(c.path);
    ASSERT_EQ(split.has_value(), c.folder.has_value());
    const auto whole = platform::MakeFullPath(c.path, c.current);
    // Names ending in a dot, a blank or a separator are not split, because the full name would not
    // end in the same bytes: "C:\a\b." becomes C:\a\b, so joining "b." to the folder would give
    // another name.
    if (!split) continue;
    EXPECT_EQ(split->folder, *c.folder);
    EXPECT_EQ(split->name, c.name);
    // An empty folder part stands for the current directory itself, so "a.jpg" against C:\pkg
    // gives C:\pkg. MakeFullPath, in contrast, refuses an empty path.
    auto folder = platform::MakeFullFolder(split->folder, platform::ParseFullPath(c.current));
    EXPECT_EQ(folder ? std::optional<std::string>(platform::FormatFullPath(*folder)) : std::nullopt,
              c.folder_full);
    // Splitting must not turn a refused name into an accepted one, or the reverse: a network name
    // fails both ways.
    ASSERT_EQ(folder.has_value(), whole.has_value());
    if (!folder) continue;
    // The folder part "C:\Viewer\" ends in a separator, but the flag must be off. Left on, it
    // would pass to the file name added next, and the comparison with the whole name would fail.
    EXPECT_FALSE(folder->trailing_separator);
    // The name goes in byte for byte. For "C:\a\..\b\x.jpg" the folder has the one component "b",
    // and with "x.jpg" added it equals the full name C:\b\x.jpg.
    folder->components.emplace_back(split->name);
    EXPECT_EQ(*folder, *whole);
  }
}

TEST(SplitLastNameTest, DoubleByteTrailBytesAreNoSeparators) {
  GLIMMORA_USE_LOCALE(locale, testing_support::TestLocale::kShiftJis);
  // "C:\a\" takes five bytes, so the name starts at offset 5. If the trail byte at offset 6
  // counted as a separator, the answer would be 7.
  EXPECT_EQ(platform::LastNameStart("C:\\a\\\x95\x5C"), 5u);
  EXPECT_EQ(platform::LastNameStart("\x95\x5C"), 0u);
  const auto split = platform::SplitLastName("C:\\\x95\x5C\\\x95\x5C");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->folder, "C:\\\x95\x5C\\");
  EXPECT_EQ(split->name, "\x95\x5C");
}

TEST(PathPartsTest, SplitAndDirectoryParts) {
  EXPECT_EQ(platform::SplitComponents("a\\b/c"), (std::vector<std::string_view>{"a", "b", "c"}));
  // Empty pieces are kept, so there is one piece more than there are separators: three separators
  // here, four pieces.
  EXPECT_EQ(platform::SplitComponents("a\\\\b\\"),
            (std::vector<std::string_view>{"a", "", "b", ""}));
  // Empty text is one empty piece, not an empty list.
  EXPECT_EQ(platform::SplitComponents(""), (std::vector<std::string_view>{""}));
  // A drive counts as a directory part even without a separator, as in "C:glimmora.ini"; only a
  // bare file name or empty text has none.
  const struct {
    const char* path;
    bool has;
  } cases[] = {{"glimmora.ini", false},
               {"", false},
               {"C:glimmora.ini", true},
               {"C:\\a.ini", true},
               {".\\a.ini", true},
               {"\\a.ini", true},
               {"/a", true},
               {"a/", true},
               {"\\\\srv\\a", true}};
  for (const auto& c : cases) EXPECT_EQ(platform::HasDirectoryPart(c.path), c.has) << c.path;
}

// The letter comes back as written, and 0 stands for anything that is not just a root. One
// character too many is enough to refuse: a folder name, or a second separator.
TEST(VolumeRootDriveTest, OnlyALetterAColonAndOneSeparator) {
  const struct {
    const char* root;
    char drive;
  } cases[] = {{"C:\\", 'C'}, {"c:", 'c'}, {"C:", 'C'}, {"c:/", 'c'},  {"C:\\windows", 0}, {"", 0},
               {"1:", 0},     {"\\", 0},   {"C:x", 0},  {"C:\\\\", 0}, {"\\\\a\\", 0}};
  for (const auto& c : cases) EXPECT_EQ(platform::VolumeRootDrive(c.root), c.drive) << c.root;
}

// Each refusal is a rule of its own; the accepted lone "." is the one deliberate
// loosening.
TEST(CheckStaysInsideTest, NamedRules) {
  // The order of the rules shows in "a:b": one letter and a colon is a drive, so it fails as not
  // relative before the colon rule is reached, while "ab:c" and "1:\x" fail for the colon. A
  // component that starts with a dot and holds only dots and blanks is refused unless it is
  // exactly ".". That includes "...", which as a folder loses one dot and becomes "..". "a\..\b"
  // is refused too, although it would end up inside.
  const struct {
    const char* path;
    InsideRule rule;
  } cases[] = {
      {"sunsets\\a.jpg", InsideRule::kStaysInside},
      {"a b\\c.jpg", InsideRule::kStaysInside},
      {".\\a.jpg", InsideRule::kStaysInside},
      {"a\\.\\b", InsideRule::kStaysInside},
      {"a\\\\b", InsideRule::kStaysInside},
      {"", InsideRule::kStaysInside},
      {" .\\a", InsideRule::kStaysInside},  // a leading blank: a name, not a dot component
      {"C:x", InsideRule::kNotRelative},
      {"C:\\x", InsideRule::kNotRelative},
      {"\\abs", InsideRule::kNotRelative},
      {"/etc", InsideRule::kNotRelative},
      {"\\\\srv\\x", InsideRule::kNotRelative},
      {"a:b", InsideRule::kNotRelative},
      {"ab:c", InsideRule::kColon},
      {"a.jpg:stream", InsideRule::kColon},
      {"1:\\x", InsideRule::kColon},
      {"..\\x", InsideRule::kDotsAndBlanks},
      {"a\\..\\b", InsideRule::kDotsAndBlanks},
      {"a\\...\\b", InsideRule::kDotsAndBlanks},
      {"a\\. \\b", InsideRule::kDotsAndBlanks},
      {"a\\.. ", InsideRule::kDotsAndBlanks},
      {"..", InsideRule::kDotsAndBlanks},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CheckStaysInside(c.path), c.rule) << c.path;
}

TEST(NamesTheFolderItselfTest, OnlyDotsAndSeparators) {
  // The test is on the spelling, not on where the path leads.
  for (const char* path : {"", ".", ".\\", ".\\.", "./"}) {
    EXPECT_TRUE(platform::NamesTheFolderItself(path)) << path;
  }
  // "a\." leads to a folder below, and ".." to the one above.
  for (const char* path : {"a", ".\\a", "a\\.", ".."}) {
    EXPECT_FALSE(platform::NamesTheFolderItself(path)) << path;
  }
}

TEST(ParseFullPathTest, TakesAFullNameWhole) {
  auto pkg = platform::ParseFullPath("C:\\pkg\\sub");
  ASSERT_TRUE(pkg);
  EXPECT_EQ(*pkg, (platform::FullPath{'C', {"pkg", "sub"}, false}));
  auto root = platform::ParseFullPath("D:\\");
  ASSERT_TRUE(root);
  // A bare root has no components, and its separator is not recorded as a trailing one, so it
  // compares equal to a root built by hand.
  EXPECT_EQ(*root, (platform::FullPath{'D', {}, false}));
  // Nothing is filled in here: a name that would need a current directory is refused, and so is a
  // network name.
  EXPECT_EQ(platform::ParseFullPath("pkg"), std::nullopt);
  EXPECT_EQ(platform::ParseFullPath("C:pkg"), std::nullopt);
  EXPECT_EQ(platform::ParseFullPath("\\\\x\\y"), std::nullopt);
}

}  // namespace

namespace {

// Measured with GetFullPathNameA under Wine 8 (tests/wine_probes/tables): the folder
// component before "\pics.aur" as the full name spells it.
TEST(DropFolderTrailingDotTest, OneDotAsWineDropsIt) {
  // At most one dot goes, and only if it is the very last character. "Sunsets. ." loses its final
  // dot and keeps the blank and the dot before it. "." and ".." stay whole because they have a
  // meaning of their own, yet "..." is shortened to "..".
  const std::pair<const char*, const char*> cases[] = {
      {"Sunsets.", "Sunsets"},
      {"Sunsets..", "Sunsets."},
      {"Sunsets...", "Sunsets.."},
      {"Sunsets .", "Sunsets "},
      {"Sunsets. .", "Sunsets. "},
      {"Sunsets ", "Sunsets "},
      {" Sunsets", " Sunsets"},
      {"a. .", "a. "},
      {"...", ".."},
      {". ", ". "},
      {".. ", ".. "},
      {" .", " "},
      {" ..", " ."},
      {"a.b.", "a.b"},
      {".a.", ".a"},
      {".", "."},
      {"..", ".."},
      {"a. b", "a. b"},
  };
  for (const auto& [component, expected] : cases) {
    // The quotes in the message make a trailing blank visible.
    EXPECT_EQ(platform::DropFolderTrailingDot(component), expected) << '"' << component << '"';
  }
}

// Measured with GetFullPathNameA and CreateFileA under Wine 8: \\.\<device> and the
// device opened, or a file created.
TEST(IsDosDeviceNameTest, DevicesAsWineOpensThem) {
  // What counts is the part before the first dot or colon, without its trailing blanks and in any
  // case: "com1 . .jpg" is cut to "com1 " and then to "com1". Whatever follows, even a picture's
  // extension, does not make it a file.
  const char* const devices[] = {
      "CON",     "con",       "Con",       "PRN",         "AUX",     "NUL",         "COM1",
      "COM9",    "LPT1",      "LPT9",      "CONIN$",      "CONOUT$", "conin$.txt",  "conout$.x",
      "aux.jpg", "con.txt",   "nul.jpg",   "com1.jpg",    "prn.aur", "lpt1.x.jpg",  "con .txt",
      "con.",    "con ",      "con. .",    "con:",        "nul:x",   "NUL.TXT.JPG", "con.x.y",
      "com1 ",   "com1..jpg", "com1 .jpg", "com1 . .jpg", "CON."};
  for (const char* name : devices) EXPECT_TRUE(platform::IsDosDeviceName(name)) << name;
  // Near misses: the number must be one digit from 1 to 9, so COM0 and COM10 are files, as is COM
  // followed by a byte beyond ASCII. A blank in front belongs to the name, unlike one behind it.
  const char* const files[] = {"COM0", "COM10", "LPT0", "LPT10",    "CLOCK$",  " con",    "conx",
                               "xcon", "co n",  "c.on", "CONX.txt", "COM\xB9", "LPT\xB3", ""};
  for (const char* name : files) EXPECT_FALSE(platform::IsDosDeviceName(name)) << name;
}

TEST(CountCharactersTest, DoubleByteCharactersCountOnce) {
  EXPECT_EQ(platform::CountCharacters("C:\\a.jpg"), 8u);
  EXPECT_EQ(platform::CountCharacters(""), 0u);
  // Set only now, so the counts above are made without it.
  GLIMMORA_USE_LOCALE(locale, testing_support::TestLocale::kShiftJis);
  // Seven bytes, five characters: three for "C:\" and two of two bytes each.
  EXPECT_EQ(platform::CountCharacters("C:\\\x95\x5C\x88\x9F"), 5u);
}

}  // namespace

// Every full name measured under Wine that names no device: one trailing dot of each
// folder dropped ("..." then names a folder ".."), all trailing dots and blanks of the
// last component.
TEST(MakeFullPathTest, AsWineMakesEachMeasuredName) {
  struct Measured {
    const char* path;
    const char* full;
  };
  const Measured cases[] = {
#include "platform/names/full_names_measured.inc"
  };
  // A name that is refused ends the test at once, as there is nothing to format; a wrong spelling
  // is recorded and the loop goes on.
  for (const Measured& c : cases) {
    auto full = platform::MakeFullPath(c.path, "C:\\");
    ASSERT_TRUE(full.has_value()) << c.path;
    EXPECT_EQ(platform::FormatFullPath(*full), c.full) << c.path;
  }
}

TEST(IsDosDeviceNameTest, EveryLastComponentMeasuredUnderWine) {
  struct Measured {
    const char* path;
    bool device;
  };
  const Measured cases[] = {
#include "platform/names/devices_measured.inc"
  };
  for (const Measured& c : cases) {
    const std::string_view path = c.path;
    // Takes what follows the last backslash. Without one, rfind gives npos, and npos + 1 wraps
    // round to 0, so the whole path is asked.
    EXPECT_EQ(platform::IsDosDeviceName(path.substr(path.rfind('\\') + 1)), c.device) << c.path;
  }
}
