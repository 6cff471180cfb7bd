#include "platform/names/drives.h"
#include "platform/base/ascii.h"
#include "platform/base/folder_stamp.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace platform {
namespace {

std::optional<std::string> Realpath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// True when `folder` is `root` or lies below it ("/" holds everything).
bool Holds(const std::string& root, std::string_view folder) {
  if (root.empty() || folder.substr(0, root.size()) != root) return false;
  if (folder.size() == root.size() || root.back() == '/') return true;
  return folder[root.size()] == '/';
}

}  // namespace

PrefixLocation PrefixFromEnvironment() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return {prefix, true};
  }
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
    home = variable;
  } else if (const passwd* entry = getpwuid(getuid());
             entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  }
  return {home + "/.wine", false};
}

Drives::Drives(PrefixLocation prefix, NameEncoding encoding)
    : prefix_(std::move(prefix)),
      encoding_(encoding),
      dosdevices_(prefix_.folder + "/dosdevices") {}

std::optional<std::string> Drives::HostFolder(char drive_letter) const {
  const char letter = AsciiLower(drive_letter);
  if (letter < 'a' || letter > 'z') return std::nullopt;
  std::string entry = dosdevices_ + "/" + letter + ":";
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

// Naming a host folder costs one stat of dosdevices instead of 26 realpath calls: the
// table is read again only when the folder's identity or stamp changes. The file system
// stamps changes with its coarse clock, so a change made later within the tick of the
// folder's last change leaves the stamp as it was: a table read in that tick is used for
// this call and read again next time (git's cure for its "racy" index entries).
const Drives::Table& Drives::CurrentTable() {
  struct stat st {};
  const bool exists = ::stat(dosdevices_.c_str(), &st) == 0;
  if (table_read_ && !table_racy_ && dosdevices_existed_ == exists &&
      (!exists || (dosdevices_identity_ == FolderIdentity::Of(st) &&
                   dosdevices_stamp_ == FolderStamp::Of(st)))) {
    return table_;
  }
  // The coarse clock as the entries are read: a stamp from this tick may yet hide a
  // change made later in the tick.
  const timespec read_at = CoarseNow();
  table_read_ = true;
  dosdevices_existed_ = exists;
  table_racy_ = false;
  if (exists) {
    dosdevices_identity_ = FolderIdentity::Of(st);
    dosdevices_stamp_ = FolderStamp::Of(st);
    table_racy_ = ChangedInTickOf(dosdevices_stamp_.LastChange(), read_at);
  }
  for (int i = 0; i < kLetterCount; ++i) {
    auto host = HostFolder(static_cast<char>('a' + i));
    table_[i] = host ? Realpath(*host).value_or(std::string()) : std::string();
  }
  return table_;
}

std::string Drives::WindowsNameOfResolvedHostFolder(std::string_view resolved_folder) {
  if (resolved_folder.empty() || resolved_folder.front() != '/') return std::string();
  const Table& table = CurrentTable();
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
  // Spelled in the code page; no code page that Wine gives has '/' as a trail byte.
  const std::optional<std::string> windows = encoding_.ToWindows(rest);
  if (!windows) return std::string();
  for (char c : *windows) name.push_back(c == '/' ? '\\' : c);
  while (name.size() > 3 && name.back() == '\\') name.pop_back();
  return name;
}

std::string Drives::WindowsNameOfHostFolder(std::string_view host_folder) {
  auto resolved = Realpath(std::string(host_folder));
  if (!resolved) return std::string();
  return WindowsNameOfResolvedHostFolder(*resolved);
}

}  // namespace platform
