#include "platform/names/win_path.h"

#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/names/drives.h"
#include "platform/names/working_folder.h"

namespace platform {
namespace {

// Only a path that is not drive-absolute needs the current directory, so an absolute
// name costs no question about it. `current` receives the current directory when it was
// asked for.
std::optional<FullPath> MakeFull(std::string_view path,
                                 std::shared_ptr<const WorkingFolder>* current = nullptr) {
  const PathKind kind = ClassifyPath(path);
  if (kind == PathKind::kDriveAbsolute || kind == PathKind::kEmpty || kind == PathKind::kNetwork) {
    return MakeFullPath(path, std::optional<FullPath>());
  }
  std::shared_ptr<const WorkingFolder> folder = CurrentWorkingFolder();
  auto full = MakeFullPath(path, folder->parsed);
  if (current != nullptr) *current = std::move(folder);
  return full;
}

// True for a relative path of one plain name ("a.jpg", "a.jpg. ", not "..", "...",
// "a\b"): its folder is the current directory itself, whatever its Windows name.
bool IsNameInCurrentDirectory(std::string_view path) {
  if (ClassifyPath(path) != PathKind::kRelative) return false;
  const std::vector<std::string_view> parts = SplitComponents(path);
  return parts.size() == 1 && parts[0].find_first_not_of(". ") != std::string_view::npos;
}

// The host folder of the current directory, with a fresh status of "." checked to be the
// folder remembered (a chdir behind the layer's back, or a folder moved or replaced, is
// read again). Empty optional when it cannot be read.
std::optional<std::string> CurrentHostFolder(struct stat& status,
                                             std::shared_ptr<const WorkingFolder> folder) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0 || !folder) folder = CurrentWorkingFolder();
    if (folder->host.empty()) return std::nullopt;
    if (::stat(".", &status) == 0 && status.st_dev == folder->dev && status.st_ino == folder->ino &&
        S_ISDIR(status.st_mode)) {
      return folder->host;
    }
    ForgetCurrentDirectory();
  }
  return std::nullopt;
}

std::optional<ResolvedPath> ResolvePath(std::string_view windows_path, bool want_status);

}  // namespace

std::optional<std::string> FullPathName(std::string_view path) {
  auto full = MakeFull(path);
  if (!full) return std::nullopt;
  return FormatFullPath(*full);
}

namespace {

std::optional<ResolvedPath> ResolvePath(std::string_view windows_path, bool want_status) {
  std::shared_ptr<const WorkingFolder> current;
  auto full = MakeFull(windows_path, &current);
  if (!full) return std::nullopt;
  for (const std::string& component : full->components) {
    if (HasForbiddenCharacter(component)) return std::nullopt;
  }
  ResolvedPath resolved;
  resolved.full_name = FormatFullPath(*full);
  resolved.trailing_separator = full->trailing_separator;
  if (full->components.empty()) {
    auto drive = DriveHostFolder(full->drive);
    if (!drive || ::lstat(drive->c_str(), &resolved.status) != 0) return std::nullopt;
    resolved.folder = std::move(*drive);
    resolved.exists = true;
    return resolved;
  }

  // The folders above the last name are remembered from one call to the next: an
  // installation resolves the same two folders for every file it copies.
  // A plain name is looked up in the current directory's own folder: one stat of it.
  const std::size_t last = full->components.size() - 1;
  struct stat folder_status {};
  resolved.in_current_directory = IsNameInCurrentDirectory(windows_path);
  auto folder = resolved.in_current_directory
                    ? CurrentHostFolder(folder_status, current)
                    : LookUpFolder(full->drive, full->components.data(), last, folder_status);
  if (!folder) return std::nullopt;
  resolved.folder = std::move(*folder);
  std::string& name = full->components[last];
  auto entry = LookUpEntryIn(resolved.in_current_directory ? std::string(".") : resolved.folder,
                             folder_status, name, /*follow_links=*/false, want_status);
  if (!entry) {
    resolved.name = std::move(name);
    return resolved;
  }
  resolved.name = std::move(entry->name);
  resolved.status = entry->status;
  resolved.status_known = entry->status_known;
  resolved.exists = true;
  if (resolved.trailing_separator && !resolved.status_known &&
      ::lstat(resolved.SystemPath().c_str(), &resolved.status) != 0) {
    return std::nullopt;
  }
  if (resolved.trailing_separator && !S_ISDIR(resolved.status.st_mode)) {
    // "C:\a.txt\" names a folder; a file there is no match, nor a link to one.
    struct stat target {};
    if (!S_ISLNK(resolved.status.st_mode) || ::stat(resolved.SystemPath().c_str(), &target) != 0 ||
        !S_ISDIR(target.st_mode)) {
      return std::nullopt;
    }
  }
  return resolved;
}

}  // namespace

std::optional<ResolvedPath> Resolve(std::string_view windows_path) {
  return ResolvePath(windows_path, /*want_status=*/true);
}

std::optional<ResolvedPath> ResolveForOpen(std::string_view windows_path) {
  return ResolvePath(windows_path, /*want_status=*/false);
}

std::optional<HostFile> ResolveHostFile(std::string_view windows_path) {
  struct stat ignored {};
  return ResolveHostFile(windows_path, &ignored);
}

std::optional<HostFile> ResolveHostFile(std::string_view windows_path, struct stat* entry_status) {
  auto resolved = Resolve(windows_path);
  if (!resolved) return std::nullopt;
  if (resolved->exists) *entry_status = resolved->status;
  return HostFile{resolved->HostPath(), resolved->exists};
}

}  // namespace platform
