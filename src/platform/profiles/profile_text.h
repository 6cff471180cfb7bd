#pragma once
// The text of profile (INI) files: finding a value in a profile's bytes and making the
// bytes of a profile after a write. Bytes in, bytes out: no file is touched here.
//
// A line ends at LF (a CR right before it belongs to the line end). Blanks are space,
// tab and vertical tab. A UTF-8 byte-order mark at the very start is no part of the
// first line and is kept by a write.
//
//   [ Paths ] rest     header of section "Paths"; the rest of the line is ignored
//   [Paths             header of section "Paths" (no ']': the name runs to the line end)
//   ; comment          comment: ';' is the first non-blank
//   Key = "a b"        key "Key", value a b (one pair of matching outer quotes removed)
//   Key = 'a b"        key "Key", value 'a b" (unmatched quotes stay)
//   #Key=1             key "#Key" ('#' is ordinary text)
//   no equals sign     no key
//
// Section and key names match without regard to case (through the system code page);
// the first block of a section and the first matching key in it win; lines before the
// first header belong to no section.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A caller's section or key name without the spaces (spaces only, not tabs) at its
/// ends: "  Paths " => "Paths", "\tPaths" => "\tPaths".
std::string_view TrimProfileName(std::string_view name);

/// The value of `key` in `section`, trimmed and unquoted; empty optional when the
/// section or the key is missing. `section` and `key` are the caller's texts.
std::optional<std::string> FindProfileValue(std::string_view profile, std::string_view section,
                                            std::string_view key);

/// What a string read yields: the value, or `default_value` without trailing spaces
/// when `profile` (empty optional: no file), the section or the key is missing; cut to
/// `buffer_size` - 1 bytes ("" for a buffer of 0).
std::string ReadProfileString(std::optional<std::string_view> profile, std::string_view section,
                              std::string_view key, std::string_view default_value,
                              std::size_t buffer_size);

/// The integer reading of a value: an optional sign and the decimal digits up to the
/// first non-digit, wrapping modulo 2^32; 0 when there are no digits.
///
///   "42"  => 42      "-7x" => -7     "+3" => 3     "x1" => 0
///   ""    => 0       "4294967297" => 1             "2147483648" => -2147483648
int ProfileIntFromText(std::string_view value);

/// What an integer read yields: ProfileIntFromText of the value, or `default_value`
/// when `profile` (empty optional: no file), the section or the key is missing.
int ReadProfileInt(std::optional<std::string_view> profile, std::string_view section,
                   std::string_view key, int default_value);

/// The bytes of `profile` after `key` in `section` is set to `value` (written exactly
/// as given; the section and key without spaces at their ends). An existing key's line
/// becomes "Key=value" with the file's spelling of the key; a missing key goes on a
/// new line after the last key line of the section's first block (after the header
/// when it has none); a missing section is appended at the end. Every other byte stays.
/// New lines end in LF when every line end of the file is a bare LF, else in CR LF.
///
///   ""                       + [S] k=v  => "[S]\r\nk=v\r\n"
///   "[S]\nK=1\n"             + [s] k=2  => "[S]\nK=2\n"
///   "[S]\r\na=1\r\n;c\r\n"  + [S] b=2  => "[S]\r\na=1\r\nb=2\r\n;c\r\n"
///   "[T]\r\nx=1"             + [S] k=v  => "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"
std::string ProfileWithValue(std::string_view profile, std::string_view section,
                             std::string_view key, std::string_view value);

}  // namespace platform
