#include "platform/names/name_lookup.h"
#include "platform/base/ascii.h"
#include "platform/base/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/names/short_names.h"
#include "platform/text/unicode_case.h"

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

int StatEntry(const std::string& path, struct stat* st, bool follow_links) {
  return follow_links ? ::stat(path.c_str(), st) : ::lstat(path.c_str(), st);
}

}  // namespace

bool NameLookup::FolderCheck::StillHolds() const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return !exists && errno == ENOENT;
  return exists && FolderIdentity::Of(st) == key && FolderStamp::Of(st) == stamp;
}

// One stat of the folder itself (its status is the caller's too), and one of each
// folder where a name was matched in another case.
bool NameLookup::RememberedFolder::StillHolds(struct stat& status) const {
  return ::stat(host_folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         FolderIdentity::Of(status) == key &&
         std::all_of(checks.begin(), checks.end(),
                     [](const FolderCheck& check) { return check.StillHolds(); });
}

std::optional<std::string> NameLookup::FindListed(const FolderIdentity& key,
                                                  const struct stat& folder, std::string_view exact,
                                                  const std::string& folded) {
  Listing* listing = listings_.Find(key);
  if (listing == nullptr) return std::nullopt;
  if (listing->racy || !(listing->stamp == FolderStamp::Of(folder))) {
    listings_.Erase(key);
    return std::nullopt;
  }
  const std::string* found = listing->names.Find(folded, exact);
  if (found != nullptr) return *found;
  return FindShortName(*listing, exact);
}

std::string NameLookup::FindShortName(Listing& listing, std::string_view name) {
  // Most names cannot be a computed short name: they cost no short name of an entry.
  if (!LooksLikeComputedShortName(name)) return {};
  if (!listing.short_names) {
    auto& short_names = listing.short_names.emplace();
    listing.names.ForEachName([&short_names](const std::string& entry) {
      std::string short_name = ShortNameOf(entry);
      // A name that is its own short name is found by its own spelling already.
      if (short_name.empty() || short_name == entry) return;
      short_names.emplace(std::move(short_name), entry);  // the first in byte order stays
    });
  }
  const auto found = listing.short_names->find(FoldName(name));
  return found != listing.short_names->end() ? found->second : std::string();
}

std::optional<std::string> NameLookup::ReadListing(const std::string& host_folder,
                                                   std::string_view exact,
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
  Listing listing;
  listing.stamp = FolderStamp::Of(st);
  listing.racy = racy;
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
  listing.names.Reserve(read.size());
  for (std::string& name : read) {
    std::string folded_name = FoldName(name);
    listing.names.Add(std::move(folded_name), std::move(name));
  }
  std::string answer;
  if (const std::string* found = listing.names.Find(folded, exact)) {
    answer = *found;
  } else {
    answer = FindShortName(listing, exact);
  }
  ++scans_;
  listings_.Put(FolderIdentity::Of(st), std::move(listing));
  return answer;
}

// The layer's own change: the listing takes it and the folder's new stamp, which costs
// one stat. Another program's change to the folder between ours and that stat would be
// taken for ours; where the file system gives a changed folder a finer stamp once its
// stamp was read (multigrain time stamps), any later change moves the stamp.
void NameLookup::Note(const struct stat& folder, const std::string& name, bool created) {
  Listing* listing = listings_.Peek(FolderIdentity::Of(folder));
  if (listing == nullptr) return;
  if (created) {
    listing->names.Add(FoldName(name), name);
  } else {
    listing->names.Remove(FoldName(name), name);
  }
  listing->short_names.reset();
  listing->stamp = FolderStamp::Of(folder);
}

std::optional<FoundEntry> NameLookup::LookUpEntryIn(const std::string& host_folder,
                                                    const struct stat& folder_status,
                                                    std::string_view name, bool follow_links,
                                                    bool want_status) {
  FoundEntry found{std::string(name), {}};
  const FolderIdentity key = FolderIdentity::Of(folder_status);
  const std::string folded = FoldName(name);

  // A listing that is current answers without asking the disk about other names.
  if (auto real = FindListed(key, folder_status, name, folded)) {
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
    listings_.Erase(key);  // gone between the note and now: read the folder again
  }

  if (StatEntry(JoinHostPath(host_folder, name), &found.status, follow_links) == 0) return found;
  if (errno != ENOENT || !S_ISDIR(folder_status.st_mode)) return std::nullopt;

  // A cached name that is gone was renamed away between our read and now: read the
  // folder again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto real = ReadListing(host_folder, name, folded);
    if (!real || real->empty()) return std::nullopt;
    if (StatEntry(JoinHostPath(host_folder, *real), &found.status, follow_links) == 0) {
      found.name = std::move(*real);
      return found;
    }
    if (errno != ENOENT) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> NameLookup::LookUpFolder(const FolderName& folder, struct stat& status) {
  if (RememberedFolder* remembered = remembered_.Find(folder.text)) {
    if (remembered->folder == folder.path && remembered->StillHolds(status)) {
      return remembered->host_folder;
    }
    remembered_.Erase(folder.text);
  }

  auto drive_folder = drives_.HostFolder(folder.path.drive);
  if (!drive_folder) return std::nullopt;
  RememberedFolder answer;
  if (*drive_folder == "/") {
    // Z: without an entry of its own: it stays "/" while dosdevices gains no entry.
    FolderCheck check;
    check.path = drives_.dosdevices();
    struct stat st {};
    check.exists = ::stat(check.path.c_str(), &st) == 0;
    if (check.exists) {
      check.key = FolderIdentity::Of(st);
      check.stamp = FolderStamp::Of(st);
    }
    answer.checks.push_back(std::move(check));
  }
  std::string host = std::move(*drive_folder);
  struct stat host_status {};
  if (::stat(host.c_str(), &host_status) != 0 || !S_ISDIR(host_status.st_mode)) {
    return std::nullopt;
  }
  for (const std::string& component : folder.path.components) {
    const std::optional<std::string> name = encoding_.ToHost(component);
    if (!name) return std::nullopt;
    auto entry = LookUpEntryIn(host, host_status, *name, /*follow_links=*/true);
    if (!entry || !S_ISDIR(entry->status.st_mode)) return std::nullopt;
    if (entry->name != *name) {
      answer.checks.push_back(
          FolderCheck{host, true, FolderIdentity::Of(host_status), FolderStamp::Of(host_status)});
    }
    host = JoinHostPath(host, entry->name);
    host_status = entry->status;
  }
  answer.folder = folder.path;
  answer.host_folder = host;
  answer.key = FolderIdentity::Of(host_status);
  remembered_.Put(folder.text, std::move(answer));
  status = host_status;
  return host;
}

void NameLookup::NoteEntryCreated(const std::string& host_folder, const std::string& name) {
  struct stat folder {};
  if (::stat(host_folder.c_str(), &folder) == 0) Note(folder, name, /*created=*/true);
}

void NameLookup::NoteEntryRemoved(const std::string& host_folder, const std::string& name) {
  struct stat folder {};
  if (::stat(host_folder.c_str(), &folder) == 0) Note(folder, name, /*created=*/false);
}

void NameLookup::NoteEntryCreated(const struct stat& folder_now, const std::string& name) {
  Note(folder_now, name, /*created=*/true);
}

void NameLookup::NoteEntryRemoved(const struct stat& folder_now, const std::string& name) {
  Note(folder_now, name, /*created=*/false);
}

}  // namespace platform
