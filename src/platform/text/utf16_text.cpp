/*
 * Converts between UTF-16 bytes of either order and UTF-8, one character at a time and without a
 * failure result. Utf16ToUtf8 joins surrogate pairs and passes a lone surrogate to AppendUtf8 as a
 * character of its own; Utf8ToUtf16 reads it back through DecodeAt, which accepts what DecodeUtf8
 * would refuse.
 */
#include "platform/text/utf16_text.h"

#include <cstddef>

#include "platform/text/unicode_case.h"

namespace platform {
namespace {

// Reads two bytes, so pos + 1 must lie inside the text; Utf16ToUtf8 ensures this by stopping at an
// even end.
char32_t UnitAt(std::string_view bytes, std::size_t pos, ByteOrder order) {
  const auto first = static_cast<unsigned char>(bytes[pos]);
  const auto second = static_cast<unsigned char>(bytes[pos + 1]);
  return order == ByteOrder::kLittleEndian ? static_cast<char32_t>(first | (second << 8))
                                           : static_cast<char32_t>((first << 8) | second);
}

void AppendUnit(char32_t unit, ByteOrder order, std::string& out) {
  const char low = static_cast<char>(unit & 0xFF);
  const char high = static_cast<char>((unit >> 8) & 0xFF);
  if (order == ByteOrder::kLittleEndian) {
    out.push_back(low);
    out.push_back(high);
  } else {
    out.push_back(high);
    out.push_back(low);
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The character at `pos` of UTF-8 text (surrogates accepted) and its length; U+FFFD
// and 1 for a byte that begins none.
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // Set before any early return, so a bad byte uses up just itself and the caller's loop still
  // advances: E2 82 41 gives U+FFFD twice, then 'A'.
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t needed = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead < 0xE0) {
    needed = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    needed = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    needed = 4;
    c = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  if (pos + needed > text.size()) return 0xFFFD;
  for (std::size_t i = 1; i < needed; ++i) {
    const auto trail = static_cast<unsigned char>(text[pos + i]);
    if ((trail & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (trail & 0x3F);
  }
  // Surrogates are left out of this test on purpose: ED A0 BD must decode to D83D for the round
  // trip to hold.
  if ((needed == 3 && c < 0x800) || (needed == 4 && (c < 0x10000 || c > 0x10FFFF))) {
    return 0xFFFD;
  }
  length = needed;
  return c;
}

}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
  std::string out;
  out.reserve(bytes.size());
  // Clears the lowest bit, so 5 bytes are read as 4.
  const std::size_t end = bytes.size() & ~std::size_t{1};
  for (std::size_t pos = 0; pos < end; pos += 2) {
    const char32_t unit = UnitAt(bytes, pos, order);
    if (IsHighSurrogate(unit) && pos + 2 < end) {
      const char32_t next = UnitAt(bytes, pos + 2, order);
      if (IsLowSurrogate(next)) {
        // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
        // Skips the low half; the loop's own step skips the high one.
        pos += 2;
        continue;
      }
    }
    AppendUtf8(unit, out);
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view utf8, ByteOrder order) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t length = 1;
    const char32_t c = DecodeAt(utf8, pos, length);
    pos += length;
    if (c >= 0x10000) {
      // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose top bits give D83D and low ten
      // bits DE00.
      AppendUnit(0xD800 + ((c - 0x10000) >> 10), order, out);
      AppendUnit(0xDC00 + ((c - 0x10000) & 0x3FF), order, out);
    } else {
      AppendUnit(c, order, out);
    }
  }
  return out;
}

}  // namespace platform
