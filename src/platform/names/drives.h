#pragma once
// Drive letters over the host: the prefix folder's dosdevices entries.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/folder_stamp.h"
#include "platform/names/name_encoding.h"

namespace platform {

/// Where the prefix is, as the environment names it when a resolver is made.
struct PrefixLocation {
  std::string folder;
  bool from_wineprefix = false;  ///< named by $WINEPREFIX, not found below the home folder
};

/// $WINEPREFIX when set and not empty, otherwise $HOME/.wine (the password database's
/// home folder when HOME is not set either).
PrefixLocation PrefixFromEnvironment();

/// The drives of one prefix. The folder a drive letter maps to is asked of the disk in
/// every call; the resolved folder of every drive (for naming a host folder) is kept
/// and read again when the dosdevices folder changes.
class Drives {
 public:
  Drives(PrefixLocation prefix, NameEncoding encoding);

  const PrefixLocation& prefix() const { return prefix_; }
  const NameEncoding& encoding() const { return encoding_; }
  /// <prefix>/dosdevices
  const std::string& dosdevices() const { return dosdevices_; }

  /// Host folder of a drive letter (either case): <prefix>/dosdevices/x:, or "/" for Z:
  /// when that entry does not exist. Empty when the drive has no medium (no entry, or
  /// its target does not exist or is no folder).
  std::optional<std::string> HostFolder(char drive_letter) const;

  /// The Windows name of a host folder, through the drive whose folder holds it most
  /// deeply, spelled in the code page: "C:\users\me", "C:\" for a drive root. Empty
  /// when no drive holds it, or a name on the way has no spelling in the code page.
  std::string WindowsNameOfHostFolder(std::string_view host_folder);

  /// The same for a folder path that is already absolute and free of symbolic links,
  /// "." and ".." (what getcwd returns), so that it needs no realpath:
  ///
  ///   <drive_c>/users/me  => C:\users\me
  ///   <drive_c>           => C:\  (a drive root)
  ///   /etc                => Z:\etc   (z: -> /)
  ///   <drive_c>/Schön     => C:\Sch\xF6n  (1252)
  ///   <drive_c>/Ω         => <empty>  (1252: no spelling)
  std::string WindowsNameOfResolvedHostFolder(std::string_view resolved_folder);

 private:
  static constexpr int kLetterCount = 26;
  using Table = std::array<std::string, kLetterCount>;  ///< resolved folders; "": no medium

  /// The resolved folder of every drive letter, read again when dosdevices has changed.
  const Table& CurrentTable();

  PrefixLocation prefix_;
  NameEncoding encoding_;
  std::string dosdevices_;

  // The table as read, and the state of dosdevices it was read from.
  bool table_read_ = false;
  bool dosdevices_existed_ = false;
  FolderIdentity dosdevices_identity_;
  FolderStamp dosdevices_stamp_;
  bool table_racy_ = false;
  Table table_;
};

// The same questions asked of the process's resolver (DefaultResolver in resolve.h).

/// The default resolver's prefix folder.
std::string PrefixFolder();
/// Drives::HostFolder of the default resolver.
std::optional<std::string> DriveHostFolder(char drive_letter);
/// Drives::WindowsNameOfHostFolder of the default resolver.
std::string WindowsNameOfHostFolder(std::string_view host_folder);
/// Drives::WindowsNameOfResolvedHostFolder of the default resolver.
std::string WindowsNameOfResolvedHostFolder(std::string_view resolved_folder);

}  // namespace platform
