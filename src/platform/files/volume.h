#pragma once
// Volumes and free space of drive roots.

#include <cstdint>
#include <string_view>

namespace platform {

/// A root is a drive letter of either case and a colon, with or without one separator
/// after it; anything longer names no volume:
///
///   "C:\"  "c:"  "C:"  "c:/"  => drive C
///   "C:\windows"  ""  "1:"    => no volume
///
/// True when the drive of `root` is mapped and its host folder exists.
bool VolumeExists(std::string_view root);

/// Free bytes for the caller on the drive of `root` (statvfs: f_bavail * f_frsize),
/// or -1 when the drive has no medium.
std::int64_t FreeBytes(std::string_view root);

}  // namespace platform
