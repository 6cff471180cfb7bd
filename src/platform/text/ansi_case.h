#pragma once
// Letter case of Windows text in the ANSI code page, as CharLowerA and CharUpperA give it
// under Wine: whole characters of the code page, each through its Unicode case
// (NameLower, NameUpper), so that a case change never makes another name of it.
// Measured under Wine 8:
//
//   "\xC9\x8A\x9F" 1252 lower     => "\xE9\x9A\xFF"       (ÉŠŸ => éšÿ)
//   "I\xDD" 1254 lower            => "i\xDD"              (İ keeps its case)
//   "i\xFD" 1254 upper            => "I\xFD"              (ı keeps its case)
//   "\xC0\xA8" 1251 lower         => "\xE0\xB8"           (АЁ => аё)
//   "\x82\x60\x95\x5CA" 932 lower => "\x82\x81\x95\x5Ca"  (Ａ => ａ; 表 stays whole)
//   "\xE2\x84\xAA" 65001 lower    => "\xE2\x84\xAA"       (the Kelvin sign stays)
//
// A byte that begins no character of the code page, and a character whose other case has
// no spelling in it, stay as they are.

#include <string>
#include <string_view>

namespace platform {

/// `text` (in `code_page`) in small letters.
std::string AnsiLower(std::string_view text, unsigned code_page);

/// `text` (in `code_page`) in capitals.
std::string AnsiUpper(std::string_view text, unsigned code_page);

/// AnsiLower and AnsiUpper in the process's ANSI code page; ASCII text is done without
/// asking which that is.
std::string AnsiLower(std::string_view text);
std::string AnsiUpper(std::string_view text);

}  // namespace platform
