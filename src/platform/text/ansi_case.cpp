#include "platform/text/ansi_case.h"

#include <optional>

#include "platform/base/ascii.h"
#include "platform/text/ansi_code_page.h"
#include "platform/text/text_conversion.h"
#include "platform/text/unicode_case.h"

namespace platform {
namespace {

// A Windows code page's characters are at most two bytes long; UTF-8's at most four.
constexpr std::size_t kLongestCharacter = 4;

// The character of the code page at `pos` with its case changed, appended to `out`;
// returns its length in `text`.
template <bool kUpper>
std::size_t AppendCharacter(std::string_view text, std::size_t pos, const std::string& encoding,
                            std::string& out) {
  for (std::size_t length = 1; length <= kLongestCharacter && pos + length <= text.size();
       ++length) {
    const std::string_view bytes = text.substr(pos, length);
    const std::optional<std::string> utf8 = ConvertText(bytes, encoding, "UTF-8");
    if (!utf8) continue;
    const std::optional<std::u32string> decoded = DecodeUtf8(*utf8);
    if (!decoded || decoded->size() != 1) continue;
    const char32_t c = decoded->front();
    const char32_t changed = kUpper ? NameUpper(c) : NameLower(c);
    std::optional<std::string> result;
    if (changed != c) {
      std::string changed_utf8;
      AppendUtf8(changed, changed_utf8);
      result = ConvertText(changed_utf8, "UTF-8", encoding);
    }
    out.append(result ? std::string_view(*result) : bytes);
    return length;
  }
  out.push_back(text[pos]);
  return 1;
}

template <bool kUpper>
std::string ChangeCase(std::string_view text, unsigned code_page) {
  std::string out;
  out.reserve(text.size());
  const std::string encoding = IconvNameOf(code_page);
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      // A byte below 0x80 at a character boundary is ASCII in every code page.
      out.push_back(kUpper ? AsciiUpper(c) : AsciiLower(c));
      ++pos;
    } else {
      pos += AppendCharacter<kUpper>(text, pos, encoding, out);
    }
  }
  return out;
}

template <bool kUpper>
std::string ChangeCaseInProcessCodePage(std::string_view text) {
  if (IsAsciiText(text)) {
    std::string out(text);
    for (char& c : out) c = kUpper ? AsciiUpper(c) : AsciiLower(c);
    return out;
  }
  return ChangeCase<kUpper>(text, ProcessAnsiCodePage());
}

}  // namespace

std::string AnsiLower(std::string_view text, unsigned code_page) {
  return ChangeCase<false>(text, code_page);
}

std::string AnsiUpper(std::string_view text, unsigned code_page) {
  return ChangeCase<true>(text, code_page);
}

std::string AnsiLower(std::string_view text) { return ChangeCaseInProcessCodePage<false>(text); }

std::string AnsiUpper(std::string_view text) { return ChangeCaseInProcessCodePage<true>(text); }

}  // namespace platform
