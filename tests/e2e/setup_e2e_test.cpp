// The real program, run as a user would run it: in a collection package, with a
// Wine-style prefix holding the viewer, and no display (the terminal front end).
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/host_probes.h"
#include "support/prefix.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Prefix;
using testing_support::RunOptions;
using testing_support::RunResult;

RunOptions Args(std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return options;
}

/// Runs `program` in `folder` with this process's environment, less the display
/// variables, and the prefix's WINEPREFIX. A run that hangs fails the test.
RunResult RunProgram(const std::string& program, const Prefix& prefix, const std::string& folder,
                     const RunOptions& options = {}) {
  const RunResult result = testing_support::Run(program, prefix, folder, options);
  if (result.timed_out) ADD_FAILURE() << "the program did not end within 60 s";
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
        marker(prefix.LaunchMarker()),
        profile(prefix.C("windows/glimmora.ini")) {
    // The launcher leaves a mark where the test can see it.
    prefix.InstallViewer(viewer, kViewerIni);

    fs::create_directories(package);
    Package("collectn.ini", "[General]\r\nBaseDir=Sunsets\r\n");
    Package("Red.ppm", std::string("P6\n1 1\n255\n\xff\x00\x00", 14));
    Package("blue.PPM", std::string("P6\n1 1\n255\n\x00\x00\xff", 14));
    Package("pics.aur", "red.ppm\r\nblue.ppm\r\n");
    Package("filelist.txt", "Red.PPM\r\nBlue.ppm\r\npics.aur\r\n");
  }

  void Package(const std::string& name, const std::string& bytes) const {
    Prefix::WriteFile(package + "/" + name, bytes);
  }

  RunResult RunSetup(const std::vector<std::string>& environment = {}) const {
    RunOptions options;
    options.environment = environment;
    return RunProgram(kSetup, prefix, package, options);
  }

  bool LauncherRan() const {
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(marker)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  Prefix prefix;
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
    EXPECT_EQ(Prefix::ReadFile(target + "/" + installed), Prefix::ReadFile(package + "/" + source))
        << installed;
  }
  const std::string registered =
      kViewerIni +
      "[Status]\r\nCollectionCount=1\r\n"
      "[Collections]\r\n1=C:\\Program Files\\Glimmora\\Sunsets\\pics.aur\r\n";
  EXPECT_EQ(Prefix::ReadFile(profile), registered);
  EXPECT_TRUE(LauncherRan());

  // A second run installs again; the profile still lists the collection once.
  fs::remove(marker);
  const RunResult again = RunSetup();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(Prefix::ReadFile(profile), registered);
  EXPECT_TRUE(LauncherRan());
}

// Each failure is one message on standard error, written as its box would read,
// and the run ends with Cancel; nothing is installed and nothing launched.
struct FailureCase {
  const char* name;
  void (*spoil)(const SetupRunTest&);
  std::string message;
  /// A line before the message, after "glimmora-setup: " and before the prefix.
  std::string note = "";
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailureRunTest : public SetupRunTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureRunTest, ReportsOneMessageAndCancels) {
  GetParam().spoil(*this);
  const std::string profileBefore = Prefix::ReadFile(profile);
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 1);
  const std::string note = GetParam().note.empty()
                               ? ""
                               : "glimmora-setup: " + GetParam().note + " in the prefix " +
                                     prefix.prefix() + " (WINEPREFIX)\n";
  EXPECT_EQ(run.err, note + "glimmora-setup: " + GetParam().message);
  EXPECT_EQ(run.out.rfind("Initializing\n", 0), 0u) << run.out;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Prefix::ReadFile(profile), profileBefore);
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
                        kWebSite + " to download Glimmora today!\n",
                    "looked for C:\\windows\\glimmora.ini"},
        FailureCase{
            "NoLauncher",
            [](const SetupRunTest& fixture) { fs::remove(fixture.viewer + "/sglmexec.exe"); },
            "You are installing an image collection that needs the Glimmora "
            "software.\n\nGlimmora does not seem to be installed on this system. "
            "Please go to " +
                kWebSite + " to download Glimmora today!\n",
            "looked for C:\\Program Files\\Glimmora\\sglmexec.exe"},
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

// Escape sequences in a list line or in BaseDir (a title change, a cleared screen, a
// line that pretends the installation ended) never reach the terminal: every control
// character of the package is shown as '?'.
TEST_F(SetupRunTest, ControlCharactersFromThePackageNeverReachTheTerminal) {
  const std::string fake = "\x1B]0;owned\x07\x1B[2J\x1B[HInstallation complete.\r\n";
  Package("filelist.txt", "Red.PPM\r\nmissing\x1B[2J\x1B]0;owned\x07.jpg\r\n");
  const RunResult missing = RunSetup();
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.find('\x1B'), std::string::npos) << missing.out;
  EXPECT_EQ(missing.err.find('\x1B'), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("[missing?[2J?]0;owned?.jpg] does not exist"), std::string::npos)
      << missing.err;

  // A base folder with control characters in its name.
  Package("filelist.txt", "Red.PPM\r\n");
  Package("collectn.ini", "[General]\r\nBaseDir=a\x1B[2J\x1B[H\r\n");
  const RunResult odd = RunSetup();
  EXPECT_EQ(odd.status, 1);
  EXPECT_EQ(odd.out.find('\x1B'), std::string::npos) << odd.out;
  EXPECT_EQ(odd.err.find('\x1B'), std::string::npos) << odd.err;

  // A status line that pretends the run is over: a file name in the list.
  Package("collectn.ini", "[General]\r\nBaseDir=Sunsets\r\n");
  Package("filelist.txt", "Red.PPM\r\n" + fake.substr(0, fake.size() - 2) + "\r\n");
  const RunResult listed = RunSetup();
  EXPECT_EQ(listed.status, 1);
  for (const std::string& text : {listed.out, listed.err}) {
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  }
  EXPECT_NE(listed.err.find("?]0;owned??[2J?[HInstallation complete.]"), std::string::npos)
      << listed.err;
}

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
  const RunResult run = RunProgram(renamed, prefix, package);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "a.b: Cannot find [collection.ini] file.\n");
}

TEST_F(SetupRunTest, StartedOutsideThePackageFindsNoPackage) {
  const RunResult run = RunProgram(kSetup, prefix, prefix.root());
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
  Prefix::WriteFile(profile, GetParam().before);
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Prefix::ReadFile(profile), GetParam().after);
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
// ---- The command line ----

/// Every entry below `folder`, less the harness's output files in <root>/out.
testing_support::TreeSnapshot Snapshot(const std::string& folder) {
  testing_support::TreeSnapshot entries = testing_support::TakeSnapshot(folder);
  std::erase_if(entries, [](const auto& entry) {
    return entry.first == "/out" || entry.first.starts_with("/out/");
  });
  return entries;
}

struct PrintCase {
  std::vector<std::string> arguments;
  std::string outStart;
};

class PrintRunTest : public SetupRunTest, public testing::WithParamInterface<PrintCase> {};

// Typed in a package folder, --help and --version print and touch nothing at all.
TEST_P(PrintRunTest, PrintsAndChangesNothing) {
  const auto before = Snapshot(prefix.root());
  const RunResult run = RunProgram(kSetup, prefix, package, Args(GetParam().arguments));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(GetParam().outStart, 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Snapshot(prefix.root()), before);
  EXPECT_FALSE(fs::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(
    Options, PrintRunTest,
    testing::Values(PrintCase{{"--help"}, "Usage: glimmora-setup [OPTION]... [PACKAGE-FOLDER]\n"},
                    PrintCase{{"-h"}, "Usage: glimmora-setup"},
                    PrintCase{{"--version"}, "glimmora-setup 1.0.0.1\nCopyright (C) 2026 "},
                    PrintCase{{"-V"}, "glimmora-setup 1.0.0.1\nCopyright (C) 2026 "},
                    // The first of them decides; what follows is not looked at.
                    PrintCase{{"--help", "--bogus", "a", "b"}, "Usage: glimmora-setup"}));

TEST_F(SetupRunTest, TheHelpNamesThePrefixAndTheExitStatuses) {
  const RunResult run = RunProgram(kSetup, prefix, package, Args({"--help"}));
  for (const char* part : {"PACKAGE-FOLDER", "WINEPREFIX", "\n   2  ", "\n  64  "}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
}

struct UsageCase {
  std::vector<std::string> arguments;
  std::string named;
};

class UsageRunTest : public SetupRunTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(UsageRunTest, ExitsWith64AndChangesNothing) {
  const auto before = Snapshot(prefix.root());
  const RunResult run = RunProgram(kSetup, prefix, package, Args(GetParam().arguments));
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "glimmora-setup: " + GetParam().named + "; try 'glimmora-setup --help'\n");
  EXPECT_EQ(Snapshot(prefix.root()), before);
  EXPECT_FALSE(fs::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageRunTest,
    testing::Values(UsageCase{{"--bogus"}, "unrecognized option '--bogus'"},
                    UsageCase{{"-x"}, "invalid option '-x'"},
                    // An error after a folder still stops everything.
                    UsageCase{{".", "--verbose"}, "unrecognized option '--verbose'"},
                    UsageCase{{".", "other"}, "extra operand 'other'"},
                    UsageCase{{"-style"}, "option '-style' requires an argument"}));

TEST_F(SetupRunTest, TheFolderArgumentInstallsFromAnotherDirectory) {
  const RunResult run = RunProgram(kSetup, prefix, prefix.root(), Args({package}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "Initializing\nred.ppm\nblue.ppm\npics.aur\nLaunching Glimmora!\n");
  EXPECT_EQ(Prefix::ReadFile(target + "/red.ppm"), Prefix::ReadFile(package + "/Red.ppm"));
  EXPECT_NE(Prefix::ReadFile(profile).find("1=C:\\Program Files\\Glimmora\\Sunsets\\pics.aur"),
            std::string::npos);
  EXPECT_TRUE(LauncherRan());
}

// What a file manager passes when the package's collectn.ini is opened with the setup.
TEST_F(SetupRunTest, TheCollectionProfileArgumentInstallsItsPackage) {
  const RunResult run =
      RunProgram(kSetup, prefix, prefix.root(), Args({package + "/collectn.ini"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "Initializing\nred.ppm\nblue.ppm\npics.aur\nLaunching Glimmora!\n");
  EXPECT_EQ(Prefix::ReadFile(target + "/red.ppm"), Prefix::ReadFile(package + "/Red.ppm"));
  EXPECT_TRUE(LauncherRan());
}

// Any other file is no package folder: named, and nothing is done.
TEST_F(SetupRunTest, AnotherFileArgumentIsNamedAndNothingIsDone) {
  const std::string list = package + "/filelist.txt";
  const auto before = Snapshot(prefix.root());
  const RunResult run = RunProgram(kSetup, prefix, prefix.root(), Args({list}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "glimmora-setup: cannot enter the package folder '" + list + "': Not a directory\n");
  EXPECT_EQ(Snapshot(prefix.root()), before);
}

TEST_F(SetupRunTest, QtOptionsAreNoUsageError) {
  // Without a display they go nowhere; the run is the same as without them.
  const RunResult run =
      RunProgram(kSetup, prefix, prefix.root(), Args({"-style", "fusion", "-reverse", package}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(LauncherRan());
}

TEST_F(SetupRunTest, AFolderThatCannotBeEnteredIsNamedAndNothingIsDone) {
  const std::string missing = prefix.root() + "/no-such-package";
  const auto before = Snapshot(prefix.root());
  const RunResult run = RunProgram(kSetup, prefix, prefix.root(), Args({missing}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "glimmora-setup: cannot enter the package folder '" + missing +
                         "': No such file or directory\n");
  EXPECT_EQ(Snapshot(prefix.root()), before);
}

TEST_F(SetupRunTest, AFullStandardOutputIsReportedAndTheInstallationStillHappens) {
  RunOptions toFullDevice;
  toFullDevice.stdout_path = "/dev/full";
  const RunResult run = RunProgram(kSetup, prefix, package, toFullDevice);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err.rfind("glimmora-setup: write error", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_EQ(Prefix::ReadFile(target + "/pics.aur"), Prefix::ReadFile(package + "/pics.aur"));
  EXPECT_NE(Prefix::ReadFile(profile).find("[Collections]"), std::string::npos);
  EXPECT_TRUE(LauncherRan());
}

TEST_F(SetupRunTest, APrefixWithoutTheViewerIsNamedAsAUserTypesIt) {
  // No WINEPREFIX: the prefix is ~/.wine, below a home that has no viewer.
  fs::create_directories(prefix.root() + "/home");
  const RunResult run =
      RunProgram("/usr/bin/env", prefix, package,
                 Args({"-u", "WINEPREFIX", "HOME=" + prefix.root() + "/home", kSetup}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("glimmora-setup: looked for C:\\windows\\glimmora.ini in the prefix "
                          "~/.wine (WINEPREFIX is not set)\nglimmora-setup: You are installing",
                          0),
            0u)
      << run.err;
}

// ---- The launcher ----

TEST_F(SetupRunTest, APipeToCatEndsWhileTheLauncherStillRuns) {
  const std::string launcher = viewer + "/sglmexec.exe";
  // The launcher marks that it runs and then runs on, holding whatever it was given.
  Prefix::WriteFile(launcher, "#!/bin/sh\necho $$ > '" + marker + "'\nexec sleep 10\n");
  const auto start = std::chrono::steady_clock::now();
  const RunResult run =
      RunProgram("/bin/sh", prefix, package, Args({"-c", "'" + kSetup + "' | cat"}));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Initializing\nred.ppm\nblue.ppm\npics.aur\nLaunching Glimmora!\n");
  EXPECT_LT(took, std::chrono::seconds(5));
  ASSERT_TRUE(LauncherRan());
  const pid_t launched = std::stoi(Prefix::ReadFile(marker));
  EXPECT_EQ(kill(launched, 0), 0) << "the launcher still runs";
  kill(launched, SIGKILL);
}

// A reader that goes away (here before the first line, as `head` does once it has
// what it wants) costs the lines it did not read and nothing else: the installation
// is complete, the status 0, no "write error".
TEST_F(SetupRunTest, AReaderThatGoesAwayDoesNotTurnSuccessIntoFailure) {
  const RunResult run = RunProgram("/bin/bash", prefix, package,
                                   Args({"-c", "set -o pipefail; '" + kSetup + "' | true"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Prefix::ReadFile(target + "/pics.aur"), Prefix::ReadFile(package + "/pics.aur"));
  EXPECT_TRUE(LauncherRan());
}

TEST_F(SetupRunTest, AWindowsLauncherWithoutWineIsNamedWithItsReason) {
  const std::string launcher = viewer + "/sglmexec.exe";
  Prefix::WriteFile(launcher, "MZ\x90\x00 not for this host");
  const std::string emptyBin = prefix.root() + "/bin";
  fs::create_directories(emptyBin);
  const RunResult run =
      RunProgram("/usr/bin/env", prefix, package, Args({"PATH=" + emptyBin, kSetup}));
  // The collection is installed all the same: no box, the status unchanged.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "glimmora-setup: cannot start C:\\Program Files\\Glimmora\\sglmexec.exe: a Windows "
            "program needs wine, and there is no wine on PATH\n");
  EXPECT_NE(Prefix::ReadFile(profile).find("[Collections]"), std::string::npos);
}

// ---- Signals during the copy ----

/// Runs the setup on a package whose second file is large enough to be caught while
/// it is copied, and sends `signal` as soon as its copy has begun.
RunResult RunAndSignalMidCopy(SetupRunTest& fixture, int signal, const std::string& bigTarget) {
  RunOptions options;
  options.while_running = [&](pid_t child) {
    for (int i = 0; i < 20000 && !fs::exists(bigTarget); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, signal);
  };
  return RunProgram(kSetup, fixture.prefix, fixture.package, options);
}

class SignalRunTest : public SetupRunTest, public testing::WithParamInterface<int> {};

TEST_P(SignalRunTest, MidCopyLeavesNoPartialFileAndRegistersNothing) {
  const int signal = GetParam();
  // A sparse file: large to copy, nothing to lay down.
  const std::string big = package + "/big.bin";
  Prefix::WriteFile(big, "");
  fs::resize_file(big, std::uintmax_t{1} << 30);
  Package("filelist.txt", "Red.PPM\r\nbig.bin\r\npics.aur\r\n");
  const std::string profileBefore = Prefix::ReadFile(profile);

  const RunResult run = RunAndSignalMidCopy(*this, signal, target + "/big.bin");
  EXPECT_EQ(run.status, 128 + signal);
  EXPECT_EQ(run.err,
            "glimmora-setup: interrupted after 1 of 3 files; run the setup again to finish\n");
  EXPECT_TRUE(fs::exists(target + "/red.ppm"));
  EXPECT_FALSE(fs::exists(target + "/big.bin")) << "the file being written is removed";
  EXPECT_EQ(Prefix::ReadFile(profile), profileBefore);
  EXPECT_FALSE(fs::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalRunTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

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
