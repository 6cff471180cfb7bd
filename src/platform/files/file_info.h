#pragma once
// Attributes, the file-status query, folder creation and file deletion.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/file_error.h"
#include "platform/files/held_folder.h"
#include "platform/names/resolve.h"

namespace platform {

struct FileAttributes {
  bool directory = false;
  bool read_only = false;  ///< the owner has no write bit
  std::int64_t size = 0;   ///< bytes; 0 for a folder
};

/// Attributes of what the path names; a trailing separator and a drive root are
/// accepted. Empty optional when nothing is there.
std::optional<FileAttributes> GetFileAttributes(std::string_view windows_path);

/// The framework's file-status query: the name made a full path, the volume of its
/// root checked, then the entry itself looked up. A drive root and a name that ends
/// in a separator find nothing. Wildcard characters are matched literally.
std::optional<FileAttributes> QueryFileStatus(std::string_view windows_path);
/// The same for a name already resolved.
std::optional<FileAttributes> QueryFileStatus(const ResolvedPath& path);

/// Creates the one folder that the path names (its parent must exist), in the
/// caller's letter case. False when it exists already (in any case) or cannot be made.
bool CreateDirectory(std::string_view windows_path);

/// Why a delete failed.
struct RemoveFailure {
  FileErrorKind kind;
  int os_error;
};

/// Deletes the file that `path` names. An empty optional when it was deleted; else why
/// not: kFileNotFound when there is no such file (an expected answer, for example on a
/// fresh installation, so a result and not an exception), kAccessDenied for a folder
/// or a read-only file (also as root), the kind of the host's error otherwise.
std::optional<RemoveFailure> TryRemoveFile(const ResolvedPath& path);
/// The same for an entry found below a held folder: removed relative to its folder's
/// descriptor.
std::optional<RemoveFailure> TryRemoveFile(const HeldEntry& entry);

/// Deletes a file. Raises FileError (not found, access denied for a read-only file,
/// also as root, ...) when it cannot.
void RemoveFile(std::string_view windows_path);

}  // namespace platform
