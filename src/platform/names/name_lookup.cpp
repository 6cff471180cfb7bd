#include "platform/names/name_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/names/drives.h"
#include "platform/names/win_path.h"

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

namespace {

// The second half of a lookup, once the exact spelling was not found: the folder's
// cached names, read again when its stamp moved.
std::optional<FoundEntry> LookUpFoldedName(const std::string& host_folder,
                                           const struct stat& folder, std::string_view name,
                                           bool follow_links) {
  FoundEntry found{std::string(name), {}};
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

// A folder whose state an answer of LookUpFolder rests on: a folder where a name was
// matched in another letter case (the same names would match the same way while its
// stamp stays), or the dosdevices folder of a drive that has no entry there.
struct FolderCheck {
  std::string path;
  bool exists = true;
  FolderKey key{};
  Stamp stamp;

  bool StillHolds() const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return !exists && errno == ENOENT;
    return exists && FolderKey{st.st_dev, st.st_ino} == key && StampOf(st) == stamp;
  }
};

struct RememberedFolder {
  std::string host_folder;
  std::vector<FolderCheck> checks;
  std::uint64_t last_use = 0;
};

// The answers of LookUpFolder. Names matched in their own spelling need no check of
// their own: while the remembered host folder exists, each of them is still there and
// is still what a lookup finds first.
class FolderMemo {
 public:
  std::optional<RememberedFolder> Find(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(key);
    if (it == folders_.end()) return std::nullopt;
    it->second.last_use = ++use_clock_;
    return it->second;
  }

  void Store(const std::string& key, RememberedFolder folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (folders_.size() >= kMaxFolders && folders_.find(key) == folders_.end()) {
      folders_.erase(std::min_element(
          folders_.begin(), folders_.end(),
          [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; }));
    }
    folder.last_use = ++use_clock_;
    folders_[key] = std::move(folder);
  }

  void Forget(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.erase(key);
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.clear();
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, RememberedFolder> folders_;
  std::uint64_t use_clock_ = 0;
};

FolderMemo& Memo() {
  static FolderMemo* memo = new FolderMemo;  // lives to the very end of the process
  return *memo;
}

// Prefix, drive and names, each name preceded by its length so that no name can run
// into the next.
std::string MemoKey(char drive, const std::string* names, std::size_t count) {
  std::string key = PrefixFolder();
  key += '\0';
  key += static_cast<char>(drive >= 'a' && drive <= 'z' ? drive - 'a' + 'A' : drive);
  for (std::size_t i = 0; i < count; ++i) {
    key += std::to_string(names[i].size());
    key += ':';
    key += names[i];
  }
  return key;
}

}  // namespace

std::optional<FoundEntry> LookUpEntry(const std::string& host_folder, std::string_view name,
                                      bool follow_links) {
  FoundEntry found{std::string(name), {}};
  if (StatEntry(JoinHostPath(host_folder, name), &found.status, follow_links) == 0) return found;
  if (errno != ENOENT) return std::nullopt;

  struct stat folder {};
  if (::stat(host_folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return std::nullopt;
  return LookUpFoldedName(host_folder, folder, name, follow_links);
}

std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                        const struct stat& folder_status, std::string_view name,
                                        bool follow_links) {
  FoundEntry found{std::string(name), {}};
  if (StatEntry(JoinHostPath(host_folder, name), &found.status, follow_links) == 0) return found;
  if (errno != ENOENT || !S_ISDIR(folder_status.st_mode)) return std::nullopt;
  return LookUpFoldedName(host_folder, folder_status, name, follow_links);
}

std::optional<std::string> LookUpFolder(char drive, const std::string* names, std::size_t count,
                                        struct stat& status) {
  const std::string key = MemoKey(drive, names, count);
  if (auto remembered = Memo().Find(key)) {
    const bool holds = std::all_of(remembered->checks.begin(), remembered->checks.end(),
                                   [](const FolderCheck& check) { return check.StillHolds(); }) &&
                       ::stat(remembered->host_folder.c_str(), &status) == 0 &&
                       S_ISDIR(status.st_mode);
    if (holds) return std::move(remembered->host_folder);
    Memo().Forget(key);
  }

  auto drive_folder = DriveHostFolder(drive);
  if (!drive_folder) return std::nullopt;
  RememberedFolder answer;
  if (*drive_folder == "/") {
    // Z: without an entry of its own: it stays "/" while dosdevices gains no entry.
    FolderCheck check;
    check.path = PrefixFolder() + "/dosdevices";
    struct stat st {};
    check.exists = ::stat(check.path.c_str(), &st) == 0;
    if (check.exists) {
      check.key = FolderKey{st.st_dev, st.st_ino};
      check.stamp = StampOf(st);
    }
    answer.checks.push_back(std::move(check));
  }
  std::string folder = std::move(*drive_folder);
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode)) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<FoundEntry> entry = FoundEntry{names[i], {}};
    if (StatEntry(JoinHostPath(folder, names[i]), &entry->status, /*follow_links=*/true) != 0) {
      if (errno != ENOENT) return std::nullopt;
      entry = LookUpFoldedName(folder, folder_status, names[i], /*follow_links=*/true);
      if (!entry) return std::nullopt;
      answer.checks.push_back(FolderCheck{folder, true,
                                          FolderKey{folder_status.st_dev, folder_status.st_ino},
                                          StampOf(folder_status)});
    }
    if (!S_ISDIR(entry->status.st_mode)) return std::nullopt;
    folder = JoinHostPath(folder, entry->name);
    folder_status = entry->status;
  }
  answer.host_folder = folder;
  Memo().Store(key, std::move(answer));
  status = folder_status;
  return folder;
}

void ClearNameLookupCache() {
  Cache().Clear();
  Memo().Clear();
}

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
