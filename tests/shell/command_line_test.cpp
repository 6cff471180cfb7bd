/*
 * Checks how the setup's arguments become an action, a package folder, options kept for Qt or an
 * error text, and how the path of a profile yields its folder. Both are driven by tables: each row
 * is handed to a parameterized test, which reads it with GetParam and compares the whole result.
 * The version text has one plain test of its own.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Rows are filled by position, so the order of the fields matters. Fields left out are still
// compared: the row "None" also demands an empty folder, no Qt arguments and no error.
struct ParseCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  std::string folder = "";
  std::vector<std::string> qt = {};
  std::string error = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. It makes a failure show the row's name.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, ReadsTheArgumentsInTheirOrder) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  EXPECT_EQ(line.action, c.action);
  // A usage error leaves no folder behind, even one already read: {"pkg", "-platform"} expects ""
  // here, and so does {"a", "b"}.
  EXPECT_EQ(line.packageFolder, c.folder);
  // The folder is taken out and the rest keeps its order, values included: "-style fusion pkg
  // -reverse" would leave "-style fusion -reverse".
  EXPECT_EQ(line.qtArguments, c.qt);
  EXPECT_EQ(line.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        ParseCase{"None", {}, Action::kInstall},
        ParseCase{"Folder", {"sunsets"}, Action::kInstall, "sunsets"},
        ParseCase{"FolderNamedDash", {"-"}, Action::kInstall, "-"},
        ParseCase{"FolderAfterDoubleDash", {"--", "-odd"}, Action::kInstall, "-odd"},
        ParseCase{"HelpLong", {"--help"}, Action::kHelp},
        ParseCase{"HelpShort", {"-h"}, Action::kHelp},
        ParseCase{"VersionLong", {"--version"}, Action::kVersion},
        ParseCase{"VersionShort", {"-V"}, Action::kVersion},
        // The first decides: help before an error, an error before help.
        ParseCase{"HelpThenUnknown", {"--help", "--bogus"}, Action::kHelp},
        ParseCase{"UnknownThenHelp",
                  {"--bogus", "--help"},
                  Action::kUsageError,
                  "",
                  {},
                  "unrecognized option '--bogus'"},
        ParseCase{"ShortUnknown", {"-x"}, Action::kUsageError, "", {}, "invalid option '-x'"},
        // Our own options are whole words: no bundling, no abbreviation.
        ParseCase{
            "Abbreviated", {"--hel"}, Action::kUsageError, "", {}, "unrecognized option '--hel'"},
        ParseCase{"TwoFolders", {"a", "b"}, Action::kUsageError, "", {}, "extra operand 'b'"},
        ParseCase{"HelpAfterDoubleDashIsAFolder", {"--", "--help"}, Action::kInstall, "--help"},
        ParseCase{"QtOptionsWithValues",
                  {"-style", "fusion", "pkg", "-platform", "offscreen", "-reverse"},
                  Action::kInstall,
                  "pkg",
                  {"-style", "fusion", "-platform", "offscreen", "-reverse"}},
        ParseCase{"QtOptionWithEquals",
                  {"-style=fusion", "-display", ":1"},
                  Action::kInstall,
                  "",
                  {"-style=fusion", "-display", ":1"}},
        // A Qt option's value is never taken for the folder.
        ParseCase{"QtValueLikeAFolder",
                  {"-title", "pkg", "real"},
                  Action::kInstall,
                  "real",
                  {"-title", "pkg"}},
        ParseCase{"QtOptionWithoutItsValue",
                  {"pkg", "-platform"},
                  Action::kUsageError,
                  "",
                  {},
                  "option '-platform' requires an argument"}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// The literal holds the version and the year, so it has to change together with them. Both lines
// end in a newline.
TEST(VersionTextTest, IsTheProductAndTheBuildsVersionThenTheCopyright) {
  EXPECT_EQ(VersionText(),
            "glimmora-setup 1.0.0.1\nCopyright (C) 2026 Glimmora Imaging. All rights reserved.\n");
}

struct ProfileCase {
  std::string argument;
  // nullopt means that the argument names no profile, which differs from a profile in the current
  // folder: a bare "collectn.ini" gives ".".
  std::optional<std::string> folder;
};

void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.argument; }

class CollectionProfileFolderTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(CollectionProfileFolderTest, IsTheFolderOfANamedCollectnIni) {
  // The folder is what stands before the last slash, except at the root, where "/collectn.ini"
  // gives "/" and not an empty string.
  EXPECT_EQ(CollectionProfileFolder(GetParam().argument), GetParam().folder);
}

// Without a name generator the tests are numbered from 0, so inserting a row renumbers those after
// it; the printed argument tells which row failed.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CollectionProfileFolderTest,
    testing::Values(ProfileCase{"/media/cdrom/collectn.ini", "/media/cdrom"},
                    // In any letter case, as the setup finds it in the package.
                    ProfileCase{"sunsets/COLLECTN.INI", "sunsets"},
                    ProfileCase{"Sunsets/Collectn.Ini", "Sunsets"},
                    ProfileCase{"collectn.ini", "."}, ProfileCase{"/collectn.ini", "/"},
                    ProfileCase{"a b/collectn.ini", "a b"},
                    // A trailing slash names a folder; other names are no profile.
                    ProfileCase{"sunsets/collectn.ini/", std::nullopt},
                    ProfileCase{"sunsets", std::nullopt}, ProfileCase{"a/x.ini", std::nullopt},
                    ProfileCase{"a/collectn.ini.bak", std::nullopt},
                    ProfileCase{"a/xcollectn.ini", std::nullopt},
                    ProfileCase{"a/collection.ini", std::nullopt}));

}  // namespace
