#pragma once

#include <chrono>
#include <functional>
#include <string>

/// What a registration tells the user beside its result, and what it does while it
/// waits for another setup.
struct RegistrationHooks {
  /// A line for the user: the wait for another setup, a read-only profile left alone.
  std::function<void(const std::string& text)> note;
  /// Called while it waits for another setup's lock, at least every 100 ms; may end
  /// the process (nothing has been written yet).
  std::function<void()> while_waiting;
  /// How long it waits for another setup before it gives up.
  std::chrono::milliseconds lock_wait_limit = std::chrono::seconds(30);
};

/// Adds `albumPath` to the numbered entries of section Collections of the viewer
/// profile and raises Status/CollectionCount, unless the path is listed already in
/// any letter case. Returns the count read, or -1 when it was listed already.
///
/// A read-only viewer profile is left alone, with a note. A profile that cannot be
/// read or stored (a full disk, a read-only mount, an I/O error, a file the user may
/// not write), and a lock that another setup holds for the whole wait, throw platform::FileError
/// naming the profile, or the lock: the old profile stays whole.
int RegisterCollection(const std::string& albumPath, const RegistrationHooks& hooks = {});
