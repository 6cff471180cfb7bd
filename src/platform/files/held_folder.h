#pragma once
// A folder opened once and held: the files below it are found, created, removed and
// checked relative to its descriptor, so that a folder of its path swapped for a
// symbolic link afterwards cannot send a file anywhere else.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/error_or.h"
#include "platform/base/folder_stamp.h"
#include "platform/base/unique_fd.h"
#include "platform/files/file_error.h"
#include "platform/names/name_encoding.h"

namespace platform {

/// An entry below a held folder, found by its Windows name.
struct HeldEntry {
  int folder_fd = -1;       ///< the folder that holds the entry: the held folder's or `subfolder`
  UniqueFd subfolder;       ///< owns the descriptor when the entry lies in a subfolder
  std::string folder_host;  ///< that folder's host path, as the cache of names knows it
  std::string name;         ///< the name on disk when it exists, else as the caller spelled it
  std::string full_name;    ///< the full Windows name, as errors name the file
  bool exists = false;
  struct stat status {};  ///< its own status (a link not followed) when it exists
};

class HeldFolder {
 public:
  /// Opens the existing folder that `windows_folder` names, for the files below it.
  /// The name is resolved as every name is; then the drive's host folder is opened and
  /// each component below it in turn, without following a symbolic link. A link met on
  /// the way is followed only when the folder it leads to lies inside the drive (seen
  /// by walking up from that folder's descriptor to the drive's host folder, device and
  /// inode), so a link that leaves the drive is refused with kAccessDenied. The error
  /// says why the folder cannot be held.
  ///
  ///   C:\Viewer\Sunsets, a folder                         => held
  ///   C:\Viewer\Sunsets -> ../Albums/Sunsets (on drive C:) => held: drive_c/Albums/Sunsets
  ///   C:\Viewer\Sunsets -> /tmp/elsewhere                 => kAccessDenied
  ///   C:\Viewer\Missing                                   => kFileNotFound
  static ErrorOr<HeldFolder> Open(std::string_view windows_folder);

  /// The entry that `windows_path` names, when its full name lies below this folder
  /// (compared without regard to case): each folder between opened as Open opens a
  /// component, except that a link must lead to a folder inside this one; the last name
  /// matched as every name is and checked relative to its folder's descriptor. Fails
  /// when the name lies elsewhere (`below` false, kBadPath) or names nothing there
  /// (`below` true: kBadPath for a forbidden character, a DOS device name, a full name
  /// longer than the viewer can open; the error of the open for a missing folder or a
  /// link leading out).
  ///
  ///   held C:\Viewer\Sunsets:  c:\viewer\sunsets\a.jpg     => a.jpg, in the held folder
  ///                            C:\Viewer\Sunsets\Sub\b.jpg => b.jpg, in Sub
  ///                            C:\Viewer\Other\a.jpg       => none, below false
  ErrorOr<HeldEntry> Find(std::string_view windows_path, bool* below = nullptr) const;

  /// True when the folder's name still leads to this very folder, opened by the same
  /// rules: false once it was moved, or swapped for a link, since it was opened.
  bool StillInPlace() const;

  int fd() const { return fd_.get(); }
  /// The folder's full Windows name, without a trailing separator: "C:\Viewer\Sunsets".
  const std::string& full_name() const { return full_name_; }

 private:
  HeldFolder() = default;

  UniqueFd fd_;
  FolderIdentity identity_;
  std::string full_name_;
  std::string host_path_;        ///< as the resolver found it: the key of its cached names
  NameEncoding encoding_;        ///< the resolver's, when the folder was opened
  std::size_t prefix_size_ = 0;  ///< bytes of full_name_ + "\"
  std::string folded_prefix_;    ///< full_name_ + "\" folded (FoldWindowsText), for Find
};

}  // namespace platform
