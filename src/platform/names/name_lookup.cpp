#include "platform/names/name_lookup.h"
#include "platform/base/ascii.h"
#include "platform/base/bounded_lru.h"
#include "platform/base/folder_stamp.h"
#include "platform/base/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/names/drives.h"
#include "platform/names/folder_listing.h"
#include "platform/text/code_page.h"

namespace platform {
namespace {

// The file system stamps a change with its coarse clock, so a second change within
// the tick of the first leaves the stamp as it was. A listing read in the tick of the
// folder's last change could miss a change made after the read without the stamp ever
// saying so (git's "racy" index entries). The cure here: wait for the tick to end
// before reading (at most one tick, and only for a folder changed just now); a listing
// that still cannot be read outside its stamp's tick is not trusted later.
//
// Returns true when the stamp is still in the current tick (racy) after waiting. A
// stamp well ahead of the clock (set by hand, or a clock that differs) is no change in
// the current tick: the next real change sets an earlier one, which moves it.
bool WaitOutTick(const FolderStamp& stamp) {
  for (int slept = 0; slept < kLongestTickMs; ++slept) {
    if (!ChangedInTickOf(stamp.LastChange(), CoarseNow())) return false;
    const timespec pause{0, 1000000};  // 1 ms
    nanosleep(&pause, nullptr);
  }
  return true;
}

struct FolderNames {
  FolderStamp stamp;
  bool racy = false;
  FolderListing listing;

  void Add(std::string name) {
    std::string folded = ToUpper(name);
    listing.Add(std::move(folded), std::move(name));
  }
  void Remove(const std::string& name) { listing.Remove(ToUpper(name), name); }
};

// A folder whose state an answer of LookUpFolder rests on: a folder where a name was
// matched in another letter case (the same names match the same way while its stamp
// stays), or the dosdevices folder of a drive that has no entry there.
struct FolderCheck {
  std::string path;
  bool exists = true;
  FolderIdentity key{};
  FolderStamp stamp;

  bool StillHolds() const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return !exists && errno == ENOENT;
    return exists && FolderIdentity::Of(st) == key && FolderStamp::Of(st) == stamp;
  }
};

// An answer of LookUpFolder: the host folder that names below a drive of a prefix were
// found to denote. Names matched in their own spelling need no check of their own:
// while the remembered host folder is the same folder, each of them is still there and
// is still what a lookup finds first.
struct RememberedFolder {
  std::string prefix;
  char drive = 0;  ///< upper case
  std::vector<std::string> names;
  std::string host_folder;
  FolderIdentity key{};
  std::vector<FolderCheck> checks;
  std::uint64_t last_use = 0;

  bool Answers(char other_drive, const std::string* other_names, std::size_t count) const {
    return drive == other_drive && names.size() == count &&
           std::equal(names.begin(), names.end(), other_names);
  }

  // One stat of the folder itself (its status is the caller's too), and one of each
  // folder where a name was matched in another case.
  bool StillHolds(struct stat& status) const {
    return ::stat(host_folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           FolderIdentity::Of(status) == key &&
           std::all_of(checks.begin(), checks.end(),
                       [](const FolderCheck& check) { return check.StillHolds(); });
  }
};

// A handful of folders is all an installation touches at a time; the least recently
// used listing goes when a new one would exceed this.
constexpr std::size_t kMaxFolders = 16;

class NameCache {
 public:
  /// The answer of a usable cached listing: an empty optional when the folder has no
  /// usable listing, else the real name (or "" when no entry folds to `folded`).
  std::optional<std::string> Find(const FolderIdentity& key, const struct stat& folder,
                                  std::string_view exact, const std::string& folded) {
    std::lock_guard<std::mutex> lock(mutex_);
    FolderNames* names = folders_.Find(key);
    if (names == nullptr) return std::nullopt;
    if (names->racy || !(names->stamp == FolderStamp::Of(folder))) {
      folders_.Erase(key);
      return std::nullopt;
    }
    const std::string* found = names->listing.Find(folded, exact);
    return found != nullptr ? *found : std::string();
  }

  /// Reads every entry of the folder into the cache and answers as Find does (the
  /// real name, or "" when none folds to `folded`); an empty optional when the folder
  /// cannot be read.
  std::optional<std::string> Fill(const std::string& host_folder, std::string_view exact,
                                  const std::string& folded) {
    UniqueFd fd(::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    // The stamp is taken before the first entry is read, so that a change made during
    // the read shows as a moved stamp; and the read starts only once the clock tick of
    // the folder's last change is over, so that no later change can keep that stamp.
    bool racy = true;
    for (int attempt = 0; attempt < 3 && racy; ++attempt) {
      if (::fstat(fd.get(), &st) != 0) return std::nullopt;
      racy = WaitOutTick(FolderStamp::Of(st));
    }
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) return std::nullopt;
    fd.Release();  // the folder stream owns it now
    FolderNames names;
    names.stamp = FolderStamp::Of(st);
    names.racy = racy;
    std::vector<std::string> read;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      read.emplace_back(name);
    }
    ::closedir(dir);
    // Entered in byte order, not in the file system's order: a list names its files in
    // much that order, and lookups one after the other then find their entries next to
    // each other in memory instead of each in a cold cache line.
    std::sort(read.begin(), read.end());
    names.listing.Reserve(read.size());
    for (std::string& name : read) names.Add(std::move(name));
    std::string answer;
    if (const std::string* found = names.listing.Find(folded, exact)) answer = *found;

    std::lock_guard<std::mutex> lock(mutex_);
    ++scans_;
    folders_.Put(FolderIdentity::Of(st), std::move(names));
    return answer;
  }

  void Forget(const FolderIdentity& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.Erase(key);
  }

  /// The layer's own change: the listing takes it and the folder's new stamp, which
  /// costs one stat. Another program's change to the folder between ours and that stat
  /// would be taken for ours; where the file system gives a changed folder a finer stamp
  /// once its stamp was read (multigrain time stamps), any later change moves the stamp.
  void Note(const std::string& host_folder, const std::string& name, bool created) {
    struct stat folder {};
    if (::stat(host_folder.c_str(), &folder) != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    FolderNames* names = folders_.Peek(FolderIdentity::Of(folder));
    if (names == nullptr) return;
    if (created) {
      names->Add(name);
    } else {
      names->Remove(name);
    }
    names->stamp = FolderStamp::Of(folder);
  }

  std::size_t scans() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scans_;
  }

 private:
  mutable std::mutex mutex_;
  BoundedLru<FolderIdentity, FolderNames, FolderIdentityHash> folders_{kMaxFolders};
  std::size_t scans_ = 0;
};

NameCache& Cache() {
  static NameCache* cache = new NameCache;  // lives to the very end of the process
  return *cache;
}

// The answers of LookUpFolder, per thread, found by comparing the names themselves: a
// lookup is asked for in nearly every call, and a key built, hashed and looked up under
// a lock cost more than the stat that checks the answer. The least recently used goes
// when a new one would exceed the bound.
constexpr std::size_t kMaxRemembered = 64;
thread_local std::vector<RememberedFolder> t_remembered;
thread_local std::uint64_t t_remembered_clock = 0;

RememberedFolder* FindRemembered(char drive, const std::string* names, std::size_t count) {
  for (RememberedFolder& folder : t_remembered) {
    if (folder.Answers(drive, names, count) && IsPrefixFolder(folder.prefix)) {
      folder.last_use = ++t_remembered_clock;
      return &folder;
    }
  }
  return nullptr;
}

void Remember(RememberedFolder folder) {
  folder.last_use = ++t_remembered_clock;
  if (t_remembered.size() < kMaxRemembered) {
    t_remembered.push_back(std::move(folder));
    return;
  }
  *std::min_element(t_remembered.begin(), t_remembered.end(),
                    [](const RememberedFolder& a, const RememberedFolder& b) {
                      return a.last_use < b.last_use;
                    }) = std::move(folder);
}

void Forget(const RememberedFolder* folder) {
  t_remembered.erase(t_remembered.begin() + (folder - t_remembered.data()));
}

int StatEntry(const std::string& path, struct stat* st, bool follow_links) {
  return follow_links ? ::stat(path.c_str(), st) : ::lstat(path.c_str(), st);
}

}  // namespace

std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                        const struct stat& folder_status, std::string_view name,
                                        bool follow_links, bool want_status) {
  FoundEntry found{std::string(name), {}};
  const FolderIdentity key = FolderIdentity::Of(folder_status);
  const std::string folded = ToUpper(name);

  // A listing that is current answers without asking the disk about other names.
  if (auto real = Cache().Find(key, folder_status, name, folded)) {
    if (real->empty()) return std::nullopt;
    if (!want_status) {
      found.name = std::move(*real);
      found.status_known = false;
      return found;
    }
    if (StatEntry(JoinHostPath(host_folder, *real), &found.status, follow_links) == 0) {
      found.name = std::move(*real);
      return found;
    }
    if (errno != ENOENT) return std::nullopt;
    Cache().Forget(key);  // gone between the note and now: read the folder again
  }

  if (StatEntry(JoinHostPath(host_folder, name), &found.status, follow_links) == 0) return found;
  if (errno != ENOENT || !S_ISDIR(folder_status.st_mode)) return std::nullopt;

  // A cached name that is gone was renamed away between our read and now: read the
  // folder again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto real = Cache().Fill(host_folder, name, folded);
    if (!real || real->empty()) return std::nullopt;
    if (StatEntry(JoinHostPath(host_folder, *real), &found.status, follow_links) == 0) {
      found.name = std::move(*real);
      return found;
    }
    if (errno != ENOENT) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> LookUpFolder(char drive, const std::string* names, std::size_t count,
                                        struct stat& status) {
  drive = AsciiUpper(drive);
  if (RememberedFolder* remembered = FindRemembered(drive, names, count)) {
    if (remembered->StillHolds(status)) return remembered->host_folder;
    Forget(remembered);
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
      check.key = FolderIdentity::Of(st);
      check.stamp = FolderStamp::Of(st);
    }
    answer.checks.push_back(std::move(check));
  }
  std::string folder = std::move(*drive_folder);
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode)) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    auto entry = LookUpEntryIn(folder, folder_status, names[i], /*follow_links=*/true);
    if (!entry || !S_ISDIR(entry->status.st_mode)) return std::nullopt;
    if (entry->name != names[i]) {
      answer.checks.push_back(FolderCheck{folder, true, FolderIdentity::Of(folder_status),
                                          FolderStamp::Of(folder_status)});
    }
    folder = JoinHostPath(folder, entry->name);
    folder_status = entry->status;
  }
  answer.prefix = PrefixFolder();
  answer.drive = drive;
  answer.names.assign(names, names + count);
  answer.host_folder = folder;
  answer.key = FolderIdentity::Of(folder_status);
  Remember(std::move(answer));
  status = folder_status;
  return folder;
}

std::size_t NameLookupScanCount() { return Cache().scans(); }

void NoteEntryCreated(const std::string& host_folder, const std::string& name) {
  Cache().Note(host_folder, name, true);
}

void NoteEntryRemoved(const std::string& host_folder, const std::string& name) {
  Cache().Note(host_folder, name, false);
}

}  // namespace platform
