#pragma once
// Questions a test asks the host directly, past the code under test, and settings it
// changes for a scope: free bytes, open descriptors, leases, the file-size limit, an
// environment variable, and what a folder tree holds.

#include <sys/resource.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

/// The bytes an unprivileged user may still write on the file system of `host_path`,
/// as statvfs gives them; nothing when statvfs fails.
std::optional<std::int64_t> HostFreeBytes(const std::string& host_path);

/// The number of descriptors this process has open (an entry of /proc/self/fd each).
int OpenDescriptorCount();

/// Whether the file system of `host_path` grants write leases: the host's test that no
/// one else holds a file open. Where it grants none, sharing cannot be told.
bool LeasesWork(const std::string& host_path);

/// Lowers the file-size limit for a scope, with SIGXFSZ ignored so that a write past it
/// is cut short and the next fails with EFBIG instead of killing the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  /// Whether the limit could be lowered.
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
  bool active_ = false;
};

/// Sets (or, for nothing, removes) an environment variable for a scope.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

/// Each entry of a folder tree, by path below the tree's root ("/a/b"): its type and
/// mode, for a link its target, for a file its size and a hash of its bytes (beyond
/// 1 MiB its modification time instead).
using TreeSnapshot = std::map<std::string, std::string>;

/// Every entry of the tree at `host_folder` (links not followed).
TreeSnapshot TakeSnapshot(const std::string& host_folder);

/// The paths whose entry differs between two snapshots, each with "(added)",
/// "(removed)" or "(changed)".
std::vector<std::string> Changes(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace testing_support
