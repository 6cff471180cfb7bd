#include "platform/text/code_page.h"

#include <langinfo.h>
#include <strings.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace platform {
namespace {

// How the current code page is walked. Derived afresh on every call: MB_CUR_MAX and
// nl_langinfo(CODESET) only read the thread's current locale data, so this costs a
// few nanoseconds (see bench/code_page_bench.cpp) and a later setlocale is always
// noticed without a cache to invalidate.
enum class Kind {
  kSingleByte,  // every byte is a character
  kUtf8,        // ASCII bytes are whole characters; no other byte is ASCII
  kMultiByte,   // double-byte sets: a trail byte may look like ASCII
};

Kind CurrentKind() {
  if (MB_CUR_MAX == 1) return Kind::kSingleByte;
  const char* codeset = nl_langinfo(CODESET);
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0 ? Kind::kUtf8
                                                                               : Kind::kMultiByte;
}

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Length of the character at `pos` in a multi-byte code page. In every code page the
// locale can use, a byte below 0x80 at a character boundary is a character of its own.
std::size_t MultiByteLength(std::string_view text, std::size_t pos) {
  if (IsAscii(text[pos])) return 1;
  std::mbstate_t state{};
  const std::size_t n = std::mbrlen(text.data() + pos, text.size() - pos, &state);
  if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
    return 1;
  }
  return n;
}

// A UTF-8 continuation byte may sit inside a character; any other byte starts one
// (an invalid sequence counts one byte at a time, so the next byte is a boundary).
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::ptrdiff_t WalkFindChar(std::string_view text, char c) {
  for (std::size_t pos = 0; pos < text.size(); pos += MultiByteLength(text, pos)) {
    if (text[pos] == c && MultiByteLength(text, pos) == 1) {
      return static_cast<std::ptrdiff_t>(pos);
    }
  }
  return -1;
}

std::ptrdiff_t WalkFindLastChar(std::string_view text, char c) {
  std::ptrdiff_t found = -1;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = MultiByteLength(text, pos);
    if (length == 1 && text[pos] == c) found = static_cast<std::ptrdiff_t>(pos);
    pos += length;
  }
  return found;
}

std::ptrdiff_t WalkFindText(std::string_view text, std::string_view needle) {
  for (std::size_t pos = 0; pos < text.size(); pos += MultiByteLength(text, pos)) {
    if (text.substr(pos).starts_with(needle)) return static_cast<std::ptrdiff_t>(pos);
  }
  return -1;
}

std::ptrdiff_t ToResult(std::size_t pos) {
  return pos == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(pos);
}

// Appends the character at `pos` upper- or lower-cased; returns its length in
// the input. A byte that starts no valid character, or a character whose converted
// form has no encoding in the code page, is kept as it is.
template <bool kUpper>
std::size_t AppendConverted(std::string_view text, std::size_t pos, std::string& out) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t n = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
  if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
    out.push_back(text[pos]);
    return 1;
  }
  const std::wint_t mapped = kUpper ? std::towupper(static_cast<std::wint_t>(wide))
                                    : std::towlower(static_cast<std::wint_t>(wide));
  char bytes[MB_LEN_MAX];
  std::mbstate_t out_state{};
  const std::size_t written = std::wcrtomb(bytes, static_cast<wchar_t>(mapped), &out_state);
  if (written == static_cast<std::size_t>(-1)) {
    out.append(text.substr(pos, n));
  } else {
    out.append(bytes, written);
  }
  return n;
}

// The locale's byte mapping, fetched once per conversion instead of once per byte.
template <bool kUpper>
class ByteMapping {
 public:
#ifdef __GLIBC__
  ByteMapping() : table_(kUpper ? *__ctype_toupper_loc() : *__ctype_tolower_loc()) {}
  char operator()(char c) const { return static_cast<char>(table_[static_cast<unsigned char>(c)]); }

 private:
  const std::int32_t* table_;
#else
  char operator()(char c) const {
    const int byte = static_cast<unsigned char>(c);
    return static_cast<char>(kUpper ? std::toupper(byte) : std::tolower(byte));
  }
#endif
};

template <bool kUpper>
std::string Convert(std::string_view text) {
  const ByteMapping<kUpper> map_byte;
  std::string out(text.size(), '\0');
  std::size_t pos = 0;
  // ASCII bytes before any other are characters of their own in every code page and
  // map one to one: most names are done without asking which code page it is.
  for (; pos < text.size() && IsAscii(text[pos]); ++pos) out[pos] = map_byte(text[pos]);
  if (pos == text.size()) return out;
  // Bytes map one to one until the first character that needs the wide conversion.
  const Kind kind = CurrentKind();
  for (; pos < text.size(); ++pos) {
    if (kind != Kind::kSingleByte && !IsAscii(text[pos])) break;
    out[pos] = map_byte(text[pos]);
  }
  if (pos == text.size()) return out;
  out.resize(pos);
  while (pos < text.size()) {
    if (IsAscii(text[pos])) {
      out.push_back(map_byte(text[pos]));
      ++pos;
    } else {
      pos += AppendConverted<kUpper>(text, pos, out);
    }
  }
  return out;
}

}  // namespace

void UseEnvironmentLocale() {
  if (std::setlocale(LC_ALL, "") == nullptr) {
    // One broken category (say a LC_TIME naming a missing locale) must not cost us
    // the code page.
    std::setlocale(LC_CTYPE, "");
  }
  // Numbers are written and parsed the same way everywhere: "1.5", never "1,5".
  std::setlocale(LC_NUMERIC, "C");
}

std::string CodePageName() { return nl_langinfo(CODESET); }

std::size_t NonAsciiCharLengthAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || IsAscii(text[pos])) return 1;
  if (CurrentKind() == Kind::kSingleByte) return 1;
  return MultiByteLength(text, pos);
}

std::ptrdiff_t FindChar(std::string_view text, char c) {
  switch (CurrentKind()) {
    case Kind::kSingleByte:
      return ToResult(text.find(c));
    case Kind::kUtf8:
      if (IsAscii(c)) return ToResult(text.find(c));
      return WalkFindChar(text, c);
    case Kind::kMultiByte:
      break;
  }
  return WalkFindChar(text, c);
}

std::ptrdiff_t FindLastChar(std::string_view text, char c) {
  switch (CurrentKind()) {
    case Kind::kSingleByte:
      return ToResult(text.rfind(c));
    case Kind::kUtf8:
      if (IsAscii(c)) return ToResult(text.rfind(c));
      return WalkFindLastChar(text, c);
    case Kind::kMultiByte:
      break;
  }
  return WalkFindLastChar(text, c);
}

std::ptrdiff_t FindText(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  switch (CurrentKind()) {
    case Kind::kSingleByte:
      return ToResult(text.find(needle));
    case Kind::kUtf8:
      if (!IsUtf8Continuation(needle.front())) return ToResult(text.find(needle));
      return WalkFindText(text, needle);
    case Kind::kMultiByte:
      break;
  }
  return WalkFindText(text, needle);
}

std::string ToUpper(std::string_view text) { return Convert<true>(text); }

std::string ToLower(std::string_view text) { return Convert<false>(text); }

std::wstring ToWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  std::mbstate_t state{};
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, next, left, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      character = L'\uFFFD';
      length = 1;
      state = std::mbstate_t{};
    } else if (length == 0) {
      length = 1;  // an embedded NUL
    }
    wide += character;
    next += length;
    left -= length;
  }
  return wide;
}

}  // namespace platform
