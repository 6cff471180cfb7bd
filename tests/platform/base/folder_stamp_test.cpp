/*
 * Feeds made-up times to the folder stamp, so no result depends on the clock or on a real folder.
 */
#include "platform/base/folder_stamp.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Splits ms into seconds and nanoseconds: At(1005) is second 1700000001 plus 5000000 ns. A
// negative ms could give a negative tv_nsec.
timespec At(long long ms) {
  return timespec{static_cast<time_t>(1700000000 + ms / 1000),
                  static_cast<long>(ms % 1000) * 1000000};
}

TEST(FolderStampTest, AChangeInTheCurrentTickIsRacy) {
  struct Case {
    long long changed_ms;  // relative to now
    bool racy;
  };
  for (const Case& c :
       {Case{0, true}, Case{5, true}, Case{kLongestTickMs, true}, Case{kLongestTickMs + 1, false},
        Case{-1, false}, Case{-kLongestTickMs, false}, Case{3600 * 1000, false}}) {
    EXPECT_EQ(ChangedInTickOf(At(1000 + c.changed_ms), At(1000)), c.racy) << c.changed_ms << " ms";
  }
}

TEST(FolderStampTest, TheLaterOfTheTwoTimesIsTheLastChange) {
  struct stat st {};
  st.st_mtim = At(10);
  st.st_ctim = At(30);
  // At(10), At(30) and At(5) share one second, so the nanoseconds alone tell which time was
  // chosen.
  EXPECT_EQ(FolderStamp::Of(st).LastChange().tv_nsec, At(30).tv_nsec);
  st.st_ctim = At(5);
  EXPECT_EQ(FolderStamp::Of(st).LastChange().tv_nsec, At(10).tv_nsec);
  // Either time moving is a change.
  struct stat later = st;
  later.st_ctim.tv_nsec += 1;
  EXPECT_FALSE(FolderStamp::Of(st) == FolderStamp::Of(later));
  EXPECT_TRUE(FolderStamp::Of(st) == FolderStamp::Of(st));
}

}  // namespace
}  // namespace platform
