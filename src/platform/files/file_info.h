#pragma once
// Attributes, the file-status query, folder creation and file deletion.

#include <cstdint>
#include <string_view>

#include "platform/base/error_or.h"
#include "platform/files/held_folder.h"
#include "platform/names/resolve.h"

namespace platform {

struct FileAttributes {
  bool directory = false;
  bool read_only = false;  ///< the owner has no write bit
  std::int64_t size = 0;   ///< bytes; 0 for a folder
};

/// Attributes of what the path names; a trailing separator and a drive root are
/// accepted. kFileNotFound when nothing is there, kBadPath when the name names nothing.
ErrorOr<FileAttributes> GetFileAttributes(std::string_view windows_path);

/// The framework's file-status query: the name made a full path, the volume of its
/// root checked, then the entry itself looked up. A drive root and a name that ends
/// in a separator find nothing (kFileNotFound). Wildcard characters are matched
/// literally.
ErrorOr<FileAttributes> QueryFileStatus(std::string_view windows_path);
/// The same for a name already resolved.
ErrorOr<FileAttributes> QueryFileStatus(const ResolvedPath& path);

/// Creates the one folder that the path names (its parent must exist), in the
/// caller's letter case. Fails when it exists already, in any case (kAccessDenied,
/// EEXIST), or cannot be made.
Status CreateDirectory(std::string_view windows_path);

/// Deletes the file that `path` names. Fails with kFileNotFound when there is no such
/// file (an expected answer, for example on a fresh installation), kAccessDenied for a
/// folder or a read-only file (also as root), the kind of the host's error otherwise.
Status TryRemoveFile(const ResolvedPath& path);
/// The same for an entry found below a held folder: removed relative to its folder's
/// descriptor.
Status TryRemoveFile(const HeldEntry& entry);

}  // namespace platform
