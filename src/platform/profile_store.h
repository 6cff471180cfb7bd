#pragma once
// Profile (INI) files read and written with the Windows profile rules.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The value of `key` in `section`, or `default_value` (trailing spaces removed) when
/// the file, section or key is missing; cut to `buffer_size` - 1 bytes.
/// A name without a directory part lies in the Windows directory.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t buffer_size,
                             std::string_view file_name);

/// The integer reading of the value: optional sign and decimal digits, wrapping
/// modulo 2^32; 0 when the value has no digits; the default when the key is missing.
int GetProfileInt(std::string_view section, std::string_view key, int default_value,
                  std::string_view file_name);

/// Stores the value, creating the file, section and key as needed, keeping every
/// other byte; atomic (temporary file and rename). False when it could not store it.
bool WriteProfileString(std::string_view section, std::string_view key,
                        std::string_view value, std::string_view file_name);

}  // namespace platform
