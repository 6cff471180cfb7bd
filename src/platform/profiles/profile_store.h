#pragma once
// Profile (INI) files read and written with the Windows profile rules.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The value of `key` in `section`, or `default_value` (trailing spaces removed) when
/// the file, section or key is missing; cut to `buffer_size` - 1 bytes.
/// A name without a directory part lies in the Windows directory.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t buffer_size,
                             std::string_view file_name);

/// The integer reading of the value (ProfileIntFromText: blanks, sign, a "0x", "0o"
/// or "0b" prefix, digits, wrapping modulo 2^32; 0 when there are no digits); the
/// default when the file or key is missing or the value is empty.
int GetProfileInt(std::string_view section, std::string_view key, int default_value,
                  std::string_view file_name);

/// Stores the value, creating the file, section and key as needed, keeping every
/// other byte; atomic (temporary file and rename). False when it could not store it.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file_name);

/// Given the profile's bytes (empty optional: no file, or none that can be read), the
/// bytes to store, or an empty optional to store nothing.
using ProfileEdit =
    std::function<std::optional<std::string>(std::optional<std::string_view> bytes)>;

/// Reads the profile once, hands its bytes to `edit` and stores what `edit` returns in
/// one atomic replacement, as WriteProfileString does. True when the result is stored
/// (or `edit` asked for nothing, or nothing changed); false when it could not be (a
/// read-only profile, a missing folder, no regular file): the old file then stays.
bool UpdateProfile(std::string_view file_name, const ProfileEdit& edit);

/// The host file that a profile name denotes: a name without a directory part ('\\',
/// '/' or a drive designator) lies in the Windows directory, any other name is a path
/// (a relative one taken against the current directory). A symbolic link is followed
/// to its target. Empty optional when the name names no place (a missing folder, a
/// forbidden character, a drive with no medium, a dangling link).
///
///   glimmora.ini        => <drive C:>/windows/glimmora.ini
///   C:\pkg\collectn.ini => <drive C:>/pkg/collectn.ini
///   sub/a.ini           => <current directory>/sub/a.ini
std::optional<std::string> ProfileHostPath(std::string_view file_name);

}  // namespace platform
