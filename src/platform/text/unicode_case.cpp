/*
 * Maps the case of single characters through the C.UTF-8 tables and builds name comparison on top.
 * Names are decoded to code points, each goes through NameUpper, and the results are either
 * compared in place or encoded again as a fold. A case mapping counts only when the opposite
 * mapping leads back, so at most one other character folds onto a given one. The locale handle is
 * the only shared state.
 */
#include "platform/text/unicode_case.h"

#include "platform/base/ascii.h"

#include <locale.h>

#include <cwctype>

namespace platform {
namespace {

// The C.UTF-8 locale's character tables, opened once; nullptr where it is missing,
// and then only ASCII letters change case.
locale_t UnicodeLocale() {
  // Initialised on first use, which C++ makes thread-safe, and kept until the process ends. The
  // process locale is not touched.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

char32_t Lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  const locale_t locale = UnicodeLocale();
  // towlower_l is undefined for a null locale, hence the test before the call.
  return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
}

char32_t Upper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  const locale_t locale = UnicodeLocale();
  return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale)) : c;
}

}  // namespace

char32_t NameLower(char32_t c) {
  const char32_t lower = Lower(c);
  // The Kelvin sign U+212A lowers to 'k', but 'k' uppers to 'K' (U+004B), so U+212A is returned
  // unchanged.
  return Upper(lower) == c ? lower : c;
}

char32_t NameUpper(char32_t c) {
  const char32_t upper = Upper(c);
  return Lower(upper) == c ? upper : c;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      c = lead & 0x07;
    } else {
      // Lone trail bytes end here, and so do C0 and C1, which could only begin overlong two-byte
      // forms; the range check below therefore needs no case for length 2.
      return std::nullopt;
    }
    if (pos + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
      const auto trail = static_cast<unsigned char>(text[pos + i]);
      if ((trail & 0xC0) != 0x80) return std::nullopt;
      // Each trail byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
      c = (c << 6) | (trail & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c < 0xE000)) {
      return std::nullopt;
    }
    out.push_back(c);
    pos += length;
  }
  return out;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string FoldName(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t pos = 0;
  // Most names are ASCII: folded byte by byte, and nothing is decoded.
  for (; pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80; ++pos) {
    out[pos] = AsciiUpper(text[pos]);
  }
  if (pos == text.size()) return out;
  // Everything before pos is ASCII, so the rest starts on a character boundary and can be decoded
  // alone.
  const std::optional<std::u32string> wide = DecodeUtf8(text.substr(pos));
  if (!wide) {
    for (; pos < text.size(); ++pos) out[pos] = AsciiUpper(text[pos]);
    return out;
  }
  // Drops the zero-filled tail, because a folded character may need another number of bytes:
  // U+0250 takes two, its upper case U+2C6F three.
  out.resize(pos);
  for (const char32_t c : *wide) AppendUtf8(NameUpper(c), out);
  return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::optional<std::u32string> wide_a = DecodeUtf8(a);
  const std::optional<std::u32string> wide_b = DecodeUtf8(b);
  if (!wide_a || !wide_b) return false;
  // NameUpper maps one character to one, so texts of different character counts cannot match.
  if (wide_a->size() != wide_b->size()) return false;
  for (std::size_t i = 0; i < wide_a->size(); ++i) {
    if (NameUpper((*wide_a)[i]) != NameUpper((*wide_b)[i])) return false;
  }
  return true;
}

}  // namespace platform
