// The real program, run as a user would run it: in a collection package, with a
// Wine-style prefix holding the viewer, and no display (the terminal front end).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_prefix.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs `program` in `folder` with this process's environment, less the display
/// variables, plus `extra`; waits for it and returns its exit status and output.
RunResult RunProgram(const std::string& program, const std::string& folder,
                     const std::string& scratch, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        variable.rfind("QT_QPA_PLATFORM=", 0) == 0) {
      continue;
    }
    variables.push_back(variable);
  }
  variables.insert(variables.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  const std::string outPath = scratch + "/setup.out";
  const std::string errPath = scratch + "/setup.err";

  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  RunResult result;
  if (child < 0) return result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the setup did not end within 60 s";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = TempPrefix::ReadFile(outPath);
  result.err = TempPrefix::ReadFile(errPath);
  return result;
}

const std::string kSetup = GLIMMORA_SETUP_PATH;
const std::string kEmail = GLIMMORA_SUPPORT_EMAIL;
const std::string kWebSite = GLIMMORA_WEB_SITE;
const std::string kViewerIni =
    "[Paths]\r\nProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r\n";

/// A prefix with the viewer installed (profile and launcher) and a complete package.
class SetupRunTest : public testing::Test {
 public:
  SetupRunTest()
      : viewer(prefix.MakeFolderOnC("Program Files/Glimmora")),
        target(viewer + "/Sunsets"),
        package(prefix.root() + "/package"),
        marker(prefix.root() + "/launched"),
        profile(prefix.drive_c() + "/windows/glimmora.ini") {
    TempPrefix::WriteFile(profile, kViewerIni);
    // The launcher leaves a mark where the test can see it.
    const std::string launcher = viewer + "/sglmexec.exe";
    TempPrefix::WriteFile(launcher, "#!/bin/sh\necho started >> '" + marker + "'\n");
    chmod(launcher.c_str(), 0755);

    fs::create_directories(package);
    Package("collectn.ini", "[General]\r\nBaseDir=Sunsets\r\n");
    Package("Red.ppm", std::string("P6\n1 1\n255\n\xff\x00\x00", 14));
    Package("blue.PPM", std::string("P6\n1 1\n255\n\x00\x00\xff", 14));
    Package("pics.aur", "red.ppm\r\nblue.ppm\r\n");
    Package("filelist.txt", "Red.PPM\r\nBlue.ppm\r\npics.aur\r\n");
  }

  void Package(const std::string& name, const std::string& bytes) const {
    TempPrefix::WriteFile(package + "/" + name, bytes);
  }

  RunResult RunSetup(const std::vector<std::string>& extra = {}) const {
    return RunProgram(kSetup, package, prefix.root(), extra);
  }

  bool LauncherRan() const {
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(marker)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  TempPrefix prefix;
  std::string viewer;
  std::string target;
  std::string package;
  std::string marker;
  std::string profile;
};

TEST_F(SetupRunTest, InstallsRegistersAndLaunches) {
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "Initializing\nred.ppm\nblue.ppm\npics.aur\nLaunching Glimmora!\n");

  for (const auto& [installed, source] :
       {std::pair{"red.ppm", "Red.ppm"}, std::pair{"blue.ppm", "blue.PPM"},
        std::pair{"pics.aur", "pics.aur"}}) {
    EXPECT_EQ(TempPrefix::ReadFile(target + "/" + installed),
              TempPrefix::ReadFile(package + "/" + source))
        << installed;
  }
  const std::string registered =
      kViewerIni +
      "[Status]\r\nCollectionCount=1\r\n"
      "[Collections]\r\n1=C:\\Program Files\\Glimmora\\Sunsets\\pics.aur\r\n";
  EXPECT_EQ(TempPrefix::ReadFile(profile), registered);
  EXPECT_TRUE(LauncherRan());

  // A second run installs again; the profile still lists the collection once.
  fs::remove(marker);
  const RunResult again = RunSetup();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(TempPrefix::ReadFile(profile), registered);
  EXPECT_TRUE(LauncherRan());
}

// Each failure is one message on standard error, written as its box would read,
// and the run ends with Cancel; nothing is installed and nothing launched.
struct FailureCase {
  const char* name;
  void (*spoil)(const SetupRunTest&);
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailureRunTest : public SetupRunTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureRunTest, ReportsOneMessageAndCancels) {
  GetParam().spoil(*this);
  const std::string profileBefore = TempPrefix::ReadFile(profile);
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "glimmora-setup: " + GetParam().message);
  EXPECT_EQ(run.out.rfind("Initializing\n", 0), 0u) << run.out;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(TempPrefix::ReadFile(profile), profileBefore);
  EXPECT_FALSE(fs::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FailureRunTest,
    testing::Values(
        FailureCase{
            "NoCollectionIni",
            [](const SetupRunTest& fixture) { fs::remove(fixture.package + "/collectn.ini"); },
            "Cannot find [collection.ini] file.\n"},
        FailureCase{"NoViewerProfile",
                    [](const SetupRunTest& fixture) { fs::remove(fixture.profile); },
                    "You are installing an image collection that needs the Glimmora "
                    "software.\n\nGlimmora does not seem to be installed on this system. "
                    "Please go to " +
                        kWebSite + " to download Glimmora today!\n"},
        FailureCase{"MissingEntry",
                    [](const SetupRunTest& fixture) {
                      fixture.Package("filelist.txt", "Red.PPM\r\n Missing.JPG\r\nBlue.ppm\r\n");
                    },
                    "Setup has encountered a problem. [ Missing.JPG] does not exist in the "
                    "archive. Contact " +
                        kEmail + ".\n"},
        FailureCase{"EmptyList",
                    [](const SetupRunTest& fixture) { fixture.Package("filelist.txt", ""); },
                    "No files to install. Contact " + kEmail + ".\n"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST_F(SetupRunTest, AListThatCannotBeReadEndsWithStatusTwo) {
  // A folder named filelist.txt passes the existence test but cannot be read as the
  // list: a file error, reported with the file's name, and the run ends at once.
  fs::remove(package + "/filelist.txt");
  fs::create_directory(package + "/filelist.txt");
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "Initializing\n");
  EXPECT_EQ(run.err.rfind("glimmora-setup: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("filelist.txt"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(SetupRunTest, TheCaptionIsTheProgramFilesName) {
  const std::string renamed = prefix.root() + "/a.b.exe";
  fs::copy_file(kSetup, renamed);
  fs::remove(package + "/collectn.ini");
  const RunResult run = RunProgram(renamed, package, prefix.root());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "a.b: Cannot find [collection.ini] file.\n");
}

TEST_F(SetupRunTest, StartedOutsideThePackageFindsNoPackage) {
  const RunResult run = RunProgram(kSetup, prefix.root(), prefix.root());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "glimmora-setup: Cannot find [collection.ini] file.\n");
}

// The viewer's profile read and written as the viewer itself reads it: a lone CR ends
// a line, and the count is read with its base prefixes. Whatever the viewer lists
// stays listed.
const std::string kAlbum = "C:\\Program Files\\Glimmora\\Sunsets\\pics.aur";

struct ProfileRunCase {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const ProfileRunCase& c, std::ostream* out) { *out << c.name; }

class ViewerProfileRunTest : public SetupRunTest,
                             public testing::WithParamInterface<ProfileRunCase> {};

TEST_P(ViewerProfileRunTest, FindsTheViewerAndKeepsEveryEntry) {
  TempPrefix::WriteFile(profile, GetParam().before);
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TempPrefix::ReadFile(profile), GetParam().after);
  EXPECT_TRUE(LauncherRan());
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, ViewerProfileRunTest,
    testing::Values(
        ProfileRunCase{"CrOnly", "[Paths]\rProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r",
                       "[Paths]\rProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r"
                       "[Status]\rCollectionCount=1\r[Collections]\r1=" +
                           kAlbum + "\r"},
        ProfileRunCase{"StrayLoneCrs",
                       kViewerIni + "[Status]\rCollectionCount=2\r\n[Collections]\r\n"
                                    "1=C:\\A\\pics.aur\r2=C:\\B\\pics.aur\r\n",
                       kViewerIni +
                           "[Status]\rCollectionCount=3\r\n[Collections]\r\n"
                           "1=C:\\A\\pics.aur\r2=C:\\B\\pics.aur\r\n3=" +
                           kAlbum + "\r\n"},
        ProfileRunCase{
            "CrCrLf", kViewerIni + "[Status]\r\nCollectionCount=1\r\r\n[Collections]\r\n1=a\r\n",
            kViewerIni + "[Status]\r\nCollectionCount=2\r\r\n[Collections]\r\n1=a\r\n2=" + kAlbum +
                "\r\n"},
        ProfileRunCase{"ListedBehindALoneCr",
                       kViewerIni + "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r2=" +
                           kAlbum + "\r\n",
                       kViewerIni + "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r2=" +
                           kAlbum + "\r\n"}),
    [](const testing::TestParamInfo<ProfileRunCase>& param) { return param.param.name; });

// The count as the viewer reads it decides the new entry's number: the count read
// plus one (an empty count reads as 0, the setup's default).
ProfileRunCase CountCase(const char* name, const std::string& value, int reading) {
  const std::string next = std::to_string(reading + 1);
  return ProfileRunCase{name, kViewerIni + "[Status]\r\nCollectionCount=" + value + "\r\n",
                        kViewerIni + "[Status]\r\nCollectionCount=" + next +
                            "\r\n[Collections]\r\n" + next + "=" + kAlbum + "\r\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ViewerProfileRunTest,
    testing::Values(CountCase("Hex", "0x10", 16), CountCase("NegativeHex", "-0x10", -16),
                    CountCase("CapitalX", "0X1F", 0), CountCase("HexUpToANonDigit", "0x1g", 1),
                    CountCase("Octal", "0o17", 15), CountCase("Binary", "0b101", 5),
                    CountCase("LeadingZero", "010", 10), CountCase("Quoted", "\"12\"", 12),
                    CountCase("BlanksInQuotes", "\" 5 \"", 5), CountCase("TwoNumbers", "1 2", 1),
                    CountCase("BlankAfterSign", "- 5", 0), CountCase("PrefixOnly", "0x", 0),
                    CountCase("Empty", "", 0), CountCase("TrailingLetters", "12abc", 12)),
    [](const testing::TestParamInfo<ProfileRunCase>& param) { return param.param.name; });

#if GLIMMORA_HAVE_QT
TEST_F(SetupRunTest, ADisplayThatCannotBeOpenedFallsBackToTheTerminal) {
  fs::remove(package + "/collectn.ini");
  const RunResult run = RunSetup({"DISPLAY=:987"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "glimmora-setup: cannot open display :987; running in the terminal\n"
            "glimmora-setup: Cannot find [collection.ini] file.\n");
}

TEST_F(SetupRunTest, AQtPlatformThatCannotBeUsedIsNamed) {
  // Wayland asked for, with no compositor behind the name: the X display is not the
  // question. Whether Qt has a Wayland plugin here decides the reason given.
  fs::remove(package + "/collectn.ini");
  const RunResult run = RunSetup(
      {"DISPLAY=:987", "WAYLAND_DISPLAY=glimmora-no-compositor", "QT_QPA_PLATFORM=wayland"});
  EXPECT_EQ(run.status, 1);
  const std::string first = run.err.substr(0, run.err.find('\n') + 1);
  EXPECT_EQ(first.rfind("glimmora-setup: QT_QPA_PLATFORM=wayland: ", 0), 0u) << first;
  EXPECT_TRUE(first.find("glimmora-no-compositor") != std::string::npos ||
              first.find("no Wayland platform plugin") != std::string::npos)
      << first;
  EXPECT_EQ(first.find(":987"), std::string::npos) << first;
  EXPECT_EQ(run.err.substr(first.size()), "glimmora-setup: Cannot find [collection.ini] file.\n");
}
#endif

}  // namespace
