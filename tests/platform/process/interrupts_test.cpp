#include "platform/process/interrupts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace platform {
namespace {

/// Runs `body` in a child process and returns how it ended: the exit status, or
/// 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

class InterruptCatcherTest : public testing::TestWithParam<int> {};

// Caught, the signal waits for the catcher's owner; left alone, it ends the process
// once the catcher is gone, as if it had come then.
TEST_P(InterruptCatcherTest, RemembersTheSignalAndRaisesItWhenItEnds) {
  const int signal = GetParam();
  EXPECT_EQ(InChild([signal] {
              {
                const InterruptCatcher catcher;
                raise(signal);
                raise(SIGTERM);  // a second one does not replace the first
                if (CaughtInterrupt() != signal) return 1;
              }
              return 2;  // not reached: the catcher ends the process
            }),
            128 + signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptCatcherTest, testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(InterruptCatcherTest, NothingCaughtIsNothingRaised) {
  EXPECT_EQ(InChild([] {
              { const InterruptCatcher catcher; }
              return CaughtInterrupt() == 0 ? 0 : 1;
            }),
            0);
}

TEST(InterruptCatcherTest, ASignalIgnoredByWhoStartedUsStaysIgnored) {
  // nohup: a hang-up must not end the setup.
  EXPECT_EQ(InChild([] {
              std::signal(SIGHUP, SIG_IGN);
              {
                const InterruptCatcher catcher;
                raise(SIGHUP);
                if (CaughtInterrupt() != 0) return 1;
              }
              return 0;
            }),
            0);
}

TEST(EndBySignalTest, EndsByTheSignalEvenWhenItWasCaughtOrBlocked) {
  EXPECT_EQ(InChild([]() -> int {
              std::signal(SIGINT, [](int) {});
              sigset_t set;
              sigemptyset(&set);
              sigaddset(&set, SIGINT);
              sigprocmask(SIG_BLOCK, &set, nullptr);
              EndBySignal(SIGINT);
            }),
            128 + SIGINT);
}

// A stop asked for in the window: seen where a signal would be, never raised, and
// only while there is work to stop.
TEST(RequestStopTest, IsCaughtLikeASignalAndEndsNothing) {
  EXPECT_EQ(InChild([] {
              {
                const InterruptCatcher catcher;
                RequestStop();
                if (CaughtInterrupt() != kStopRequested) return 1;
              }
              return CaughtInterrupt() == 0 ? 0 : 2;  // gone with its catcher
            }),
            0);
}

TEST(RequestStopTest, OutsideACatcherAsksNothing) {
  EXPECT_EQ(InChild([] {
              RequestStop();
              const InterruptCatcher catcher;
              return CaughtInterrupt() == 0 ? 0 : 1;
            }),
            0);
}

TEST(RequestStopTest, ASignalCaughtFirstIsNotReplaced) {
  EXPECT_EQ(InChild([] {
              {
                const InterruptCatcher catcher;
                raise(SIGINT);
                RequestStop();
                if (CaughtInterrupt() != SIGINT) return 1;
              }
              return 2;  // not reached: the signal ends the process
            }),
            128 + SIGINT);
}

TEST(RequestStopTest, ASignalAfterAStopStillEndsTheProcess) {
  // `kill` means the process must go, even while a stop is being acted on.
  EXPECT_EQ(InChild([] {
              {
                const InterruptCatcher catcher;
                RequestStop();
                raise(SIGTERM);
                if (CaughtInterrupt() != SIGTERM) return 1;
              }
              return 2;  // not reached
            }),
            128 + SIGTERM);
}

// The poll is where a window hands its input to the copy: it runs in every check, may
// ask for the stop the same check then answers, and is not entered again from itself.
TEST(InterruptPollTest, RunsInEveryCheckAndItsStopIsAnsweredAtOnce) {
  int polls = 0;
  int nestedAnswer = -2;
  const InterruptCatcher catcher;
  {
    const InterruptPoll poll([&] {
      ++polls;
      nestedAnswer = CaughtInterrupt();  // from within the poll: no second poll
      if (polls == 3) RequestStop();
    });
    EXPECT_EQ(CaughtInterrupt(), 0);
    EXPECT_EQ(CaughtInterrupt(), 0);
    EXPECT_EQ(CaughtInterrupt(), kStopRequested);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(nestedAnswer, 0);
  }
  EXPECT_EQ(CaughtInterrupt(), kStopRequested);
  EXPECT_EQ(polls, 3) << "the poll is gone with its owner";
}

}  // namespace
}  // namespace platform
