#pragma once
// Volumes and free space of drive roots.

#include <cstdint>
#include <string_view>

namespace platform {

/// True when the drive of `root` ("C:\", "c:") is mapped and its host folder exists.
bool VolumeExists(std::string_view root);

/// Free bytes for the caller on the drive of `root` (statvfs: f_bavail * f_frsize),
/// or -1 when the drive has no medium.
std::int64_t FreeBytes(std::string_view root);

}  // namespace platform
