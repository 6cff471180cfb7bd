/*
 * Answers whether a drive root exists and how much room it offers, by turning Windows names into
 * host folders and putting stat or statvfs to them. The two root queries use the drive mapping
 * alone, while the folder query resolves the whole name and climbs towards the root until a folder
 * answers.
 */
#include "platform/files/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/names/drives.h"
#include "platform/names/path_names.h"
#include "platform/names/resolve.h"

namespace platform {
namespace {

// The drive's host folder, for roots written "C:\", "c:" or "C:".
ErrorOr<std::string> HostFolderOfRoot(std::string_view root) {
  const char drive = VolumeRootDrive(root);
  if (drive == 0) return kNameNamesNothing;
  std::optional<std::string> folder = DriveHostFolder(drive);
  if (!folder || folder->empty()) return Error::FromErrno(ENOENT);  // no medium
  return std::move(*folder);
}

}  // namespace

bool VolumeExists(std::string_view root) {
  const ErrorOr<std::string> folder = HostFolderOfRoot(root);
  struct stat info {};
  return folder && stat(folder->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ErrorOr<std::int64_t> FreeBytes(std::string_view root) {
  const ErrorOr<std::string> folder = HostFolderOfRoot(root);
  if (!folder) return folder.error();
  struct statvfs info {};
  if (statvfs(folder->c_str(), &info) != 0) return Error::FromErrno(errno);
  // f_bavail leaves out blocks reserved for privileged users and counts in units of f_frsize: 1000
  // blocks of 4096 give 4096000 bytes.
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

ErrorOr<FolderSpace> SpaceWhereFolderIs(std::string_view windows_folder) {
  std::optional<FullPath> full = MakeFullPath(FullPathName(windows_folder).value_or(""), "");
  if (!full) return kNameNamesNothing;
  full->trailing_separator = false;
  // Up from the folder to the first one that exists, the drive's root at the latest.
  Error why = Error::FromErrno(ENOENT);
  for (;;) {
    const std::optional<ResolvedPath> folder = Resolve(FormatFullPath(*full));
    struct statvfs info {};
    if (folder && folder->exists) {
      if (::statvfs(folder->HostPath().c_str(), &info) == 0) {
        FolderSpace space;
        space.free_bytes =
            static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
        if (info.f_frsize > 0) space.block_size = static_cast<std::int64_t>(info.f_frsize);
        return space;
      }
      // Kept while the climb goes on, so that this failure, not ENOENT, is returned if no ancestor
      // answers.
      why = Error::FromErrno(errno);
    }
    if (full->components.empty()) return why;
    full->components.pop_back();
  }
}

}  // namespace platform
