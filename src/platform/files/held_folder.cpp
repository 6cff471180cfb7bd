#include "platform/files/held_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/files/file_info.h"
#include "platform/names/drives.h"
#include "platform/names/name_lookup.h"
#include "platform/names/path_names.h"
#include "platform/names/resolve.h"
#include "platform/text/text_conversion.h"

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

FolderIdentity IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FolderIdentity::Of(st);
}

// True when the folder open at `fd` is `top` or lies below it: walked up through ".."
// (which the kernel takes from the folder itself, not from a path) until `top` or the
// root, whose ".." is itself. A bind mount or a moved folder is judged where it is now.
bool LiesInside(int fd, const FolderIdentity& top) {
  FolderIdentity here = IdentityOf(fd);
  if (here == top) return true;
  UniqueFd current;
  int at = fd;
  // Deeper than any real tree: a file system that loops is not inside.
  for (int depth = 0; depth < 4096; ++depth) {
    UniqueFd parent(::openat(at, "..", kFolderFlags));
    if (!parent.valid()) return false;
    const FolderIdentity up = IdentityOf(parent.get());
    if (up == top) return true;
    if (up == here) return false;
    here = up;
    current = std::move(parent);
    at = current.get();
  }
  return false;
}

// Opens the folder `name` of the folder open at `parent` without following a link; a
// link is followed only when the folder it leads to lies inside `top` (EACCES for a
// link that leads out).
ErrorOr<UniqueFd> OpenFolderStep(int parent, const std::string& name, const FolderIdentity& top) {
  UniqueFd fd(::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW));
  if (fd.valid()) return fd;
  if (errno != ELOOP && errno != ENOTDIR) return Error::FromErrno(errno);
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
    return Error::FromErrno(ENOTDIR);
  }
  UniqueFd followed(::openat(parent, name.c_str(), kFolderFlags));
  if (!followed.valid()) return Error::FromErrno(errno);
  if (!LiesInside(followed.get(), top)) return Error::FromErrno(EACCES);
  return followed;
}

// The components of a host path below `folder` ("/p/c:" and "/p/c:/a/b" => {a, b});
// empty optional when `path` does not lie below `folder`.
std::optional<std::vector<std::string>> HostComponentsBelow(const std::string& folder,
                                                            const std::string& path) {
  std::vector<std::string> parts;
  if (path == folder) return parts;
  std::string_view rest(path);
  if (folder == "/") {
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    rest.remove_prefix(1);
  } else {
    if (rest.substr(0, folder.size()) != folder || rest.size() <= folder.size() ||
        rest[folder.size()] != '/') {
      return std::nullopt;
    }
    rest.remove_prefix(folder.size() + 1);
  }
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

ErrorOr<HeldFolder> HeldFolder::Open(std::string_view windows_folder) {
  const std::optional<ResolvedPath> resolved = Resolve(windows_folder);
  if (!resolved) return kNameNamesNothing;
  if (!resolved->exists) return Error::FromErrno(ENOENT);
  std::string full_name = resolved->full_name;
  if (full_name.size() > 3 && full_name.back() == '\\') full_name.pop_back();
  const std::optional<std::string> drive = DriveHostFolder(full_name.front());
  const std::string host = resolved->HostPath();
  const auto parts = drive ? HostComponentsBelow(*drive, host) : std::nullopt;
  if (!parts) return kNameNamesNothing;

  UniqueFd folder(::open(drive->c_str(), kFolderFlags));
  if (!folder.valid()) return Error::FromErrno(errno);
  const FolderIdentity top = IdentityOf(folder.get());
  for (const std::string& part : *parts) {
    ErrorOr<UniqueFd> next = OpenFolderStep(folder.get(), part, top);
    if (!next) return next.error();
    folder = std::move(*next);
  }

  HeldFolder held;
  held.identity_ = IdentityOf(folder.get());
  held.fd_ = std::move(folder);
  held.full_name_ = std::move(full_name);
  held.host_path_ = host;
  held.encoding_ = DefaultNameEncoding();
  std::string prefix = held.full_name_;
  if (prefix.back() != '\\') prefix.push_back('\\');
  held.prefix_size_ = prefix.size();
  // The name was resolved, so it has a spelling in Unicode.
  held.folded_prefix_ = held.encoding_.FoldWindowsText(prefix).value_or(std::string());
  return held;
}

bool HeldFolder::StillInPlace() const {
  const ErrorOr<HeldFolder> again = Open(full_name_ + "\\");
  return again && again->identity_ == identity_;
}

ErrorOr<HeldEntry> HeldFolder::Find(std::string_view windows_path, bool* below) const {
  if (below != nullptr) *below = false;
  const std::optional<std::string> full = FullPathName(windows_path);
  if (!full || full->size() <= prefix_size_ || folded_prefix_.empty() ||
      encoding_.FoldWindowsText(std::string_view(*full).substr(0, prefix_size_)) !=
          folded_prefix_) {
    return kNameNamesNothing;
  }
  if (below != nullptr) *below = true;
  // A full name has single separators; one at its end names a folder, no file.
  const std::string_view rest = std::string_view(*full).substr(prefix_size_);
  std::vector<std::string_view> parts = SplitComponents(rest);
  for (const std::string_view part : parts) {
    // "..": Wine's full name of a folder "...", which would lead up and out.
    if (part.empty() || part == "." || part == ".." || HasForbiddenCharacter(part)) {
      return kNameNamesNothing;
    }
  }
  // A name the viewer could not open is never made: a device, or one too long.
  if (IsDosDeviceName(parts.back()) || CountCharacters(*full) > kMaxAnsiPathCharacters) {
    return kNameNamesNothing;
  }

  HeldEntry entry;
  entry.folder_fd = fd_.get();
  entry.folder_host = host_path_;
  entry.full_name = *full;
  struct stat folder_status {};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // One status of the folder, from its descriptor, checks the cached names against it.
    if (::fstat(entry.folder_fd, &folder_status) != 0) return Error::FromErrno(errno);
    // In its host spelling; an ASCII name is that already.
    std::string_view part = parts[i];
    std::optional<std::string> host_part;
    if (!IsAsciiText(part)) {
      host_part = encoding_.ToHost(part);
      if (!host_part) return kNameNamesNothing;
      part = *host_part;
    }
    const std::optional<FoundEntry> found = LookUpEntryIn(
        entry.folder_host, folder_status, part, /*follow_links=*/false, /*want_status=*/false);
    std::string name = found ? found->name : std::string(part);
    if (i + 1 < parts.size()) {
      if (!found) return kNameNamesNothing;
      ErrorOr<UniqueFd> next = OpenFolderStep(entry.folder_fd, name, identity_);
      if (!next) return next.error();
      entry.folder_host = JoinHostPath(entry.folder_host, name);
      entry.subfolder = std::move(*next);
      entry.folder_fd = entry.subfolder.get();
      continue;
    }
    entry.name = std::move(name);
    if (found) {
      // The status is the descriptor's folder's own: whatever the path now leads to.
      if (::fstatat(entry.folder_fd, entry.name.c_str(), &entry.status, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.exists = true;
      } else if (errno != ENOENT) {
        return Error::FromErrno(errno);
      }
    }
  }
  return entry;
}

Status TryRemoveFile(const HeldEntry& entry) {
  if (!entry.exists) return Error::FromErrno(ENOENT);
  // As for a resolved name: a folder is no file, and a file without the owner's write
  // bit is read-only, which root would otherwise delete without a word.
  const mode_t mode = entry.status.st_mode;
  if (S_ISDIR(mode) || (S_ISREG(mode) && (mode & S_IWUSR) == 0)) {
    return Error::FromErrno(EACCES);
  }
  if (::unlinkat(entry.folder_fd, entry.name.c_str(), 0) != 0) return Error::FromErrno(errno);
  struct stat folder {};
  if (::fstat(entry.folder_fd, &folder) == 0) NoteEntryRemoved(folder, entry.name);
  return {};
}

}  // namespace platform
