#include "platform/files/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <optional>
#include <string>

#include "platform/names/drives.h"

namespace platform {
namespace {

// The drive's host folder, for roots written "C:\", "c:" or "C:"; empty when the
// root names no drive or the drive has no medium.
std::optional<std::string> HostFolderOfRoot(std::string_view root) {
  if (root.size() < 2 || root[1] != ':' || !std::isalpha(static_cast<unsigned char>(root[0]))) {
    return std::nullopt;
  }
  if (root.size() > 3 || (root.size() == 3 && root[2] != '\\' && root[2] != '/')) {
    return std::nullopt;
  }
  return DriveHostFolder(root[0]);
}

}  // namespace

bool VolumeExists(std::string_view root) {
  const std::optional<std::string> folder = HostFolderOfRoot(root);
  struct stat info {};
  return folder && !folder->empty() && stat(folder->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t FreeBytes(std::string_view root) {
  const std::optional<std::string> folder = HostFolderOfRoot(root);
  if (!folder || folder->empty()) return -1;
  struct statvfs info {};
  if (statvfs(folder->c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

}  // namespace platform
