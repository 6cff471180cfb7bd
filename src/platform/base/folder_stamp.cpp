/*
 * Takes a folder's two times from a stat result, compares stamps to the nanosecond, and judges
 * against the coarse clock whether a stamp is too fresh to rule out a later, unseen change.
 */
#include "platform/base/folder_stamp.h"

#include <cstdint>
#include <functional>

namespace platform {
namespace {

bool NotBefore(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

}  // namespace

// Out of line: the nanosecond fields are the host's, not every C library's.
FolderStamp FolderStamp::Of(const struct stat& st) { return {st.st_mtim, st.st_ctim}; }

std::size_t FolderIdentityHash::operator()(const FolderIdentity& id) const {
  // Without the multiplication, inode 1 on device 2 and inode 2 on device 1 would hash alike; the
  // unsigned product simply wraps.
  return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.ino) * 0x9E3779B97F4A7C15ULL ^
                                    static_cast<std::uint64_t>(id.dev));
}

bool FolderStamp::operator==(const FolderStamp& other) const {
  return mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec &&
         ctime.tv_sec == other.ctime.tv_sec && ctime.tv_nsec == other.ctime.tv_nsec;
}

const timespec& FolderStamp::LastChange() const { return NotBefore(ctime, mtime) ? ctime : mtime; }

bool ChangedInTickOf(const timespec& changed, const timespec& now) {
  // The nanosecond part may be negative: 1 s minus 995000000 ns gives 5000000 ns ahead, within the
  // 20000000 allowed.
  const long long ahead_ns = (static_cast<long long>(changed.tv_sec) - now.tv_sec) * 1000000000LL +
                             (changed.tv_nsec - now.tv_nsec);
  return ahead_ns >= 0 && ahead_ns <= kLongestTickMs * 1000000LL;
}

timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

}  // namespace platform
