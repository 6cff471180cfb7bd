// Another setup holds the viewer profile's lock (stopped with Ctrl-Z in its
// registration, say). The setup copies its collection, says once that it waits for the
// other setup, and then either is ended by Ctrl-C, SIGTERM or SIGHUP at once (nothing
// has been written yet) or gives up after 30 s with the file-error box naming the
// lock. Either way the collection stays installed and the profile as it was.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char kWaiting[] =
    "glimmora-setup: waiting for another setup to finish with C:\\windows\\glimmora.ini (it "
    "holds C:\\windows\\glimmora.ini.lock)\n";

class HeldLockTest : public testing::Test {
 protected:
  void SetUp() override {
    package_ = sandbox_.MakePackage("pkg", "Sunsets", {{"a.jpg", "AAAA"}});
    holder_ =
        ::open(sandbox_.C("windows/glimmora.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(holder_, 0);
    ASSERT_EQ(::flock(holder_, LOCK_EX), 0);
  }
  void TearDown() override { ::close(holder_); }

  // The collection is in place, nothing registered, the viewer not started.
  void ExpectInstalledNotRegistered() {
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.C("Viewer/Sunsets/a.jpg")), "AAAA");
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.ProfilePath()), Sandbox::kViewerProfile);
    EXPECT_EQ(sandbox_.LaunchCount(), 0);
  }

  Sandbox sandbox_;
  std::string package_;
  int holder_ = -1;
};

class SignalWhileWaitingTest : public HeldLockTest, public testing::WithParamInterface<int> {};

TEST_P(SignalWhileWaitingTest, EndsTheSetupAtOnce) {
  const Child child = sandbox_.Start(package_);
  // Until it says that it waits.
  const auto give_up = Clock::now() + 20s;
  while (Sandbox::ReadFile(child.err_path).find("waiting for") == std::string::npos &&
         Clock::now() < give_up) {
    std::this_thread::sleep_for(10ms);
  }
  const auto signalled = Clock::now();
  ASSERT_EQ(::kill(child.pid, GetParam()), 0);
  const RunResult run = Sandbox::Wait(child, 25s);
  const auto took = Clock::now() - signalled;

  EXPECT_FALSE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 128 + GetParam()) << Describe(run);
  EXPECT_LT(took, 2s);
  EXPECT_EQ(run.err, std::string(kWaiting) +
                         "glimmora-setup: interrupted while waiting for another setup: the "
                         "collection is installed but not registered; run the setup again to "
                         "register it\n");
  ExpectInstalledNotRegistered();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWaitingTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

TEST_F(HeldLockTest, GivesUpAfterThirtySecondsNamingTheLock) {
  const auto start = Clock::now();
  const RunResult run = sandbox_.Run(package_, 60s);
  const auto took = Clock::now() - start;

  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 2) << Describe(run);
  EXPECT_GE(took, 30s);
  EXPECT_LT(took, 40s);
  EXPECT_EQ(run.err, std::string(kWaiting) +
                         "glimmora-setup: gave up waiting for C:\\windows\\glimmora.ini.lock "
                         "after 30 s: the collection is installed but not registered; run the "
                         "setup again when the other setup has finished\n"
                         "glimmora-setup: C:\\windows\\glimmora.ini.lock: lock violation.\n");
  ExpectInstalledNotRegistered();
}

}  // namespace
}  // namespace faults
