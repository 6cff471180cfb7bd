// A file-size limit (ulimit -f) below the size of a listed file, with SIGXFSZ at its
// default as a shell leaves it. The signal would end the setup without a word and leave
// a partial file; ignored, the write past the limit is the file error it should be.

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts the setup with a file-size limit of `bytes`: lowered in this process only
// around the start, as the started program inherits it.
Child StartWithFileSizeLimit(const Sandbox& sandbox, const std::string& package, rlim_t bytes) {
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = bytes;
  struct sigaction previous {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGXFSZ, &default_action, &previous);
  ::setrlimit(RLIMIT_FSIZE, &lowered);
  Child child = sandbox.Start(package);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  return child;
}

TEST(FileSizeLimitTest, AFileAboveTheLimitIsAFileErrorThatNamesIt) {
  Sandbox sandbox;
  const std::string package = sandbox.MakePackage(
      "pkg", "Big", {{"a.jpg", "AAAA"}, {"big.jpg", std::string(256 * 1024, 'b')}, {"c.jpg", "C"}});

  const RunResult run = Sandbox::Wait(StartWithFileSizeLimit(sandbox, package, 64 * 1024), 60s);

  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 2) << Describe(run);
  EXPECT_EQ(run.err, "glimmora-setup: c:\\viewer\\big\\big.jpg: disk full.\n");
  EXPECT_EQ(Sandbox::ReadFile(sandbox.C("Viewer/Big/a.jpg")), "AAAA");
  EXPECT_FALSE(fs::exists(sandbox.C("Viewer/Big/big.jpg")));
  EXPECT_FALSE(fs::exists(sandbox.C("Viewer/Big/c.jpg")));
  EXPECT_EQ(Sandbox::ReadFile(sandbox.ProfilePath()), Sandbox::kViewerProfile);
  EXPECT_EQ(sandbox.LaunchCount(), 0);
}

}  // namespace
}  // namespace faults
