#pragma once
// Conversions between the viewer's ANSI code page (Windows text), UTF-8 and the host's
// encoding for file names, through the C library's iconv. A text of ASCII bytes only is
// the same in all of them and is returned without asking iconv: most names are.
//
// Wine maps the bytes that a single-byte Windows code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D in 1252) to the control characters of the same number
// (measured: CreateDirectoryA("C:\Made\x81") makes "\xC2\x81" under C.UTF-8), where
// iconv refuses them; so do these conversions, both ways.
//
//   "Glimm\xF6ra" 1252 -> UTF-8    => "Glimm\xC3\xB6ra"
//   "\xCC\xEE" 1251 -> UTF-8       => "Мо"
//   "\x95\x5C" 932 -> UTF-8        => "表"
//   "Ω" UTF-8 -> 1252              => <empty> (no spelling)

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The iconv name of a Windows code page: "CP1252", "CP932", ...; "UTF-8" for 65001.
std::string IconvNameOf(unsigned code_page);

/// True for a text of bytes below 0x80 only.
bool IsAsciiText(std::string_view text);

/// `text` converted from the encoding `from` to `to` (iconv names); empty optional when
/// a byte starts no character of `from` or a character has no spelling in `to`, or
/// iconv knows either name not.
std::optional<std::string> ConvertText(std::string_view text, const std::string& from,
                                       const std::string& to);

/// Windows text in `code_page` as a host file name in `host_encoding` (the codeset of
/// the process locale, as Wine writes names on disk); empty optional when it has none.
std::optional<std::string> AnsiToHost(std::string_view ansi, unsigned code_page,
                                      const std::string& host_encoding);

/// A host file name as Windows text in `code_page`; empty optional when the name has no
/// ANSI spelling (Wine shows such an entry to an ANSI program under no usable name).
std::optional<std::string> HostToAnsi(std::string_view host, unsigned code_page,
                                      const std::string& host_encoding);

/// Unicode text (UTF-8) as Windows text in `code_page`, as Wine hands the text of a
/// profile kept in Unicode to an ANSI program: a character without a spelling in the code
/// page becomes '?' (where Wine knows a look-alike, Ł => L, this gives '?' too).
///
///   "Glimm\xC3\xB6ra" 1252  => "Glimm\xF6ra"
///   "\xD0\x9C\xD0\xBE" 1252  => "??"          (Мо)
///   "\xC3\xB6" 932          => "?"
///   "\xC2\x81" 1252         => "\x81"         (undefined in 1252: its own byte)
std::string UnicodeToAnsi(std::string_view utf8, unsigned code_page);

}  // namespace platform
