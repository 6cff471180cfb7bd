#pragma once
// Ctrl-C, SIGTERM and SIGHUP while the setup is in the middle of something it must
// either finish or clean up: caught and acted on at a safe point, or held back. A
// window's own stop (Escape, the close box) comes the same way, without a signal.

#include <functional>

namespace platform {

/// What CaughtInterrupt gives after RequestStop: a stop with no signal behind it, so
/// nothing is raised when the catcher ends.
inline constexpr int kStopRequested = -1;

/// While one lives, SIGINT, SIGTERM and SIGHUP do not end the process: the first of
/// them is remembered (CaughtInterrupt) for the work in progress to stop where it
/// can clean up and then call EndBySignal. The earlier handling comes back when it
/// ends; a signal caught and not acted on is raised again then, so that a catcher
/// with no one polling it makes a signal wait until the work it guards is done.
/// (Handled, not blocked: a thread the setup did not start may be the one that
/// receives a signal sent to the process.)
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

/// The signal caught while an InterruptCatcher lives, kStopRequested after RequestStop,
/// 0 when none came. Runs the InterruptPoll first, when one lives.
int CaughtInterrupt();

/// Asks the work an InterruptCatcher guards to stop where a signal would stop it (the
/// user closed the window). Nothing when no catcher lives (the work is past stopping,
/// or not begun). A signal, before or after, is still what CaughtInterrupt gives and
/// what ends the process when the catcher ends.
void RequestStop();

/// While one lives, CaughtInterrupt runs `poll` before it answers: a window takes its
/// input there (the copy asks between two buffers), and may call RequestStop. The
/// poll is not run again from within itself.
class InterruptPoll {
 public:
  explicit InterruptPoll(std::function<void()> poll);
  ~InterruptPoll();
  InterruptPoll(const InterruptPoll&) = delete;
  InterruptPoll& operator=(const InterruptPoll&) = delete;
};

/// Ends the process as `signal` would have (its default action), so that whoever
/// started the setup sees the conventional status: 130 for SIGINT in a shell.
[[noreturn]] void EndBySignal(int signal);

}  // namespace platform
