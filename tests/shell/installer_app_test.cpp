/*
 * Checks how the program's title and help file path are derived from its own path, and how Qt's
 * command line options override the display environment. The path rules are tested first as plain
 * functions, then through CInstallerApp, which stores the results. WithQtOptions is tested on one
 * starting environment that it must leave unchanged or replace field by field.
 */
#include "shell/installer_app.h"
#include "platform/process/program_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ProgramPathCase {
  std::string path;
  std::string title;
  std::string helpFile;
};

void PrintTo(const ProgramPathCase& c, std::ostream* out) { *out << c.path; }

class ProgramNamesTest : public testing::TestWithParam<ProgramPathCase> {};

TEST_P(ProgramNamesTest, TitleAndHelpFileComeFromTheProgramFile) {
  EXPECT_EQ(AppTitleFromProgramPath(GetParam().path), GetParam().title);
  EXPECT_EQ(HelpFilePathFromProgramPath(GetParam().path), GetParam().helpFile);
}

// The extension is cut at the last dot of the file name alone: "/x/a.b.exe" gives "a.b", while the
// dot in "/x.y/setup" belongs to the folder. A leading dot starts no extension, so ".hidden" stays
// whole. A backslash or colon also ends the folder part of the title, but the help path keeps
// everything before the extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramNamesTest,
    testing::Values(ProgramPathCase{"/x/glimmora-setup", "glimmora-setup", "/x/glimmora-setup.HLP"},
                    ProgramPathCase{"/x/a.b.exe", "a.b", "/x/a.b.HLP"},
                    ProgramPathCase{"/x.y/setup", "setup", "/x.y/setup.HLP"},
                    ProgramPathCase{"/x/setup.exe", "setup", "/x/setup.HLP"},
                    ProgramPathCase{"C:\\Setup\\SETUP.EXE", "SETUP", "C:\\Setup\\SETUP.HLP"},
                    ProgramPathCase{"/x/drive:name.exe", "name", "/x/drive:name.HLP"},
                    ProgramPathCase{"/x/.hidden", ".hidden", "/x/.hidden.HLP"},
                    ProgramPathCase{"/x/setup.", "setup", "/x/setup.HLP"},
                    ProgramPathCase{"setup", "setup", "setup.HLP"}));

TEST(ProgramFileTest, IsTheRunningTestProgram) {
  const std::string path = platform::ProgramFilePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // Ties the test to the name of its executable: renaming the test program breaks this line.
  EXPECT_EQ(AppTitleFromProgramPath(path), "shell_tests");
}

TEST(InstallerAppTest, NamesFollowTheProgramFile) {
  CInstallerApp app;
  app.SetNamesFromProgramFile("/opt/glimmora/bin/Setup.v2.exe");
  EXPECT_EQ(app.GetAppTitle(), "Setup.v2");
  EXPECT_EQ(app.GetHelpFilePath(), "/opt/glimmora/bin/Setup.v2.HLP");
  EXPECT_EQ(app.GetProgramPath(), "/opt/glimmora/bin/Setup.v2.exe");
}

// Qt's own options name what Qt will open, so the front end is chosen for them.
TEST(WithQtOptionsTest, PlatformAndDisplayOptionsReplaceTheVariables) {
  DisplayEnvironment environment;
  environment.display = ":0";
  environment.qpaPlatform = "xcb";

  // Options other than the platform and display ones, with or without a value, leave both fields
  // as they were.
  const DisplayEnvironment unchanged = WithQtOptions(environment, {"-style", "fusion", "-reverse"});
  EXPECT_EQ(unchanged.display, ":0");
  EXPECT_EQ(unchanged.qpaPlatform, "xcb");

  const DisplayEnvironment changed = WithQtOptions(
      environment, {"-platform", "wayland", "-display", ":1", "-platform", "offscreen"});
  EXPECT_EQ(changed.display, ":1");
  EXPECT_EQ(changed.qpaPlatform, "offscreen") << "the last one wins, as in Qt";
  // A value that looks like an option is still the value, not an option of its own.
  EXPECT_EQ(WithQtOptions(environment, {"-title", "-platform", "-reverse"}).qpaPlatform, "xcb");
}

}  // namespace
