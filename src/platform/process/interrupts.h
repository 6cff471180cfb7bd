#pragma once
// Ctrl-C, SIGTERM and SIGHUP while the setup is in the middle of something it must
// either finish or clean up: caught and acted on at a safe point, or held back.

namespace platform {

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

/// The signal caught while an InterruptCatcher lives, 0 when none came.
int CaughtInterrupt();

/// Ends the process as `signal` would have (its default action), so that whoever
/// started the setup sees the conventional status: 130 for SIGINT in a shell.
[[noreturn]] void EndBySignal(int signal);

}  // namespace platform
