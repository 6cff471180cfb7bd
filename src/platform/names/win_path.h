#pragma once
// From a Windows name to a host file, resolved once: the result says where the file is
// on the host, whether it exists and its status, and the operations on files act on it
// instead of resolving the name again.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/names/name_lookup.h"
#include "platform/names/path_names.h"

namespace platform {

/// The full Windows path name of `path`, made against the current directory (see
/// MakeFullPath). Empty optional when no full name can be made (an empty path, a
/// network path, a relative one without a current directory).
///
///   C:\a\.\b\..\c     => C:\a\c
///   C:/a//b           => C:\a\b
///   sub\x.txt         => <current directory>\sub\x.txt
///   C:\..\..\a        => C:\a
///   C:\a\             => C:\a\  (a trailing separator stays)
std::optional<std::string> FullPathName(std::string_view path);

/// A Windows name resolved to the host.
struct ResolvedPath {
  std::string full_name;  ///< the full Windows name, as errors name the file
  std::string folder;     ///< host folder that holds the entry (a drive root: the drive's)
  std::string name;       ///< name on disk when it exists, else as the caller spelled it;
                          ///< empty for a drive root
  bool exists = false;
  bool trailing_separator = false;  ///< the name ended in "\": it names a folder
  struct stat status {};            ///< the entry's own status (lstat) when it exists
  bool status_known = true;         ///< false when resolved for an open: the name is known, its
                                    ///< status is the open's to read

  bool in_current_directory = false;  ///< the folder is the current directory itself

  /// The host path: folder and name joined.
  std::string HostPath() const { return name.empty() ? folder : JoinHostPath(folder, name); }
  /// The path to hand to the system: the bare name for an entry of the current
  /// directory (the kernel then walks one component), else the host path.
  std::string SystemPath() const { return in_current_directory ? name : HostPath(); }
};

/// Resolves a Windows path: made full, every component matched without regard to case
/// (the exact spelling first, then the folder's entries, the first in byte order
/// winning), the last one looked up and, when found, stat'ed. Every folder above the
/// last component must exist. Empty optional when the name names nothing: a forbidden
/// character, an unmapped drive, a missing folder above the last component, no full
/// name, a trailing separator after something that is no folder.
///
/// Every call looks again where something may have changed: a file created, removed or
/// renamed by another program before the call is seen.
std::optional<ResolvedPath> Resolve(std::string_view windows_path);

/// Resolve for a caller that opens the file and reads its status from the descriptor:
/// a last name that the folder's cached names know is not stat'ed (`exists` then says
/// what the cache, checked against the folder's stamp in this call, knows).
std::optional<ResolvedPath> ResolveForOpen(std::string_view windows_path);

/// The host file of a Windows path (Resolve, reduced to the host path and whether it
/// exists).
struct HostFile {
  std::string path;  ///< host path; the last component in the caller's spelling when absent
  bool exists = false;
};
std::optional<HostFile> ResolveHostFile(std::string_view windows_path);

/// ResolveHostFile that also gives, when the file exists, its own status (lstat: a link
/// is not followed).
std::optional<HostFile> ResolveHostFile(std::string_view windows_path, struct stat* entry_status);

}  // namespace platform
