#include "platform/files/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <optional>
#include <string>

#include "platform/names/drives.h"
#include "platform/names/path_names.h"
#include "platform/names/resolve.h"

namespace platform {
namespace {

// The drive's host folder, for roots written "C:\", "c:" or "C:"; empty when the
// root names no drive or the drive has no medium.
std::optional<std::string> HostFolderOfRoot(std::string_view root) {
  const char drive = VolumeRootDrive(root);
  if (drive == 0) return std::nullopt;
  return DriveHostFolder(drive);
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

FolderSpace SpaceWhereFolderIs(std::string_view windows_folder) {
  FolderSpace space;
  std::optional<FullPath> full = MakeFullPath(FullPathName(windows_folder).value_or(""), "");
  if (!full) return space;
  full->trailing_separator = false;
  // Up from the folder to the first one that exists, the drive's root at the latest.
  for (;;) {
    const std::optional<ResolvedPath> folder = Resolve(FormatFullPath(*full));
    struct statvfs info {};
    if (folder && folder->exists && ::statvfs(folder->HostPath().c_str(), &info) == 0) {
      space.free_bytes =
          static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
      if (info.f_frsize > 0) space.block_size = static_cast<std::int64_t>(info.f_frsize);
      return space;
    }
    if (full->components.empty()) return space;
    full->components.pop_back();
  }
}

}  // namespace platform
