#pragma once
// The system code page: the codeset of the process locale. Searches and case
// conversions step over whole characters, so the trail byte of a double-byte
// character (0x5C in Shift_JIS's 0x95 0x5C) is never taken for a backslash.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Adopts the locale of the environment (setlocale(LC_ALL, "")), but keeps numbers in
/// the C form ("1.5", never "1,5"). Called once at start.
void UseEnvironmentLocale();

/// The codeset name of the current locale ("UTF-8", "ISO-8859-1", "SHIFT_JIS", ...).
std::string CodePageName();

/// CharLengthAt past its ASCII fast path: asks the locale.
std::size_t NonAsciiCharLengthAt(std::string_view text, std::size_t pos);

/// Number of bytes of the character that starts at `pos` (at least 1; an invalid or
/// truncated sequence counts as one byte). An ASCII byte is a character of its own in
/// every code page the locale can use and is answered inline: the path parsers ask for
/// every byte of every name.
inline std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  return NonAsciiCharLengthAt(text, pos);
}

/// Byte position of the first whole character equal to `c`, or -1. In the examples
/// <95 5C> is Shift_JIS's 表, one character whose second byte is a backslash.
///
///   C:\a\b       '\'  => 2
///   <95 5C>\x    '\'  => 2
///   abc          ':'  => -1
std::ptrdiff_t FindChar(std::string_view text, char c);

/// Byte position of the last whole character equal to `c`, or -1.
///
///   C:\a\b       '\'  => 4
///   C:\<95 5C>   '\'  => 2
std::ptrdiff_t FindLastChar(std::string_view text, char c);

/// Byte position of the first occurrence of `needle` that starts on a character
/// boundary, or -1.
///
///   C:\x       ":\"  => 1
///   <95 5C>:   "\:"  => -1
std::ptrdiff_t FindText(std::string_view text, std::string_view needle);

/// Upper- and lower-case conversions of whole characters through the locale.
/// Bytes that do not form a valid character are kept as they are.
///
///   Sunsets\a.jpg            => SUNSETS\A.JPG
///   <E9>t  (ISO-8859-1: ét)  => <C9>T
///   <E9 74> (Shift_JIS: one character whose second byte is 't')  => <E9 74>
std::string ToUpper(std::string_view text);

/// The text as wide characters through the code page, for a toolkit that takes
/// Unicode; a byte that begins no character of the code page becomes U+FFFD, and
/// an embedded NUL stays.
///
///   "Caf\xE9" (ISO-8859-1) => L"Caf\u00E9"      "a\xFFb" (UTF-8) => L"a\uFFFDb"
std::wstring ToWide(std::string_view text);
std::string ToLower(std::string_view text);

}  // namespace platform
