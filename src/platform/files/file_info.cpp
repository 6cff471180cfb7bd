#include "platform/files/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/names/name_lookup.h"

namespace platform {
namespace {

FileAttributes AttributesOf(const struct stat& st) {
  FileAttributes attributes;
  attributes.directory = S_ISDIR(st.st_mode);
  attributes.read_only = (st.st_mode & S_IWUSR) == 0;
  attributes.size = attributes.directory ? 0 : static_cast<std::int64_t>(st.st_size);
  return attributes;
}

// The status of what a resolved entry names: its own when it is no link (the lookup
// read it already), else its target's.
ErrorOr<FileAttributes> AttributesOfEntry(const ResolvedPath& path) {
  struct stat st = path.status;
  if (S_ISLNK(st.st_mode) && ::stat(path.SystemPath().c_str(), &st) != 0) {
    return Error::FromErrno(errno);
  }
  return AttributesOf(st);
}

}  // namespace

ErrorOr<FileAttributes> GetFileAttributes(std::string_view windows_path) {
  auto path = Resolve(windows_path);
  if (!path) return kNameNamesNothing;
  if (!path->exists) return Error::FromErrno(ENOENT);
  return AttributesOfEntry(*path);
}

ErrorOr<FileAttributes> QueryFileStatus(std::string_view windows_path) {
  auto path = Resolve(windows_path);
  if (!path) return kNameNamesNothing;
  return QueryFileStatus(*path);
}

ErrorOr<FileAttributes> QueryFileStatus(const ResolvedPath& path) {
  // A directory search finds entries, and neither a root nor "name\" is an entry. The
  // volume of the root must be a mapped drive whose folder exists: an entry found below
  // it says so, as nothing is found on a drive without one.
  if (path.trailing_separator || path.name.empty() || !path.exists) {
    return Error::FromErrno(ENOENT);
  }
  return AttributesOfEntry(path);
}

Status CreateDirectory(std::string_view windows_path) {
  auto path = Resolve(windows_path);
  if (!path) return kNameNamesNothing;
  if (path->exists) return Error::FromErrno(EEXIST);
  if (::mkdir(path->SystemPath().c_str(), 0777) != 0) return Error::FromErrno(errno);
  NoteEntryCreated(path->folder, path->name);
  return {};
}

Status TryRemoveFile(const ResolvedPath& path) {
  if (!path.exists) return Error::FromErrno(ENOENT);
  // Deleting a folder is not a file delete; a file without the owner's write bit is
  // read-only, which root would otherwise delete without a word.
  const mode_t mode = path.status.st_mode;
  if (S_ISDIR(mode) || path.name.empty() || (S_ISREG(mode) && (mode & S_IWUSR) == 0)) {
    return Error::FromErrno(EACCES);
  }
  if (::unlink(path.SystemPath().c_str()) != 0) return Error::FromErrno(errno);
  NoteEntryRemoved(path.folder, path.name);
  return {};
}

}  // namespace platform
