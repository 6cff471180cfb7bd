#include "platform/name_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/win_path.h"

namespace platform {
namespace {

struct FolderKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderKey&) const = default;
};

struct FolderKeyHash {
  std::size_t operator()(const FolderKey& key) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.ino) * 0x9E3779B97F4A7C15ULL ^
                                      static_cast<std::uint64_t>(key.dev));
  }
};

// What tells us that a folder changed behind our back: a rename, create or delete in
// it moves both its modification and its change time.
struct Stamp {
  timespec mtime{};
  timespec ctime{};
  bool operator==(const Stamp& other) const {
    return mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec &&
           ctime.tv_sec == other.ctime.tv_sec && ctime.tv_nsec == other.ctime.tv_nsec;
  }
};

Stamp StampOf(const struct stat& st) { return Stamp{st.st_mtim, st.st_ctim}; }

// The real names that fold to one key. Nearly always one, so the rest costs nothing.
struct Candidates {
  std::string first;  ///< the least in byte order
  std::vector<std::string> more;

  void Add(std::string name) {
    if (first.empty()) {
      first = std::move(name);
      return;
    }
    if (name == first || std::find(more.begin(), more.end(), name) != more.end()) return;
    if (name < first) std::swap(name, first);
    more.push_back(std::move(name));
  }
  /// False when nothing is left.
  bool Remove(const std::string& name) {
    if (name == first) {
      if (more.empty()) return false;
      auto least = std::min_element(more.begin(), more.end());
      first = std::move(*least);
      more.erase(least);
      return true;
    }
    more.erase(std::remove(more.begin(), more.end(), name), more.end());
    return true;
  }
};

struct FolderNames {
  Stamp stamp;
  std::unordered_map<std::string, Candidates> by_folded;
  std::uint64_t last_use = 0;
};

// A handful of folders is all an installation touches at a time; the least recently
// used one goes when a new one would exceed this.
constexpr std::size_t kMaxFolders = 16;

class NameCache {
 public:
  /// The cached real name for `folded` in the folder, filling or refilling the folder's
  /// names when they are missing, stale (`stamp` moved) or `force_fill` is set.
  std::optional<std::string> Find(const std::string& host_folder, const FolderKey& key,
                                  const Stamp& stamp, const std::string& folded, bool force_fill) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(key);
    if (it == folders_.end() || !(it->second.stamp == stamp) || force_fill) {
      if (it != folders_.end()) folders_.erase(it);
      auto names = Scan(host_folder);
      if (!names) return std::nullopt;
      EvictIfFull();
      it = folders_.emplace(key, std::move(*names)).first;
    }
    it->second.last_use = ++use_clock_;
    auto found = it->second.by_folded.find(folded);
    if (found == it->second.by_folded.end()) return std::nullopt;
    return found->second.first;
  }

  void Created(const FolderKey& key, const Stamp& stamp, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(key);
    if (it == folders_.end()) return;
    it->second.by_folded[ToUpper(name)].Add(name);
    it->second.stamp = stamp;
  }

  void Removed(const FolderKey& key, const Stamp& stamp, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(key);
    if (it == folders_.end()) return;
    auto entry = it->second.by_folded.find(ToUpper(name));
    if (entry != it->second.by_folded.end() && !entry->second.Remove(name)) {
      it->second.by_folded.erase(entry);
    }
    it->second.stamp = stamp;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.clear();
  }

  std::size_t scans() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scans_;
  }

 private:
  // Reads every entry of the folder. The stamp is taken before the first entry is read,
  // so a change made during the scan shows as a stale stamp on the next lookup.
  std::optional<FolderNames> Scan(const std::string& host_folder) {
    const int fd = ::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return std::nullopt;
    }
    ++scans_;
    FolderNames names;
    names.stamp = StampOf(st);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      std::string real(name);
      names.by_folded[ToUpper(real)].Add(std::move(real));
    }
    ::closedir(dir);
    return names;
  }

  void EvictIfFull() {
    if (folders_.size() < kMaxFolders) return;
    auto oldest = std::min_element(
        folders_.begin(), folders_.end(),
        [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
    folders_.erase(oldest);
  }

  mutable std::mutex mutex_;
  std::unordered_map<FolderKey, FolderNames, FolderKeyHash> folders_;
  std::uint64_t use_clock_ = 0;
  std::size_t scans_ = 0;
};

NameCache& Cache() {
  static NameCache* cache = new NameCache;  // lives to the very end of the process
  return *cache;
}

int StatEntry(const std::string& path, struct stat* st, bool follow_links) {
  return follow_links ? ::stat(path.c_str(), st) : ::lstat(path.c_str(), st);
}

}  // namespace

std::string JoinHostPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::optional<FoundEntry> LookUpEntry(const std::string& host_folder, std::string_view name,
                                      bool follow_links, const struct stat* folder_status) {
  FoundEntry found{std::string(name), {}};
  if (StatEntry(JoinHostPath(host_folder, name), &found.status, follow_links) == 0) return found;
  if (errno != ENOENT) return std::nullopt;

  struct stat folder {};
  if (folder_status != nullptr) {
    folder = *folder_status;
  } else if (::stat(host_folder.c_str(), &folder) != 0) {
    return std::nullopt;
  }
  if (!S_ISDIR(folder.st_mode)) return std::nullopt;
  const FolderKey key{folder.st_dev, folder.st_ino};
  const std::string folded = ToUpper(name);
  // A cached name that is gone was renamed away in the same clock tick as our scan:
  // read the folder again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto real = Cache().Find(host_folder, key, StampOf(folder), folded, attempt > 0);
    if (!real) return std::nullopt;
    if (StatEntry(JoinHostPath(host_folder, *real), &found.status, follow_links) == 0) {
      found.name = std::move(*real);
      return found;
    }
    if (errno != ENOENT) return std::nullopt;
  }
  return std::nullopt;
}

void ClearNameLookupCache() { Cache().Clear(); }

std::size_t NameLookupScanCount() { return Cache().scans(); }

void NoteEntryCreated(const std::string& host_folder, const std::string& name) {
  struct stat folder {};
  if (::stat(host_folder.c_str(), &folder) != 0) return;
  Cache().Created(FolderKey{folder.st_dev, folder.st_ino}, StampOf(folder), name);
}

void NoteEntryRemoved(const std::string& host_folder, const std::string& name) {
  struct stat folder {};
  if (::stat(host_folder.c_str(), &folder) != 0) return;
  Cache().Removed(FolderKey{folder.st_dev, folder.st_ino}, StampOf(folder), name);
}

}  // namespace platform
