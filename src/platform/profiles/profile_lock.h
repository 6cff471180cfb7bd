#pragma once
// A scoped advisory lock on a profile file, for a read-modify-write that spans
// several profile calls (read a count, write count + 1 and a new entry) and must not
// interleave with the same sequence in another process.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/unique_fd.h"
#include "platform/profiles/profile_store.h"

namespace platform {

/// How a lock waits while another process holds it.
struct ProfileLockWait {
  /// How long it waits before it gives up (timed_out()).
  std::chrono::milliseconds limit = std::chrono::seconds(30);
  /// Called once, with the lock file's Windows name, when another process is found
  /// holding the lock.
  std::function<void(const std::string& lock_name)> on_busy;
  /// Called between two tries, at least every 100 ms and at once after a signal; may
  /// end the process (a Ctrl-C while nothing has been written yet).
  std::function<void()> poll;
};

/// Holds flock(LOCK_EX) on "<profile>.lock" beside the profile file (beside a link's
/// target; the lock file's name is in small letters, so every spelling of the profile
/// name shares one lock) from construction to destruction. Waits while another holder
/// has it, up to the wait's limit. When the lock file cannot be made (a read-only or
/// missing folder), the work goes on without a lock.
class ProfileLock {
 public:
  ProfileLock(const ProfileHost& where, const ProfileLockWait& wait);
  /// Resolves the name as the profile functions do and waits as long as the default wait.
  explicit ProfileLock(std::string_view file_name);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  /// True when the lock is held.
  bool locked() const { return fd_.valid(); }
  /// True when another process held the lock for the whole wait.
  bool timed_out() const { return timed_out_; }
  /// The lock file's Windows name ("C:\windows\glimmora.ini.lock", its host path when
  /// no drive holds it) once another holder was found; empty otherwise.
  const std::string& windows_name() const { return windows_name_; }

 private:
  UniqueFd fd_;
  bool timed_out_ = false;
  std::string windows_name_;
};

}  // namespace platform
