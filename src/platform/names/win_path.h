#pragma once
// Windows path names: full path names, and the host file that a Windows name denotes.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The full Windows path name of `path`, as the system makes one: taken against the
/// current directory when relative (also "C:file" against the current directory when
/// that is on C:), "/" read as "\", repeated separators as one, "." and ".." resolved
/// ("..", past a root stays at the root), trailing spaces and dots of the last
/// component dropped. A trailing separator is kept. Empty optional when no full name
/// can be made (an empty path, a network path, no current directory).
///
///   C:\a\.\b\..\c     => C:\a\c
///   C:/a//b           => C:\a\b
///   sub\x.txt         => <current directory>\sub\x.txt
///   C:\..\..\a        => C:\a
///   C:\a\             => C:\a\  (a trailing separator stays)
std::optional<std::string> FullPathName(std::string_view path);

/// True when a component holds a character that Windows forbids in names
/// (<>:"|?* or a control character).
bool HasForbiddenCharacter(std::string_view component);

/// The host file of a Windows path.
struct HostFile {
  std::string path;  ///< host path; the last component in the caller's spelling when absent
  bool exists = false;
};

/// Finds the host file of a Windows path: every component matched without regard to
/// case (the exact spelling first, then the folder's entries, the first in byte order
/// winning). Every folder above the last component must exist. Empty optional when the
/// name names nothing: a forbidden character, an unmapped drive, a missing folder above
/// the last component, a path that is not a full path once made full.
/// A trailing separator names the folder itself.
std::optional<HostFile> ResolveHostFile(std::string_view windows_path);

/// ResolveHostFile that also gives, when the file exists, its own status (lstat: a link
/// is not followed), so that the caller need not read it again.
std::optional<HostFile> ResolveHostFile(std::string_view windows_path, struct stat* entry_status);

/// Tells the lookup cache that the layer created or removed `name` in `host_folder`.
/// Every create and delete of the layer calls these, so the cache stays current.
void NoteEntryCreated(const std::string& host_folder, const std::string& name);
void NoteEntryRemoved(const std::string& host_folder, const std::string& name);

}  // namespace platform
