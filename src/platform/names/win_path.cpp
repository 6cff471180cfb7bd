#include "platform/names/win_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/names/drives.h"
#include "platform/names/working_folder.h"
#include "platform/text/code_page.h"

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

// A drive-absolute name taken apart: the components of its folder part and its last
// name.
struct SplitName {
  char drive = 0;
  const std::vector<std::string>* folders = nullptr;
  std::string name;
  std::string full_name;
  bool forbidden = false;  ///< a component holds a character that Windows forbids
};

// The folder part of a drive-absolute name ("C:\Viewer\Sunsets\"), taken apart once.
struct ParsedFolder {
  std::string text;
  FullPath full;
  std::string full_name;  ///< FormatFullPath(full) without a trailing separator
  bool forbidden = false;
};

// A copy resolves names in the same three folders over and over (the target in two
// spellings, the package); parsing their folder part again for every file was most of
// the work of a lookup. Lexical only: what the folders are on disk is checked in every
// call all the same.
constexpr std::size_t kParsedFolders = 4;
thread_local std::array<ParsedFolder, kParsedFolders> t_parsed_folders;
thread_local std::size_t t_next_parsed_folder = 0;

const ParsedFolder& ParseFolderPart(std::string_view text) {
  for (const ParsedFolder& parsed : t_parsed_folders) {
    if (!parsed.text.empty() && parsed.text == text) return parsed;
  }
  ParsedFolder& parsed = t_parsed_folders[t_next_parsed_folder];
  t_next_parsed_folder = (t_next_parsed_folder + 1) % kParsedFolders;
  parsed.text = text;
  parsed.full = *MakeFullPath(text, std::optional<FullPath>());
  parsed.full.trailing_separator = false;
  parsed.full_name = FormatFullPath(parsed.full);
  parsed.forbidden = std::any_of(parsed.full.components.begin(), parsed.full.components.end(),
                                 [](const std::string& c) { return HasForbiddenCharacter(c); });
  return parsed;
}

// A drive-absolute name whose last component is a plain name (not "." or "..", no
// trailing dot or space to drop), split through ParseFolderPart: the same result as
// MakeFullPath gives for the whole name. Empty optional for any other name.
//
//   C:\Viewer\a.jpg   => C: [Viewer] a.jpg
//   C:\a\..\b\x.jpg => C: [b] x.jpg
//   C:\a\b.         => (none: MakeFullPath drops the dot)
// Where the last component of `path` starts: after its last separator.
std::size_t LastNameStart(std::string_view path) {
  std::size_t name_start = 0;
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t length = CharLengthAt(path, pos);
    if (length == 1 && IsPathSeparator(path[pos])) name_start = pos + 1;
    pos += length;
  }
  return name_start;
}

// A name that MakeFullPath takes as it is when it comes last: not "." or "..", and no
// trailing dot or space to drop.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name.back() != '.' && name.back() != ' ';
}

// The current directory's full name and whether one of its components holds a forbidden
// character, worked out once for each current directory remembered.
struct ParsedCurrent {
  std::shared_ptr<const WorkingFolder> folder;
  std::string full_name;
  bool forbidden = false;
};
thread_local ParsedCurrent t_parsed_current;

// A relative name of one plain component ("a.jpg"), taken apart against the current
// directory `current`: the same result as MakeFullPath gives. Empty optional for any
// other name, or when no drive holds the current directory.
//
//   a.jpg  => <current directory> a.jpg
//   a\b.jpg, a.jpg., .. => (none)
std::optional<SplitName> SplitNameInCurrentDirectory(
    std::string_view path, const std::shared_ptr<const WorkingFolder>& current) {
  if (ClassifyPath(path) != PathKind::kRelative || LastNameStart(path) != 0 || !IsPlainName(path) ||
      !current->parsed) {
    return std::nullopt;
  }
  ParsedCurrent& parsed = t_parsed_current;
  if (parsed.folder != current) {
    parsed.folder = current;
    parsed.full_name = FormatFullPath(*current->parsed);
    parsed.forbidden =
        std::any_of(current->parsed->components.begin(), current->parsed->components.end(),
                    [](const std::string& c) { return HasForbiddenCharacter(c); });
  }
  SplitName split;
  split.drive = current->parsed->drive;
  split.name = path;
  split.full_name.reserve(parsed.full_name.size() + 1 + path.size());
  split.full_name = parsed.full_name;
  if (!current->parsed->components.empty()) split.full_name.push_back('\\');
  split.full_name += path;
  split.forbidden = parsed.forbidden || HasForbiddenCharacter(path);
  return split;
}

std::optional<SplitName> SplitDriveAbsolute(std::string_view path) {
  if (ClassifyPath(path) != PathKind::kDriveAbsolute) return std::nullopt;
  const std::size_t name_start = LastNameStart(path);
  const std::string_view name = path.substr(name_start);
  if (!IsPlainName(name)) return std::nullopt;
  const ParsedFolder& folder = ParseFolderPart(path.substr(0, name_start));
  SplitName split;
  split.drive = folder.full.drive;
  split.folders = &folder.full.components;
  split.name = name;
  split.full_name.reserve(folder.full_name.size() + 1 + name.size());
  split.full_name = folder.full_name;
  if (!folder.full.components.empty()) split.full_name.push_back('\\');
  split.full_name += name;
  split.forbidden = folder.forbidden || HasForbiddenCharacter(name);
  return split;
}

}  // namespace

std::optional<std::string> FullPathName(std::string_view path) {
  auto full = MakeFull(path);
  if (!full) return std::nullopt;
  return FormatFullPath(*full);
}

namespace {

std::optional<ResolvedPath> ResolvePath(std::string_view windows_path, bool want_status) {
  ResolvedPath resolved;
  std::shared_ptr<const WorkingFolder> current;
  std::optional<FullPath> full;
  std::optional<SplitName> split = SplitDriveAbsolute(windows_path);
  bool in_current_directory = false;
  if (!split && ClassifyPath(windows_path) == PathKind::kRelative) {
    current = CurrentWorkingFolder();
    split = SplitNameInCurrentDirectory(windows_path, current);
    in_current_directory = split.has_value();
  }
  if (split) {
    if (split->forbidden) return std::nullopt;
    resolved.full_name = std::move(split->full_name);
  } else {
    full = MakeFull(windows_path, &current);
    if (!full) return std::nullopt;
    for (const std::string& component : full->components) {
      if (HasForbiddenCharacter(component)) return std::nullopt;
    }
    resolved.full_name = FormatFullPath(*full);
    resolved.trailing_separator = full->trailing_separator;
    if (full->components.empty()) {
      auto drive = DriveHostFolder(full->drive);
      if (!drive || ::lstat(drive->c_str(), &resolved.status) != 0) return std::nullopt;
      resolved.folder = std::move(*drive);
      resolved.exists = true;
      return resolved;
    }
  }

  // The folders above the last name are remembered from one call to the next: an
  // installation resolves the same two folders for every file it copies.
  // A plain name is looked up in the current directory's own folder: one stat of it.
  struct stat folder_status {};
  resolved.in_current_directory =
      in_current_directory || (!split && IsNameInCurrentDirectory(windows_path));
  std::optional<std::string> folder;
  if (split && !in_current_directory) {
    folder =
        LookUpFolder(split->drive, split->folders->data(), split->folders->size(), folder_status);
  } else if (resolved.in_current_directory) {
    folder = CurrentHostFolder(folder_status, current);
  } else {
    folder = LookUpFolder(full->drive, full->components.data(), full->components.size() - 1,
                          folder_status);
  }
  if (!folder) return std::nullopt;
  resolved.folder = std::move(*folder);
  std::string& name = split ? split->name : full->components.back();
  static const std::string kCurrentFolder(".");
  // A reference either way: the folder's host path is not copied for every lookup.
  const std::string& lookup_folder =
      resolved.in_current_directory ? kCurrentFolder : resolved.folder;
  auto entry =
      LookUpEntryIn(lookup_folder, folder_status, name, /*follow_links=*/false, want_status);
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
