#pragma once
// When the setup dialog puts a change of one of its controls on screen. The procedure
// reports from inside a blocked event loop, so the dialog paints each change itself;
// on an X server every paint costs a round trip, which the procedure would pay for
// every file. A change that comes less than a frame after the control's last paint is
// held, and painted with the next change that finds a frame over, or when the dialog
// must show its final state (a message box, the end).

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class FramePacer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  /// One frame of a 60 Hz screen.
  static constexpr std::chrono::milliseconds kFrame{16};

  explicit FramePacer(Clock clock = std::chrono::steady_clock::now) : clock_(std::move(clock)) {}

  /// True when a change made now may be painted now: nothing was painted yet, or the
  /// last paint was a frame ago or more. With paints at 0 ms:
  ///   now 0 ms, 15 ms         =>  false (held)
  ///   now 16 ms, 40 ms        =>  true
  ///   never painted           =>  true
  bool FrameOver() { return !last_paint_ || clock_() - *last_paint_ >= kFrame; }

  /// Records a paint made now.
  void Painted() { last_paint_ = clock_(); }

  /// Replaces the clock (tests).
  void SetClock(Clock clock) { clock_ = std::move(clock); }

 private:
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> last_paint_;
};
