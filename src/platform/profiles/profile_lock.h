#pragma once
// A scoped advisory lock on a profile file, for a read-modify-write that spans
// several profile calls (read a count, write count + 1 and a new entry) and must not
// interleave with the same sequence in another process.

#include <string_view>

#include "platform/base/unique_fd.h"

namespace platform {

/// Holds flock(LOCK_EX) on "<profile>.lock" beside the profile file that `file_name`
/// names (resolved as the profile functions resolve it; the lock file's name is in
/// small letters, so every spelling of the profile name shares one lock) from
/// construction to destruction. Waits while another holder has it. When the lock file
/// cannot be made (a read-only or missing folder), the work goes on without a lock.
class ProfileLock {
 public:
  explicit ProfileLock(std::string_view file_name);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  /// True when the lock is held.
  bool locked() const { return fd_.valid(); }

 private:
  UniqueFd fd_;
};

}  // namespace platform
