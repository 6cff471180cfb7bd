#include "platform/names/drives.h"
#include "platform/base/ascii.h"
#include "platform/base/folder_stamp.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>

namespace platform {
namespace {

constexpr int kLetterCount = 26;

std::string DosDevicesFolder() { return PrefixFolder() + "/dosdevices"; }

std::optional<std::string> Realpath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// The file system stamps changes with its coarse clock: a change made later within
// the same tick leaves the stamp as it was. So a table read in the tick of the
// folder's last change may have missed a change made after the read; it is used for
// this call and read again next time (git's cure for its "racy" index entries).

// The resolved host folder of every drive, so that naming a host folder costs one stat
// of dosdevices instead of 26 realpath calls. It is read once per run and again only
// when the dosdevices folder's identity or stamp changes (or the table was racy).
struct DriveTable {
  bool valid = false;
  std::string prefix;
  bool dosdevices_exists = false;
  FolderIdentity identity;
  FolderStamp stamp;
  bool racy = false;
  std::array<std::string, kLetterCount> resolved;  ///< empty: no medium
};

std::mutex g_table_mutex;
DriveTable g_table;
std::uint64_t g_generation = 0;

// The resolved folder of every drive letter, from the cache when dosdevices is as it
// was; by value, so that the caller matches without holding the lock.
std::array<std::string, kLetterCount> CurrentDriveTable() {
  const std::string prefix = PrefixFolder();
  struct stat st {};
  const bool exists = ::stat((prefix + "/dosdevices").c_str(), &st) == 0;
  {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    if (g_table.valid && g_table.prefix == prefix && !g_table.racy &&
        g_table.dosdevices_exists == exists &&
        (!exists ||
         (g_table.identity == FolderIdentity::Of(st) && g_table.stamp == FolderStamp::Of(st)))) {
      return g_table.resolved;
    }
  }
  DriveTable table;
  // The coarse clock as the entries are read: a stamp from this tick may yet hide a
  // change made later in the tick.
  const timespec read_at = CoarseNow();
  table.prefix = prefix;
  table.dosdevices_exists = exists;
  if (exists) {
    table.identity = FolderIdentity::Of(st);
    table.stamp = FolderStamp::Of(st);
    table.racy = ChangedInTickOf(table.stamp.LastChange(), read_at);
  }
  for (int i = 0; i < kLetterCount; ++i) {
    if (auto host = DriveHostFolder(static_cast<char>('a' + i))) {
      table.resolved[i] = Realpath(*host).value_or(std::string());
    }
  }
  table.valid = true;
  std::lock_guard<std::mutex> lock(g_table_mutex);
  const bool changed =
      !(g_table.valid && g_table.prefix == table.prefix && g_table.resolved == table.resolved);
  g_table = table;
  if (changed) ++g_generation;
  return table.resolved;
}

// True when `folder` is `root` or lies below it ("/" holds everything).
bool Holds(const std::string& root, std::string_view folder) {
  if (root.empty() || folder.substr(0, root.size()) != root) return false;
  if (folder.size() == root.size() || root.back() == '/') return true;
  return folder[root.size()] == '/';
}

// The prefix folder in two parts, so that it can be compared without being built:
// $WINEPREFIX, or the home folder followed by "/.wine".
std::pair<std::string_view, std::string_view> PrefixParts() {
  constexpr std::string_view kBelowHome = "/.wine";
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return {prefix, {}};
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return {home, kBelowHome};
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return {entry->pw_dir, kBelowHome};
  }
  return {{}, kBelowHome};
}

}  // namespace

std::string PrefixFolder() {
  const auto [head, tail] = PrefixParts();
  std::string folder;
  folder.reserve(head.size() + tail.size());
  folder += head;
  folder += tail;
  return folder;
}

bool IsPrefixFolder(std::string_view folder) {
  const auto [head, tail] = PrefixParts();
  return folder.size() == head.size() + tail.size() && folder.starts_with(head) &&
         folder.ends_with(tail);
}

std::optional<std::string> DriveHostFolder(char drive_letter) {
  const char letter = AsciiLower(drive_letter);
  if (letter < 'a' || letter > 'z') return std::nullopt;
  std::string entry = DosDevicesFolder() + "/" + letter + ":";
  struct stat st {};
  if (::stat(entry.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    return entry;
  }
  // Only a missing entry gives Z: its fallback; a link to nowhere is a drive with no
  // medium like any other.
  if (letter == 'z' && errno == ENOENT && ::lstat(entry.c_str(), &st) != 0 && errno == ENOENT) {
    return std::string("/");
  }
  return std::nullopt;
}

std::string WindowsNameOfResolvedHostFolder(std::string_view resolved_folder) {
  if (resolved_folder.empty() || resolved_folder.front() != '/') return std::string();
  const auto table = CurrentDriveTable();
  int best = -1;
  for (int i = 0; i < kLetterCount; ++i) {
    // The deepest drive wins; between drives on one folder, the first letter.
    if (Holds(table[i], resolved_folder) && (best < 0 || table[i].size() > table[best].size())) {
      best = i;
    }
  }
  if (best < 0) return std::string();
  std::string name;
  name.push_back(static_cast<char>('A' + best));
  name += ":\\";
  std::string_view rest = resolved_folder.substr(table[best].size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  for (char c : rest) name.push_back(c == '/' ? '\\' : c);
  while (name.size() > 3 && name.back() == '\\') name.pop_back();
  return name;
}

std::string WindowsNameOfHostFolder(std::string_view host_folder) {
  auto resolved = Realpath(std::string(host_folder));
  if (!resolved) return std::string();
  return WindowsNameOfResolvedHostFolder(*resolved);
}

}  // namespace platform
