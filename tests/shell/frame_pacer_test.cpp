#include "shell/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::milliseconds;

// Readings of FrameOver at the given times, with a paint recorded where asked.
struct PacerStep {
  int atMs;
  bool frameOver;
  bool paint;
};

TEST(FramePacerTest, AllowsOnePaintAFrame) {
  const PacerStep steps[] = {
      {0, true, true},                          // nothing painted yet
      {0, false, false},                        // same instant
      {15, false, false},                       // one millisecond short of a frame
      {16, true, false},                        // a frame after the paint at 0, unpainted
      {17, true, true},                         // still over until a paint
      {32, false, false},                       // 15 ms after the paint at 17
      {33, true, true},   {5000, true, false},  // a long pause
  };
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  const auto start = now;
  FramePacer pacer([&now] { return now; });
  for (const PacerStep& step : steps) {
    now = start + milliseconds(step.atMs);
    EXPECT_EQ(pacer.FrameOver(), step.frameOver) << "at " << step.atMs << " ms";
    if (step.paint) pacer.Painted();
  }
}

TEST(FramePacerTest, ACleanStartIsOverWhateverTheClockSays) {
  // A steady clock may start near zero (boot time): the first paint is never held.
  FramePacer pacer([] { return std::chrono::steady_clock::time_point{}; });
  EXPECT_TRUE(pacer.FrameOver());
}

}  // namespace
