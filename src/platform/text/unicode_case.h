#pragma once
// Letter case of Unicode characters as Wine applies it to file names, whatever the
// process locale: the mappings of the C.UTF-8 locale's tables, kept only where they
// lead back (lower then upper gives the character again). Measured under Wine 8 through
// the short-name hash: the Kelvin sign, the Ohm sign and U+0130 keep their own case.
//
//   U+00C9 É  => U+00E9 é        U+212A (Kelvin) => U+212A
//   U+0130 İ  => U+0130          'A'             => 'a'

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The lower-case form of `c` as Wine's name functions see it.
char32_t NameLower(char32_t c);

/// The upper-case form of `c` as Wine's name functions see it.
char32_t NameUpper(char32_t c);

/// The characters of a UTF-8 text; empty optional for a text that is not UTF-8.
///
///   "caf\xC3\xA9" => {c, a, f, U+00E9}      "\xFF" => <empty>
std::optional<std::u32string> DecodeUtf8(std::string_view text);

/// The UTF-8 bytes of one character (a surrogate gets the three bytes of its number).
///
///   U+00E9 => "\xC3\xA9"      'a' => "a"      U+1F600 => "\xF0\x9F\x98\x80"
void AppendUtf8(char32_t c, std::string& out);

/// True when two UTF-8 names are one name without regard to case, comparing whole
/// characters through NameUpper; texts that are not UTF-8 compare byte for byte.
///
///   "Été" "été" => true      "K" "\u212A" => false      "a" "b" => false
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

/// A UTF-8 name folded for comparing without regard to case: every character through
/// NameUpper, so two names are one name when their folds are equal. ASCII is done
/// without decoding; a text that is not UTF-8 has only its ASCII letters folded.
///
///   "caf\u00E9.jpg" => "CAF\u00C9.JPG"     "\u212A" => "\u212A"     "a\xFFb" => "A\xFFB"
std::string FoldName(std::string_view text);

}  // namespace platform
