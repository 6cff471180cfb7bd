#pragma once
// Profile (INI) files read and written with the Windows profile rules.

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/error_or.h"

namespace platform {

/// The value of `key` in `section` (of a Unicode profile: converted to the ANSI code
/// page), or `default_value` (trailing spaces removed) when
/// the file, section or key is missing or the file cannot be read; cut to
/// `buffer_size` - 1 bytes. A name without a directory part lies in the Windows
/// directory.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t buffer_size,
                             std::string_view file_name);

/// The integer reading of the value (ProfileIntFromText: blanks, sign, a "0x", "0o"
/// or "0b" prefix, digits, wrapping modulo 2^32; 0 when there are no digits); the
/// default when the file or key is missing or the value is empty.
int GetProfileInt(std::string_view section, std::string_view key, int default_value,
                  std::string_view file_name);

/// Stores the value, creating the file, section and key as needed, keeping every
/// other byte and the file's encoding (a Unicode profile stays Unicode, with its mark);
/// atomic (temporary file and rename). Fails when it could not store it (kAccessDenied,
/// EACCES for a read-only file or folder; EILSEQ when a text has no Unicode spelling
/// for a Unicode profile).
Status WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file_name);

/// Where a profile name leads, resolved once for the reads, the lock and the write of
/// one read-modify-write.
struct ProfileHost {
  std::string windows_name;  ///< the full Windows name, as messages name the file
  std::string path;          ///< the host file that holds the bytes (for a link, its
                             ///< target); empty when the name leads to no place
  bool exists = false;       ///< something is at `path`
  struct stat status {};     ///< its status (for a link, the target's) when it exists
  Error error;               ///< why there is no place (ENOENT for a missing folder or a
                             ///< dangling link, EISDIR for a folder's name)
};

/// The host file that a profile name denotes: a name without a directory part ('\\',
/// '/' or a drive designator) lies in the Windows directory, any other name is a path
/// (a relative one taken against the current directory). A symbolic link is followed
/// to its target: a profile kept elsewhere through a link is written where it lies.
/// No place when the name names none (a missing folder, a forbidden character, a
/// drive with no medium, a dangling link) or names a folder ("", "C:\pkg\").
///
///   glimmora.ini        => <drive C:>/windows/glimmora.ini  (C:\windows\glimmora.ini)
///   C:\pkg\collectn.ini => <drive C:>/pkg/collectn.ini
///   sub/a.ini           => <current directory>/sub/a.ini    (C:\pkg\sub\a.ini in C:\pkg)
ProfileHost ProfileHostPath(std::string_view file_name);

/// The bytes of the profile as the file holds them (ProfileAsAnsiText gives what an ANSI
/// program reads of them): an empty optional when there is no file (or no place).
/// Fails when a file is there that cannot be read: a refused open, a failed read, or
/// something other than a file (kAccessDenied).
ErrorOr<std::optional<std::string>> ReadProfileFile(const ProfileHost& where);

/// Given the profile's bytes (empty optional: no file), the bytes to store, or an
/// empty optional to store nothing.
using ProfileEdit =
    std::function<std::optional<std::string>(std::optional<std::string_view> bytes)>;

/// How a profile update that did not fail ended.
enum class ProfileUpdate {
  kStored,    ///< stored, or nothing to store (the edit asked for nothing, or the bytes
              ///< stay the same)
  kReadOnly,  ///< left alone: the file, or its folder, lacks its owner's write bit
};

/// Reads the profile once, hands its bytes to `edit` and stores what `edit` returns in
/// one atomic replacement: a temporary file beside it, flushed, renamed over it, with
/// the old file's owner and mode. A profile that is there but cannot be read fails
/// before `edit` runs (what is there is never written over unseen). A failure leaves
/// the old file whole.
///
/// Who may write: the owner's write bit of the file (and of its folder, where the new
/// file is made) is the read-only attribute, honoured for every user, root too; past
/// it the system decides for the user who runs the program, as it would for the
/// viewer's own write (access(2) with W_OK: a file of another user with mode 644 is not
/// written, a read-only mount neither; root passes, as root's own write would).
ErrorOr<ProfileUpdate> UpdateProfile(const ProfileHost& where, const ProfileEdit& edit);

}  // namespace platform
