// The system code page on Windows: the ANSI code page (GetACP), the one every A
// function of the system takes names and text in. It is fixed for the life of the
// process, whatever the C runtime's locale says, so it is asked once; the system's own
// tables answer what a character is and how its case maps.

#include "platform/text/code_page.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <string>

#include "platform/base/ascii.h"
#include "platform/base/windows/windows_api.h"

namespace platform {
namespace {

enum class Kind {
  kSingleByte,  // every byte is a character
  kUtf8,        // ASCII bytes are whole characters; no other byte is ASCII
  kMultiByte,   // double-byte sets: a trail byte may look like ASCII
};

struct CodePage {
  UINT number = 0;
  Kind kind = Kind::kSingleByte;
  std::size_t max_char_size = 1;
};

const CodePage& SystemCodePage() {
  static const CodePage page = [] {
    CodePage p;
    p.number = GetACP();
    CPINFO info{};
    if (GetCPInfo(p.number, &info) && info.MaxCharSize > 1) {
      p.max_char_size = info.MaxCharSize;
      p.kind = p.number == CP_UTF8 ? Kind::kUtf8 : Kind::kMultiByte;
    }
    return p;
  }();
  return page;
}

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-16 form of the `length` bytes at `bytes` when they are exactly one valid
// character of the code page; empty otherwise.
std::wstring DecodeOne(const CodePage& page, const char* bytes, std::size_t length) {
  wchar_t wide[2];
  const int n = MultiByteToWideChar(page.number, MB_ERR_INVALID_CHARS, bytes,
                                    static_cast<int>(length), wide, 2);
  return n > 0 ? std::wstring(wide, static_cast<std::size_t>(n)) : std::wstring();
}

// The shortest run of bytes at `pos` that makes one valid character, or 1 when none
// does (an invalid or truncated sequence counts as one byte).
std::size_t MultiByteLength(const CodePage& page, std::string_view text, std::size_t pos) {
  if (IsAscii(text[pos])) return 1;
  const std::size_t longest = std::min(page.max_char_size, text.size() - pos);
  for (std::size_t length = 1; length <= longest; ++length) {
    if (!DecodeOne(page, text.data() + pos, length).empty()) return length;
  }
  return 1;
}

std::ptrdiff_t ToResult(std::size_t pos) {
  return pos == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(pos);
}

std::ptrdiff_t WalkFindChar(const CodePage& page, std::string_view text, char c) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = MultiByteLength(page, text, pos);
    if (length == 1 && text[pos] == c) return static_cast<std::ptrdiff_t>(pos);
    pos += length;
  }
  return -1;
}

std::ptrdiff_t WalkFindLastChar(const CodePage& page, std::string_view text, char c) {
  std::ptrdiff_t found = -1;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = MultiByteLength(page, text, pos);
    if (length == 1 && text[pos] == c) found = static_cast<std::ptrdiff_t>(pos);
    pos += length;
  }
  return found;
}

std::ptrdiff_t WalkFindText(const CodePage& page, std::string_view text, std::string_view needle) {
  for (std::size_t pos = 0; pos < text.size(); pos += MultiByteLength(page, text, pos)) {
    if (text.substr(pos).starts_with(needle)) return static_cast<std::ptrdiff_t>(pos);
  }
  return -1;
}

// One character's case mapped by the system's locale-independent tables (the same
// answer for every user, no Turkish dotless i), and encoded back. A character whose
// mapped form the code page cannot hold is kept as it is.
std::string MapCase(const CodePage& page, std::string_view character, bool upper) {
  std::wstring wide = DecodeOne(page, character.data(), character.size());
  if (wide.empty()) return std::string(character);
  wchar_t mapped[2];
  const int mapped_length =
      LCMapStringW(LOCALE_INVARIANT, upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE, wide.data(),
                   static_cast<int>(wide.size()), mapped, 2);
  if (mapped_length <= 0) return std::string(character);
  char bytes[8];
  BOOL lossy = FALSE;
  // UTF-8 holds every character, and the system refuses the lossy flag for it.
  const bool utf8 = page.number == CP_UTF8;
  const int written =
      WideCharToMultiByte(page.number, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, mapped, mapped_length,
                          bytes, sizeof bytes, nullptr, utf8 ? nullptr : &lossy);
  if (written <= 0 || lossy) return std::string(character);
  return std::string(bytes, static_cast<std::size_t>(written));
}

// A single-byte code page maps byte to byte: its table is made once.
const std::array<char, 256>& ByteTable(const CodePage& page, bool upper) {
  static const auto make = [](const CodePage& p, bool up) {
    std::array<char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
      const char c = static_cast<char>(byte);
      const std::string mapped = IsAscii(c) ? std::string(1, up ? AsciiUpper(c) : AsciiLower(c))
                                            : MapCase(p, std::string_view(&c, 1), up);
      table[byte] = mapped.size() == 1 ? mapped[0] : c;
    }
    return table;
  };
  static const std::array<char, 256> upper_table = make(page, true);
  static const std::array<char, 256> lower_table = make(page, false);
  return upper ? upper_table : lower_table;
}

std::string Convert(std::string_view text, bool upper) {
  const CodePage& page = SystemCodePage();
  std::string out;
  out.reserve(text.size());
  if (page.kind == Kind::kSingleByte) {
    const std::array<char, 256>& table = ByteTable(page, upper);
    for (char c : text) out.push_back(table[static_cast<unsigned char>(c)]);
    return out;
  }
  for (std::size_t pos = 0; pos < text.size();) {
    if (IsAscii(text[pos])) {
      out.push_back(upper ? AsciiUpper(text[pos]) : AsciiLower(text[pos]));
      ++pos;
      continue;
    }
    const std::size_t length = MultiByteLength(page, text, pos);
    out += MapCase(page, text.substr(pos, length), upper);
    pos += length;
  }
  return out;
}

}  // namespace

void UseEnvironmentLocale() {
  // The code page functions here ask the system, not the C runtime; the runtime's
  // locale still governs what it prints.
  if (std::setlocale(LC_ALL, "") == nullptr) std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_NUMERIC, "C");
}

std::string CodePageName() {
  const CodePage& page = SystemCodePage();
  return page.number == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(page.number);
}

std::size_t NonAsciiCharLengthAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || IsAscii(text[pos])) return 1;
  const CodePage& page = SystemCodePage();
  if (page.kind == Kind::kSingleByte) return 1;
  return MultiByteLength(page, text, pos);
}

std::ptrdiff_t FindChar(std::string_view text, char c) {
  const CodePage& page = SystemCodePage();
  if (page.kind == Kind::kSingleByte || (page.kind == Kind::kUtf8 && IsAscii(c))) {
    return ToResult(text.find(c));
  }
  return WalkFindChar(page, text, c);
}

std::ptrdiff_t FindLastChar(std::string_view text, char c) {
  const CodePage& page = SystemCodePage();
  if (page.kind == Kind::kSingleByte || (page.kind == Kind::kUtf8 && IsAscii(c))) {
    return ToResult(text.rfind(c));
  }
  return WalkFindLastChar(page, text, c);
}

std::ptrdiff_t FindText(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  const CodePage& page = SystemCodePage();
  if (page.kind == Kind::kSingleByte ||
      (page.kind == Kind::kUtf8 && !IsUtf8Continuation(needle.front()))) {
    return ToResult(text.find(needle));
  }
  return WalkFindText(page, text, needle);
}

std::string ToUpper(std::string_view text) { return Convert(text, true); }

std::string ToLower(std::string_view text) { return Convert(text, false); }

std::wstring ToWide(std::string_view text) {
  const CodePage& page = SystemCodePage();
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length =
        page.kind == Kind::kSingleByte ? 1 : MultiByteLength(page, text, pos);
    if (text[pos] == '\0') {
      wide += L'\0';
    } else {
      const std::wstring one = DecodeOne(page, text.data() + pos, length);
      wide += one.empty() ? std::wstring(1, L'\uFFFD') : one;
    }
    pos += length;
  }
  return wide;
}

}  // namespace platform
