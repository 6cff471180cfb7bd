#include "platform/process/launcher.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

class LauncherTest : public testing::Test {
 protected:
  void SetUp() override { marker_ = prefix_.root() + "/marker"; }

  // Writes an executable file below drive C: (a relative host path) and returns its
  // host path.
  std::string WriteProgram(const std::string& relative, const std::string& bytes,
                           mode_t mode = 0755) const {
    const std::string host = prefix_.drive_c() + "/" + relative;
    fs::create_directories(fs::path(host).parent_path());
    TempPrefix::WriteFile(host, bytes);
    chmod(host.c_str(), mode);
    return host;
  }

  // A launcher that records, one per line: its pid, its /proc stat line, what its
  // stdin is, its current directory and an inherited variable. The file appears
  // whole, by rename.
  std::string RecordingScript() const {
    return "#!/bin/sh\n"
           "{ echo \"$$\"; cat /proc/self/stat; readlink /proc/self/fd/0; pwd;"
           " echo \"$GLIMMORA_LAUNCH_TEST\"; } > '" +
           marker_ + ".tmp'\nmv '" + marker_ + ".tmp' '" + marker_ + "'\n";
  }

  // Waits (bounded) for the marker and returns its lines.
  std::vector<std::string> WaitForMarker() const {
    for (int i = 0; i < 1000 && !fs::exists(marker_); ++i) SleepMilliseconds(10);
    std::istringstream in(TempPrefix::ReadFile(marker_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  const std::string saved_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // PATH is put back after each test; the launcher's environment holds one more.
  const testing_support::ScopedEnvironmentVariable path_{"PATH", saved_path_};
  const testing_support::ScopedEnvironmentVariable inherited_{"GLIMMORA_LAUNCH_TEST", "inherited"};
  TempPrefix prefix_;
  std::string marker_;
};

// Field `index` (1-based, as proc(5) counts) of a /proc/<pid>/stat line whose
// command name holds no blank.
std::string StatField(const std::string& stat, int index) {
  std::istringstream in(stat);
  std::string field;
  for (int i = 0; i < index; ++i) in >> field;
  return field;
}

TEST_F(LauncherTest, StartsAScriptInItsFolderInANewSessionWithStdinFromDevNull) {
  WriteProgram("Viewer/sglmexec.exe", RecordingScript());
  const std::string package = prefix_.MakeFolderOnC("package");
  TempPrefix::ChangeHostDirectory(package);

  ASSERT_TRUE(StartProgram("C:\\Viewer\\sglmexec.exe"));
  const std::vector<std::string> lines = WaitForMarker();
  ASSERT_EQ(lines.size(), 5u) << "the launcher did not run";
  const std::string& pid = lines[0];
  EXPECT_EQ(StatField(lines[1], 6), pid) << "not the leader of its own session";
  EXPECT_EQ(StatField(lines[1], 5), pid) << "not the leader of its own process group";
  EXPECT_NE(StatField(lines[1], 6), std::to_string(getsid(0)));
  EXPECT_EQ(lines[2], "/dev/null");
  // The viewer's folder, not the package's: that would keep a CD busy.
  EXPECT_EQ(fs::canonical(lines[3]), fs::canonical(prefix_.drive_c() + "/Viewer"));
  EXPECT_EQ(lines[4], "inherited");

  // Once it has ended, it is collected: no zombie stays behind.
  const std::string proc = "/proc/" + pid;
  for (int i = 0; i < 500 && fs::exists(proc); ++i) SleepMilliseconds(10);
  EXPECT_FALSE(fs::exists(proc)) << "the ended launcher was not reaped";
}

TEST_F(LauncherTest, BlanksArePartOfThePath) {
  WriteProgram("Program Files/My Viewer/sglmexec.exe", RecordingScript());
  ASSERT_TRUE(StartProgram("c:\\program files\\my viewer\\SGLMEXEC.EXE"));
  EXPECT_EQ(WaitForMarker().size(), 5u);
}

TEST_F(LauncherTest, WindowsProgramStartsThroughWineOnPath) {
  const std::string exe =
      WriteProgram("Viewer/sglmexec.exe", std::string("MZ\x90\0\x03", 5) + "rest", 0644);
  const std::string bin = prefix_.root() + "/bin";
  fs::create_directories(bin);
  TempPrefix::WriteFile(bin + "/wine",
                        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; "
                        "done; pwd; } > '" +
                            marker_ + ".tmp'\nmv '" + marker_ + ".tmp' '" + marker_ + "'\n");
  chmod((bin + "/wine").c_str(), 0755);
  setenv("PATH", (bin + ":" + saved_path_).c_str(), 1);

  ASSERT_TRUE(StartProgram("C:\\Viewer\\sglmexec.exe"));
  const std::vector<std::string> lines = WaitForMarker();
  ASSERT_EQ(lines.size(), 3u) << "wine did not run";
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(fs::canonical(lines[1]), fs::canonical(exe));
  EXPECT_EQ(fs::canonical(lines[2]), fs::canonical(prefix_.drive_c() + "/Viewer"));
}

// Names taken against the setup's current directory still name the same files once
// the launcher runs in its own folder: a relative prefix, wine found through a
// relative PATH entry.
TEST_F(LauncherTest, RelativeNamesAreTakenBeforeTheChangeOfFolder) {
  const std::string exe =
      WriteProgram("Viewer/sglmexec.exe", std::string("MZ\x90\0\x03", 5) + "rest", 0644);
  fs::create_directories(prefix_.root() + "/bin");
  TempPrefix::WriteFile(prefix_.root() + "/bin/wine", "#!/bin/sh\necho \"$1\" > '" + marker_ +
                                                          ".tmp'\nmv '" + marker_ + ".tmp' '" +
                                                          marker_ + "'\n");
  chmod((prefix_.root() + "/bin/wine").c_str(), 0755);
  TempPrefix::ChangeHostDirectory(prefix_.root());
  setenv("PATH", ("bin:" + saved_path_).c_str(), 1);
  const testing_support::ScopedEnvironmentVariable relative(
      "WINEPREFIX", fs::relative(prefix_.prefix(), prefix_.root()).string());

  ASSERT_TRUE(StartProgram("C:\\Viewer\\sglmexec.exe"));
  const std::vector<std::string> lines = WaitForMarker();
  ASSERT_EQ(lines.size(), 1u) << "wine did not run";
  EXPECT_EQ(fs::canonical(lines[0]), fs::canonical(exe));
}

struct FailureCase {
  const char* name;
  const char* bytes;  // nullptr: no file is written
  mode_t mode;
  const char* reason;
};

class LauncherFailureTest : public LauncherTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LauncherFailureTest, ReturnsFalse) {
  const FailureCase& c = GetParam();
  if (c.bytes != nullptr) WriteProgram("Viewer/sglmexec.exe", c.bytes, c.mode);
  // No wine to fall back on.
  setenv("PATH", (prefix_.root() + "/nothing-here").c_str(), 1);
  std::string reason;
  EXPECT_FALSE(StartProgram("C:\\Viewer\\sglmexec.exe", &reason));
  EXPECT_EQ(reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LauncherFailureTest,
    testing::Values(FailureCase{"Missing", nullptr, 0, "no such file"},
                    FailureCase{"ScriptWithoutExecuteBit", "#!/bin/sh\nexit 0\n", 0644,
                                "Permission denied"},
                    FailureCase{"NotAProgram", "just text\n", 0755, "Exec format error"},
                    FailureCase{"WindowsProgramWithoutWine", "MZ\x90", 0755,
                                "a Windows program needs wine, and there "
                                "is no wine on PATH"}),
    [](const testing::TestParamInfo<FailureCase>& case_info) {
      return std::string(case_info.param.name);
    });

TEST_F(LauncherTest, FolderOrUnmappedDriveIsNoProgram) {
  prefix_.MakeFolderOnC("Viewer/sglmexec.exe");
  std::string reason;
  EXPECT_FALSE(StartProgram("C:\\Viewer\\sglmexec.exe", &reason));
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_FALSE(StartProgram("Q:\\sglmexec.exe", &reason));
  EXPECT_EQ(reason, "no such file");
}

// Its output goes nowhere: an inherited pipe would keep `glimmora-setup | cat`
// waiting for the viewer, and its chatter would land in the user's terminal.
TEST_F(LauncherTest, StandardOutputAndErrorAreDevNull) {
  WriteProgram("Viewer/sglmexec.exe",
               "#!/bin/sh\nout=$(readlink /proc/$$/fd/1)\nerr=$(readlink /proc/$$/fd/2)\n"
               "printf '%s\\n%s\\n' \"$out\" \"$err\" > '" +
                   marker_ + ".tmp'\nmv '" + marker_ + ".tmp' '" + marker_ + "'\n");
  ASSERT_TRUE(StartProgram("C:\\Viewer\\sglmexec.exe"));
  EXPECT_EQ(WaitForMarker(), (std::vector<std::string>{"/dev/null", "/dev/null"}));
}

void IgnoreAlarm(int) {}

// A signal during the sleep must not cut it short.
TEST(SleepMillisecondsTest, SleepsTheWholeTimeThroughSignals) {
  struct sigaction action {};
  action.sa_handler = IgnoreAlarm;  // no SA_RESTART: nanosleep returns EINTR
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &saved), 0);
  itimerval timer{};
  timer.it_value.tv_usec = 20 * 1000;
  timer.it_interval.tv_usec = 20 * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);

  const auto start = std::chrono::steady_clock::now();
  SleepMilliseconds(150);
  const auto slept = std::chrono::steady_clock::now() - start;

  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &saved, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(150));
}

}  // namespace
}  // namespace platform
