#include "shell/help_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/host_probes.h"

namespace {

namespace fs = std::filesystem;

/// A PATH holding only a folder of the test's own, and a way to put a stand-in
/// xdg-open there that writes down the arguments it was given.
class DesktopOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "help-opener-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "bin");
    path_.emplace("PATH", (dir_ / "bin").string());
  }
  void TearDown() override {
    path_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void PutXdgOpen(mode_t mode) {
    const fs::path script = dir_ / "bin" / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                          << "printf '%s\\n' \"$#\" \"$@\" > '" << Record().string() << ".part'\n"
                          << "mv '" << Record().string() << ".part' '" << Record().string()
                          << "'\n";
    chmod(script.c_str(), mode);
  }
  fs::path Record() const { return dir_ / "arguments"; }

  /// What the stand-in wrote, once it has run; "" when it never did.
  std::string WaitForRecord() const {
    for (int i = 0; i < 500 && !fs::exists(Record()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(Record());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::optional<testing_support::ScopedEnvironmentVariable> path_;
};

struct OpenCase {
  std::string helpFile;
  std::string argument;  ///< what xdg-open is given
};

void PrintTo(const OpenCase& openCase, std::ostream* out) { *out << openCase.helpFile; }

class DesktopOpenerArgumentTest : public DesktopOpenerTest,
                                  public testing::WithParamInterface<OpenCase> {};

TEST_P(DesktopOpenerArgumentTest, GivesXdgOpenTheHelpFileAlone) {
  PutXdgOpen(0755);
  ASSERT_TRUE(OpenWithDesktop(GetParam().helpFile));
  EXPECT_EQ(WaitForRecord(), "1\n" + GetParam().argument + "\n");
}

INSTANTIATE_TEST_SUITE_P(HelpFiles, DesktopOpenerArgumentTest,
                         testing::Values(OpenCase{"/opt/glimmora/glimmora-setup.HLP",
                                                  "/opt/glimmora/glimmora-setup.HLP"},
                                         OpenCase{"/x.y/My Setup.HLP", "/x.y/My Setup.HLP"},
                                         // A name that would pass for an option is made a path.
                                         OpenCase{"-setup.HLP", "./-setup.HLP"}));

TEST_F(DesktopOpenerTest, FailsWhenXdgOpenIsNotOnPath) {
  EXPECT_FALSE(OpenWithDesktop("/opt/glimmora/glimmora-setup.HLP"));
}

TEST_F(DesktopOpenerTest, FailsWhenXdgOpenCannotBeRun) {
  PutXdgOpen(0644);  // no execute bit: not even root may run it
  EXPECT_FALSE(OpenWithDesktop("/opt/glimmora/glimmora-setup.HLP"));
}

}  // namespace
