#pragma once
// The text of profile (INI) files: finding a value in a profile's bytes and making the
// bytes of a profile after a write. Bytes in, bytes out: no file is touched here.
//
// A line ends at CR LF, at LF or at a lone CR, so a file with CR-only line ends reads
// like one with CR LF, and a stray CR inside a CR LF file ends its line there. Blanks
// are space, tab and vertical tab. A UTF-8 byte-order mark at the very start is no part of the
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
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// The integer reading of a value, as the viewer's platform reads it: blanks (any
/// character up to the space) skipped, an optional sign, an optional base prefix in
/// small letters ("0x" 16, "0o" 8, "0b" 2), then the digits of that base up to the
/// first character that is not one, wrapping modulo 2^32; 0 when there are none.
///
///   "42"   => 42     "-7x"  => -7     "+3"   => 3      "x1"   => 0
///   " 5 "  => 5      "- 5"  => 0      "1 2"  => 1      "010"  => 10
///   "0x10" => 16     "-0x10" => -16   "0X1F" => 0      "0x1g" => 1
///   "0o17" => 15     "0b101" => 5     "0x"   => 0      "4294967297" => 1
int ProfileIntFromText(std::string_view value);

/// The text that an integer read looks at, given a value as the file holds it
/// (trimmed, quotes and all): the viewer's platform reads it into a 30-character
/// buffer, so at most 29 characters; a quoted value loses its opening quote and, when
/// the rest fitted, the last character copied (normally the closing quote).
///
///   "42"               => "42"       (quoted: 42)
///   "1234...(40 digits)" => its first 29 characters
///   "\"<29 digits>\""    => the first 28 digits (the rest did not fit with its quote)
std::string_view IntegerReadText(std::string_view value);

/// What an integer read yields: ProfileIntFromText of IntegerReadText of the value,
/// or `default_value` when `profile` (empty optional: no file), the section or the
/// key is missing, or that text is empty ("K=" and "K=\"\"" read as the default).
int ReadProfileInt(std::optional<std::string_view> profile, std::string_view section,
                   std::string_view key, int default_value);

/// Calls `visit` with each key line of the first block of `section`, in file order:
/// the key as the file spells it (trimmed) and its value as a read gives it (trimmed,
/// unquoted, not cut). A key that appears twice is visited twice; a read takes the
/// first.
///
///   "[S]\r\n a = \"1\" \r\nb=2\r\n[T]\r\nc=3" + "s" => ("a", "1"), ("b", "2")
void ForEachProfileKey(
    std::string_view profile, std::string_view section,
    const std::function<void(std::string_view key, std::string_view value)>& visit);

/// The bytes of `profile` after `key` in `section` is set to `value` (written exactly
/// as given; the section and key without spaces at their ends). An existing key's line
/// becomes "Key=value" with the file's spelling of the key; a missing key goes on a
/// new line after the last key line of the section's first block (after the header
/// when it has none); a missing section is appended at the end. Every other byte stays.
/// A rewritten line keeps its own line end. New lines take the line end that every
/// line of the file has (CR LF, LF or CR), else CR LF; a last line without a line end
/// gets that one before anything is added after it.
///
///   ""                       + [S] k=v  => "[S]\r\nk=v\r\n"
///   "[S]\nK=1\n"             + [s] k=2  => "[S]\nK=2\n"
///   "[S]\r\na=1\r\n;c\r\n"  + [S] b=2  => "[S]\r\na=1\r\nb=2\r\n;c\r\n"
///   "[T]\r\nx=1"             + [S] k=v  => "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"
///   "[S]\ra=1\r"             + [S] b=2  => "[S]\ra=1\rb=2\r"
std::string ProfileWithValue(std::string_view profile, std::string_view section,
                             std::string_view key, std::string_view value);

/// One value to store: section, key and value as a caller passes them.
struct ProfileValue {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

/// Where the headers and keys of a profile's bytes lie, found in one pass over them,
/// so that several questions and a write of several values split the bytes once. It
/// keeps where each header and key line begins (8 bytes each) and nothing for any
/// other line: a blank line, a comment or a line without '=' costs only its bytes.
/// The bytes must outlive the index. The free functions above are one question each
/// on an index of their own.
class ProfileIndex {
 public:
  explicit ProfileIndex(std::string_view profile);

  /// FindProfileValue, ReadProfileInt (of a file that exists) and ForEachProfileKey.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  int ReadInt(std::string_view section, std::string_view key, int default_value) const;
  void ForEachKey(
      std::string_view section,
      const std::function<void(std::string_view key, std::string_view value)>& visit) const;

  /// The bytes after each of `values` is written, in order, as ProfileWithValue writes
  /// one: the same bytes as writing them one after the other.
  ///
  ///   "" + [Status] N=1, [List] 1=a       => "[Status]\r\nN=1\r\n[List]\r\n1=a\r\n"
  ///   "[L]\nx=1\n[S]\nN=1\n" + [S] N=2, [L] 2=b
  ///                                       => "[L]\nx=1\n2=b\n[S]\nN=2\n"
  std::string WithValues(std::span<const ProfileValue> values) const;

 private:
  struct Place;
  Place Locate(std::string_view section, std::string_view key) const;

  std::string_view body_;                 // the bytes after a UTF-8 byte-order mark
  std::string_view byte_order_mark_;      // that mark, or nothing
  std::vector<std::size_t> line_starts_;  // where each header and key line begins
  std::string_view new_line_ = "\r\n";    // the line end for new lines
  bool last_line_open_ = false;           // the last line has no line end
};

}  // namespace platform
