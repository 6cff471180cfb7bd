#pragma once
// UTF-16 text, as a profile kept in Unicode holds it, and UTF-8, in which the rest of the
// program handles Unicode text. The round trip keeps every pair of bytes: a surrogate
// without its partner, which no conversion through iconv survives, becomes a three-byte
// sequence of its own in UTF-8 and comes back as the same two bytes.
//
//   "[\0S\0]\0" (LE)      => "[S]"
//   "\xF6\0" (LE)         => "\xC3\xB6"   (ö)
//   "\0\xF6" (BE)         => "\xC3\xB6"
//   "\x3D\xD8\0\xDE" (LE) => "\xF0\x9F\x98\x80"   (a pair: U+1F600)
//   "\x3D\xD8" (LE)       => "\xED\xA0\xBD"       (a lone surrogate kept)

#include <string>
#include <string_view>

namespace platform {

enum class ByteOrder { kLittleEndian, kBigEndian };

/// The UTF-8 form of UTF-16 bytes in `order`; an odd last byte is left out.
std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order);

/// The UTF-16 bytes in `order` of UTF-8 text (lone surrogates as Utf16ToUtf8 makes them
/// included); a byte that begins no character becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8, ByteOrder order);

}  // namespace platform
