#pragma once
// Drive letters over the host: the prefix folder's dosdevices entries.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// $WINEPREFIX when set and not empty, otherwise $HOME/.wine.
std::string PrefixFolder();

/// True when PrefixFolder() is `folder`, found without building it (asked on nearly
/// every lookup).
bool IsPrefixFolder(std::string_view folder);

/// Host folder of a drive letter (either case): <prefix>/dosdevices/x:, or "/" for Z:
/// when that entry does not exist. Empty when the drive has no medium (no entry, or
/// its target does not exist).
std::optional<std::string> DriveHostFolder(char drive_letter);

/// The Windows name of a host folder, through the drive whose folder holds it most
/// deeply: "C:\users\me", "C:\" for a drive root. Empty when no drive holds it.
std::string WindowsNameOfHostFolder(std::string_view host_folder);

/// The same for a folder path that is already absolute and free of symbolic links,
/// "." and ".." (what getcwd returns), so that it needs no realpath:
///
///   <drive_c>/users/me  => C:\users\me
///   <drive_c>           => C:\  (a drive root)
///   /etc                => Z:\etc   (z: -> /)
std::string WindowsNameOfResolvedHostFolder(std::string_view resolved_folder);

}  // namespace platform
