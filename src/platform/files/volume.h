#pragma once
// Volumes and free space of drive roots.

#include <cstdint>
#include <string_view>

#include "platform/base/error_or.h"

namespace platform {

/// A root is a drive letter of either case and a colon, with or without one separator
/// after it; anything longer names no volume:
///
///   "C:\"  "c:"  "C:"  "c:/"  => drive C
///   "C:\windows"  ""  "1:"    => no volume
///
/// True when the drive of `root` is mapped and its host folder exists.
bool VolumeExists(std::string_view root);

/// Free bytes for the caller on the drive of `root` (statvfs: f_bavail * f_frsize).
/// kFileNotFound when the drive has no medium, kBadPath when `root` names no volume.
ErrorOr<std::int64_t> FreeBytes(std::string_view root);

/// The room on the file system where a folder's files go.
struct FolderSpace {
  std::int64_t free_bytes = 0;  ///< for the caller (f_bavail * f_frsize); 0 when full
  std::int64_t block_size = 1;  ///< what a file's size is rounded up to (f_frsize)
};

/// The room on the file system that holds the folder `windows_folder`, or, while it
/// does not exist, its nearest existing ancestor: a folder on Linux may be another
/// mount than its drive's root. Fails when no ancestor exists (a drive with no medium,
/// kFileNotFound) or the file system cannot tell.
///
///   C:\Viewer\Sunsets\  (missing; C:\Viewer a mount of its own) => that mount's room
///   C:\Viewer\Sunsets\  (a folder on drive C:)                  => drive C:'s room
///   Q:\Viewer\          (Q: unmapped)                           => kFileNotFound
ErrorOr<FolderSpace> SpaceWhereFolderIs(std::string_view windows_folder);

}  // namespace platform
