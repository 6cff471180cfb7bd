/*
 * Asks the host about its state through system calls and /proc, and changes process-wide settings
 * for an object's lifetime. Both scoped classes save the old setting on construction and restore
 * it on destruction, so nested objects must end in reverse order. TakeSnapshot turns a tree into a
 * map of text entries, and Changes compares two such maps.
 */
#include "support/host_probes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "support/prefix.h"

namespace fs = std::filesystem;

namespace testing_support {

std::optional<std::int64_t> HostFreeBytes(const std::string& host_path) {
  struct statvfs info {};
  if (::statvfs(host_path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

int OpenDescriptorCount() {
  int count = 0;
  // The iterator's own descriptor is open during the walk and counted too, so compare two counts
  // rather than rely on one.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

bool LeasesWork(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  // Also refused while the file is open elsewhere, so the path must be one nobody else holds.
  const bool granted = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
  if (granted) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  ::close(fd);
  return granted;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &saved_);
  // Ignored before the limit drops and restored after it rises, so no write meets the low limit
  // under the old handler.
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved_;
  // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit again.
  lowered.rlim_cur = bytes;
  active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, old_handler_);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name,
                                                     const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied at once, since setenv or unsetenv may invalidate getenv's pointer.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

namespace {
constexpr off_t kHashedFileSize = off_t{1} << 20;
}  // namespace

TreeSnapshot TakeSnapshot(const std::string& host_folder) {
  TreeSnapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(host_folder);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::ostringstream entry;
    entry << std::oct << (st.st_mode & 07777) << std::dec;
    if (S_ISLNK(st.st_mode)) {
      entry << " link -> " << fs::read_symlink(it->path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      entry << " folder";
    } else if (S_ISREG(st.st_mode) && st.st_size <= kHashedFileSize) {
      const std::string bytes = Prefix::ReadFile(path);
      // std::hash need only repeat within one run of the program, so compare snapshots from the
      // same run.
      entry << " file " << bytes.size() << " " << std::hash<std::string>()(bytes);
    } else if (S_ISREG(st.st_mode)) {
      // Large files are often sparse ones of many gigabytes: too slow to read.
      entry << " file " << st.st_size << " modified " << st.st_mtim.tv_sec << "."
            << st.st_mtim.tv_nsec;
    } else {
      entry << " other " << (st.st_mode & S_IFMT);
    }
    // With root "/tmp/t", "/tmp/t/a/b" becomes "/a/b"; a root ending in a slash would give "a/b".
    snapshot[path.substr(host_folder.size())] = entry.str();
  }
  return snapshot;
}

std::vector<std::string> Changes(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, entry] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      changed.push_back(path + " (removed)");
    } else if (it->second != entry) {
      changed.push_back(path + " (changed)");
    }
  }
  // Additions come after all removals and changes, so the whole list is not in path order.
  for (const auto& [path, entry] : after) {
    if (before.find(path) == before.end()) changed.push_back(path + " (added)");
  }
  return changed;
}

}  // namespace testing_support
