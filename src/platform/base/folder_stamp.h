#pragma once
// Which folder a status names, and when it last changed: what a cache of a folder's
// contents checks, with one stat, before it trusts what it remembers.

#include <sys/stat.h>

#include <cstddef>
#include <ctime>

namespace platform {

/// The folder itself, whatever path led to it.
struct FolderIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FolderIdentity&) const = default;
  static FolderIdentity Of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
};

struct FolderIdentityHash {
  std::size_t operator()(const FolderIdentity& id) const;
};

/// A create, delete or rename in a folder moves both its modification and its change
/// time; either moving means the folder may hold other names now.
struct FolderStamp {
  timespec mtime{};
  timespec ctime{};
  bool operator==(const FolderStamp& other) const;
  static FolderStamp Of(const struct stat& st);
  /// The later of the two times: when the folder last changed.
  const timespec& LastChange() const;
};

/// The coarse clock that stamps changes ticks every 1 to 10 ms (the kernel's HZ);
/// a tick is taken as at most this long.
constexpr int kLongestTickMs = 20;

/// Whether a folder whose last change is `changed` may still change within the same
/// clock tick as seen at `now` (the coarse realtime clock) without its stamp moving:
/// `changed` is not before `now` and not more than a tick ahead of it. What was read
/// of such a folder cannot be trusted later (git's "racy" index entries). A stamp well
/// ahead of the clock was set by hand; the next real change moves it.
///
///   changed = now            => true
///   changed = now - 1 tick   => false (the tick is over)
///   changed = now + 5 ms     => true
///   changed = now + 1 hour   => false
bool ChangedInTickOf(const timespec& changed, const timespec& now);

/// The coarse realtime clock, the one that stamps changes.
timespec CoarseNow();

}  // namespace platform
