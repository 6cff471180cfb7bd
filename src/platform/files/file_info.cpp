#include "platform/files/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/code_page.h"
#include "platform/names/drives.h"
#include "platform/files/file_error.h"
#include "platform/names/win_path.h"

namespace platform {
namespace {

FileAttributes AttributesOf(const struct stat& st) {
  FileAttributes attributes;
  attributes.directory = S_ISDIR(st.st_mode);
  attributes.read_only = (st.st_mode & S_IWUSR) == 0;
  attributes.size = attributes.directory ? 0 : static_cast<std::int64_t>(st.st_size);
  return attributes;
}

// "/x/y/name" => {"/x/y", "name"}; "/name" => {"/", "name"}.
std::pair<std::string, std::string> SplitHostPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// True when the last whole character is a separator: a name ending in the double-byte
// character 0x95 0x5C does not end in "\\".
bool EndsWithSeparator(std::string_view path) {
  std::size_t last = 0;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += length) {
    last = pos;
    length = CharLengthAt(path, pos);
  }
  return length == 1 && (path[last] == '\\' || path[last] == '/');
}

// The status of what a resolved entry names: its own when it is no link (the lookup
// read it already), else its target's.
std::optional<FileAttributes> AttributesOfEntry(const HostFile& host, struct stat& st) {
  if (S_ISLNK(st.st_mode) && ::stat(host.path.c_str(), &st) != 0) return std::nullopt;
  return AttributesOf(st);
}

}  // namespace

std::optional<FileAttributes> GetFileAttributes(std::string_view windows_path) {
  struct stat st {};
  auto host = ResolveHostFile(windows_path, &st);
  if (!host || !host->exists) return std::nullopt;
  return AttributesOfEntry(*host, st);
}

std::optional<FileAttributes> QueryFileStatus(std::string_view windows_path) {
  auto full = FullPathName(windows_path);
  if (!full) return std::nullopt;
  // A directory search finds entries, and neither a root nor "name\" is an entry.
  // FullPathName keeps a trailing separator and makes a root "C:\".
  if (EndsWithSeparator(*full)) return std::nullopt;
  // The volume of the root must be a mapped drive whose folder exists: an entry found
  // below it says so, as nothing is found on a drive without one.
  struct stat st {};
  auto host = ResolveHostFile(*full, &st);
  if (!host || !host->exists) return std::nullopt;
  return AttributesOfEntry(*host, st);
}

bool CreateDirectory(std::string_view windows_path) {
  auto host = ResolveHostFile(windows_path);
  if (!host || host->exists) return false;
  if (::mkdir(host->path.c_str(), 0777) != 0) return false;
  auto [folder, name] = SplitHostPath(host->path);
  NoteEntryCreated(folder, name);
  return true;
}

void RemoveFile(std::string_view windows_path) {
  const std::string windows_name = FullPathName(windows_path).value_or(std::string(windows_path));
  struct stat st {};  // the entry's own status, read by the lookup
  auto host = ResolveHostFile(windows_path, &st);
  if (!host) throw FileError(FileErrorKind::kBadPath, windows_name, ENOENT);
  if (!host->exists) throw FileError(FileErrorKind::kFileNotFound, windows_name, ENOENT);
  // Deleting a folder is not a file delete; a file without the owner's write bit is
  // read-only, which root would otherwise delete without a word.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)) {
    throw FileError(FileErrorKind::kAccessDenied, windows_name, EACCES);
  }
  if (::unlink(host->path.c_str()) != 0) {
    throw FileError(FileErrorKindFromErrno(errno), windows_name, errno);
  }
  auto [folder, name] = SplitHostPath(host->path);
  NoteEntryRemoved(folder, name);
}

}  // namespace platform
