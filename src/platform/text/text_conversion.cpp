#include "platform/text/text_conversion.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {
namespace {

bool IsUtf8Name(const std::string& encoding) {
  return strcasecmp(encoding.c_str(), "UTF-8") == 0 || strcasecmp(encoding.c_str(), "UTF8") == 0;
}

// A Windows single-byte code page: its undefined bytes 0x80-0x9F stand for the control
// characters of the same number.
bool IsSingleByteWindowsPage(const std::string& encoding) {
  return strncasecmp(encoding.c_str(), "CP12", 4) == 0 ||
         strcasecmp(encoding.c_str(), "CP874") == 0;
}

class Iconv {
 public:
  Iconv(const std::string& from, const std::string& to)
      : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(handle_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Converts with iconv; at a byte or character it refuses, `fallback` may append a
// replacement and say how many input bytes it stood for (0: fail).
template <typename Fallback>
std::optional<std::string> Run(std::string_view text, const std::string& from,
                               const std::string& to, Fallback fallback) {
  Iconv converter(from, to);
  if (!converter.ok()) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 2 + 8);
  char buffer[256];
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  while (in_left > 0) {
    char* next = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(converter.get(), &in, &in_left, &next, &out_left);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno != EILSEQ) return std::nullopt;  // EINVAL: a character cut at the end
    const std::size_t used = fallback(std::string_view(in, in_left), out);
    if (used == 0) return std::nullopt;
    in += used;
    in_left -= used;
  }
  char* next = buffer;
  std::size_t out_left = sizeof buffer;
  if (iconv(converter.get(), nullptr, nullptr, &next, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  out.append(buffer, static_cast<std::size_t>(next - buffer));
  return out;
}

std::optional<std::string> WindowsToUtf8(std::string_view text, const std::string& from) {
  const bool single_byte = IsSingleByteWindowsPage(from);
  return Run(text, from, "UTF-8", [single_byte](std::string_view rest, std::string& out) {
    const auto byte = static_cast<unsigned char>(rest.front());
    if (!single_byte || byte < 0x80 || byte > 0x9F) return std::size_t{0};
    out.push_back('\xC2');
    out.push_back(static_cast<char>(byte));
    return std::size_t{1};
  });
}

// U+0080-U+009F is C2 80-C2 9F: it stands for its own byte when a single-byte page has
// none there (else it would read back as another character). Returns the input bytes
// used, 0 when this is not such a character.
std::size_t ControlCharacterByte(std::string_view rest, const std::string& to, std::string& out) {
  if (!IsSingleByteWindowsPage(to) || rest.size() < 2 || rest[0] != '\xC2') return 0;
  const auto byte = static_cast<unsigned char>(rest[1]);
  if (byte < 0x80 || byte > 0x9F) return 0;
  const char raw = static_cast<char>(byte);
  if (WindowsToUtf8(std::string_view(&raw, 1), to) != std::string("\xC2") + raw) return 0;
  out.push_back(raw);
  return 2;
}

std::optional<std::string> Utf8ToWindows(std::string_view text, const std::string& to) {
  return Run(text, "UTF-8", to, [&to](std::string_view rest, std::string& out) {
    return ControlCharacterByte(rest, to, out);
  });
}

// Bytes of the UTF-8 sequence that `lead` begins (1 for a byte that begins none).
std::size_t Utf8SequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte < 0xF5) return 4;
  if (byte >= 0xE0 && byte < 0xF0) return 3;
  if (byte >= 0xC2 && byte < 0xE0) return 2;
  return 1;
}

}  // namespace

std::string IconvNameOf(unsigned code_page) {
  if (code_page == 65001) return "UTF-8";
  return "CP" + std::to_string(code_page);
}

bool IsAsciiText(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::optional<std::string> ConvertText(std::string_view text, const std::string& from,
                                       const std::string& to) {
  if (IsAsciiText(text)) return std::string(text);
  if (IsUtf8Name(from) && IsUtf8Name(to)) {
    return Run(text, from, to, [](std::string_view, std::string&) { return std::size_t{0}; });
  }
  if (IsUtf8Name(to)) return WindowsToUtf8(text, from);
  if (IsUtf8Name(from)) return Utf8ToWindows(text, to);
  const std::optional<std::string> pivot = WindowsToUtf8(text, from);
  if (!pivot) return std::nullopt;
  return Utf8ToWindows(*pivot, to);
}

std::optional<std::string> AnsiToHost(std::string_view ansi, unsigned code_page,
                                      const std::string& host_encoding) {
  if (IsAsciiText(ansi)) return std::string(ansi);
  return ConvertText(ansi, IconvNameOf(code_page), host_encoding);
}

std::optional<std::string> HostToAnsi(std::string_view host, unsigned code_page,
                                      const std::string& host_encoding) {
  if (IsAsciiText(host)) return std::string(host);
  return ConvertText(host, host_encoding, IconvNameOf(code_page));
}

std::string UnicodeToAnsi(std::string_view utf8, unsigned code_page) {
  if (IsAsciiText(utf8)) return std::string(utf8);
  const std::string to = IconvNameOf(code_page);
  std::optional<std::string> ansi =
      Run(utf8, "UTF-8", to, [&to](std::string_view rest, std::string& out) {
        if (const std::size_t used = ControlCharacterByte(rest, to, out); used != 0) return used;
        out.push_back('?');
        return std::min(Utf8SequenceLength(rest.front()), rest.size());
      });
  // Only a code page that iconv does not know, or a character cut at the end, is left.
  if (!ansi) {
    ansi.emplace();
    for (const char c : utf8) {
      if (static_cast<unsigned char>(c) < 0x80) {
        ansi->push_back(c);
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ansi->push_back('?');
      }
    }
  }
  return std::move(*ansi);
}

}  // namespace platform
