/*
 * Re-encodes code page text for a terminal by way of Unicode: bytes are decoded into characters,
 * then each is converted by itself, with '?' for one that cannot be decoded, shown or encoded.
 * Plain ASCII text skips both steps.
 */
#include "platform/text/terminal_text.h"

#include <algorithm>
#include <optional>

#include "platform/text/ansi_code_page.h"
#include "platform/text/code_page.h"

#include "platform/text/text_conversion.h"
#include "platform/text/unicode_case.h"

namespace platform {
namespace {

// Applied to decoded characters, not raw bytes: byte 0x80 in 1252 is U+20AC and passes, while
// U+0080 does not. Tab and CR count as controls.
bool IsControl(char32_t c) { return c != '\n' && (c < 0x20 || (c >= 0x7F && c <= 0x9F)); }

// One character of the code page at a time, so that a byte without one costs only
// itself.
std::u32string CharactersOf(std::string_view text, unsigned code_page) {
  const std::string from = IconvNameOf(code_page);
  std::u32string characters;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      characters.push_back(static_cast<unsigned char>(text[pos++]));
      continue;
    }
    bool done = false;
    // The shortest run that decodes to exactly one character wins. In 932, 0x95 alone fails and
    // 0x95 0x5C gives one character, so its second byte is never read as a backslash.
    for (std::size_t length = 1; length <= 4 && pos + length <= text.size() && !done; ++length) {
      const std::optional<std::string> utf8 = ConvertText(text.substr(pos, length), from, "UTF-8");
      if (!utf8) continue;
      const std::optional<std::u32string> decoded = DecodeUtf8(*utf8);
      if (!decoded || decoded->size() != 1) continue;
      characters += *decoded;
      pos += length;
      done = true;
    }
    if (!done) {
      characters.push_back(U'?');
      ++pos;
    }
  }
  return characters;
}

}  // namespace

std::string TextForTerminal(std::string_view text, unsigned code_page,
                            const std::string& terminal_encoding) {
  const std::u32string characters = CharactersOf(text, code_page);
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : characters) {
    if (IsControl(c)) {
      out.push_back('?');
      continue;
    }
    std::string utf8;
    AppendUtf8(c, utf8);
    if (c < 0x80) {
      out += utf8;
      continue;
    }
    const std::optional<std::string> shown = ConvertText(utf8, "UTF-8", terminal_encoding);
    out += shown ? *shown : "?";
  }
  return out;
}

std::string TextForThisTerminal(std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The same control test as in TextForTerminal keeps both routes in agreement: "a\tb" takes the
    // long one and becomes "a?b".
    return byte < 0x80 && !IsControl(byte);
  });
  if (plain) return std::string(text);
  // CodePageName reads the current C locale, so UseEnvironmentLocale must have run first for the
  // target to follow the environment.
  return TextForTerminal(text, ProcessAnsiCodePage(), CodePageName());
}

}  // namespace platform
