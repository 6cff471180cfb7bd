#include "platform/names/resolve.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/names/path_names.h"
#include "platform/text/text_conversion.h"

namespace platform {
namespace {

// True for a relative path of one component that names an entry ("a.jpg", "a.jpg. ",
// not "..", "...", "a\b"): its folder is the current directory itself, whatever its
// Windows name.
bool IsNameInCurrentDirectory(std::string_view path) {
  return ClassifyPath(path) == PathKind::kRelative && LastNameStart(path) == 0 &&
         path.find_first_not_of(". ") != std::string_view::npos;
}

// True when a component of the full name `name` is "." or "..": Wine's full name of a
// folder "..." is "..", which names no entry of its own and would lead a host path up
// and out of its drive ("C:\...\x" => "C:\..\x").
bool HasDotComponent(std::string_view name) {
  for (std::size_t at = name.find("\\."); at != std::string_view::npos;
       at = name.find("\\.", at + 1)) {
    std::size_t end = at + 2;
    if (end < name.size() && name[end] == '.') ++end;
    if (end == name.size() || name[end] == '\\') return true;
  }
  return false;
}

}  // namespace

// A name made full, as a lookup takes it: the folder that holds its last component,
// and that component. Not to be copied or moved: `folder` may point into `own`.
struct Resolver::FullName {
  FullName() = default;
  FullName(const FullName&) = delete;
  FullName& operator=(const FullName&) = delete;

  const FolderName* folder = nullptr;  ///< the resolver's, or `own`
  std::optional<FolderName> own;       ///< a folder worked out for this name only
  std::string name;                    ///< "" for a drive root
  bool trailing_separator = false;

  bool forbidden() const { return folder->forbidden || HasForbiddenCharacter(name); }
  std::string Text() const {
    std::string text = folder->NameOf(name);
    if (trailing_separator) text.push_back('\\');
    return text;
  }
};

Resolver::Resolver() : Resolver(PrefixFromEnvironment(), NameEncoding::FromEnvironment()) {}

Resolver::Resolver(PrefixLocation prefix, NameEncoding encoding)
    : drives_(std::move(prefix), encoding) {}

const FolderName& Resolver::DriveAbsoluteFolder(std::string_view folder_part) {
  if (const FolderName* known = folder_parts_.Find(folder_part)) return *known;
  // A drive-absolute folder part needs no current directory to be made full.
  return folder_parts_.Put(std::string(folder_part),
                           FolderName(*MakeFullFolder(folder_part, std::nullopt)));
}

bool Resolver::MakeFullName(std::string_view path, FullName& full) {
  // The last name split off, when it is taken as written: its folder is worked out
  // once (a drive-absolute one), or is the current directory, already taken apart.
  if (const auto split = SplitLastName(path)) {
    if (ClassifyPath(split->folder) == PathKind::kDriveAbsolute) {
      full.folder = &DriveAbsoluteFolder(split->folder);
    } else if (split->folder.empty()) {
      const WorkingFolder& current = current_.Get();
      if (!current.folder) return false;
      full.folder = &*current.folder;
    } else {
      const WorkingFolder& current = current_.Get();
      auto made = MakeFullFolder(split->folder, current.folder
                                                    ? std::optional<FullPath>(current.folder->path)
                                                    : std::nullopt);
      if (!made) return false;
      full.folder = &full.own.emplace(std::move(*made));
    }
    full.name = split->name;
    return true;
  }

  // Any other name is made full whole. Only one that is not drive-absolute needs the
  // current directory, so an absolute name costs no question about it.
  std::optional<FullPath> current;
  const PathKind kind = ClassifyPath(path);
  if (kind == PathKind::kDriveRelative || kind == PathKind::kRooted ||
      kind == PathKind::kRelative) {
    const WorkingFolder& folder = current_.Get();
    if (folder.folder) current = folder.folder->path;
  }
  auto made = MakeFullPath(path, current);
  if (!made) return false;
  full.trailing_separator = made->trailing_separator;
  if (!made->components.empty()) {
    full.name = std::move(made->components.back());
    made->components.pop_back();
  }
  full.folder = &full.own.emplace(std::move(*made));
  return true;
}

std::optional<std::string> Resolver::FullPathName(std::string_view path) {
  FullName full;
  if (!MakeFullName(path, full)) return std::nullopt;
  return full.Text();
}

std::optional<ResolvedPath> Resolver::ResolvePath(std::string_view windows_path, bool want_status) {
  // The viewer's file functions take no longer string (a character is at most a byte).
  if (windows_path.size() > kMaxAnsiPathCharacters &&
      CountCharacters(windows_path) > kMaxAnsiPathCharacters) {
    return std::nullopt;
  }
  ResolvedPath resolved;
  struct stat folder_status {};
  // A name in the current directory's own folder is looked up there: one stat of ".",
  // which also shows whether the folder remembered is still the current directory.
  resolved.in_current_directory = IsNameInCurrentDirectory(windows_path);
  const WorkingFolder* current = nullptr;
  if (resolved.in_current_directory) {
    current = current_.Checked(folder_status);
    if (current == nullptr) return std::nullopt;
  }

  FullName full;
  if (!MakeFullName(windows_path, full) || full.forbidden() || IsDosDeviceName(full.name)) {
    return std::nullopt;
  }
  resolved.full_name = full.Text();
  if (HasDotComponent(resolved.full_name)) return std::nullopt;
  resolved.trailing_separator = full.trailing_separator;
  if (full.name.empty()) {  // a drive root
    auto drive = drives_.HostFolder(full.folder->path.drive);
    if (!drive || ::lstat(drive->c_str(), &resolved.status) != 0) return std::nullopt;
    resolved.folder = std::move(*drive);
    resolved.exists = true;
    return resolved;
  }

  // The last name in its host spelling; an ASCII one is that already.
  if (!IsAsciiText(full.name)) {
    std::optional<std::string> host_name = encoding().ToHost(full.name);
    if (!host_name) return std::nullopt;
    full.name = std::move(*host_name);
  }
  if (current != nullptr) {
    resolved.folder = current->host;
  } else {
    auto folder = lookup_.LookUpFolder(*full.folder, folder_status);
    if (!folder) return std::nullopt;
    resolved.folder = std::move(*folder);
  }
  static const std::string kCurrentFolder(".");
  // A reference either way: the folder's host path is not copied for every lookup.
  const std::string& lookup_folder =
      resolved.in_current_directory ? kCurrentFolder : resolved.folder;
  auto entry = lookup_.LookUpEntryIn(lookup_folder, folder_status, full.name,
                                     /*follow_links=*/false, want_status);
  if (!entry) {
    resolved.name = std::move(full.name);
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

std::optional<ResolvedPath> Resolver::Resolve(std::string_view windows_path) {
  return ResolvePath(windows_path, /*want_status=*/true);
}

std::optional<ResolvedPath> Resolver::ResolveForOpen(std::string_view windows_path) {
  return ResolvePath(windows_path, /*want_status=*/false);
}

std::optional<HostFile> Resolver::ResolveHostFile(std::string_view windows_path,
                                                  struct stat* entry_status) {
  auto resolved = Resolve(windows_path);
  if (!resolved) return std::nullopt;
  if (resolved->exists && entry_status != nullptr) *entry_status = resolved->status;
  return HostFile{resolved->HostPath(), resolved->exists};
}

Status Resolver::SetCurrentDirectory(std::string_view windows_path) {
  auto resolved = Resolve(windows_path);
  if (!resolved) return kNameNamesNothing;
  if (!resolved->exists) return Error::FromErrno(ENOENT);
  const std::string host = resolved->SystemPath();
  struct stat st = resolved->status;
  if (S_ISLNK(st.st_mode) && ::stat(host.c_str(), &st) != 0) return Error::FromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return Error::FromErrno(ENOTDIR);
  if (::chdir(host.c_str()) != 0) return Error::FromErrno(errno);
  current_.Forget();
  return {};
}

}  // namespace platform
