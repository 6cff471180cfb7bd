#include "platform/profiles/profile_text.h"
#include "platform/base/ascii.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text/code_page.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsAsciiText(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Names compare through the code page's capitals. Pure ASCII is folded directly: in a
// double-byte code page a trail byte may look like an ASCII letter, so the shortcut is
// taken only when neither name holds anything but ASCII.
bool SameName(std::string_view a, std::string_view b) {
  if (IsAsciiText(a) && IsAsciiText(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
  }
  return a == b || ToUpper(a) == ToUpper(b);
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

enum class LineKind { kNone, kHeader, kKey };
enum class LineEnd { kNone, kLf, kCrLf, kCr };

// One line of a profile: its place in the bytes and what it holds.
struct Line {
  std::size_t begin = 0;        // first byte of the line
  std::size_t content_end = 0;  // end of the text, before its line end
  std::size_t end = 0;          // after the line end (== content_end for a last line without one)
  LineEnd line_end = LineEnd::kNone;
  LineKind kind = LineKind::kNone;
  std::string_view name;   // section of a header, key of a key line (trimmed)
  std::string_view value;  // value of a key line (trimmed, not unquoted)
};

void Classify(std::string_view text, Line& line) {
  std::size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  if (p == text.size() || text[p] == ';') return;
  if (text[p] == '[') {
    std::string_view name = text.substr(p + 1);
    // A double-byte character may end in 0x5D: only a whole ']' closes the name.
    const std::ptrdiff_t close = FindChar(name, ']');
    if (close >= 0) name = name.substr(0, static_cast<std::size_t>(close));
    line.kind = LineKind::kHeader;
    line.name = TrimBlanks(name);
    return;
  }
  const std::size_t equals = text.find('=', p);
  if (equals == std::string_view::npos) return;
  line.kind = LineKind::kKey;
  line.name = TrimBlanks(text.substr(p, equals - p));
  line.value = TrimBlanks(text.substr(equals + 1));
}

// A line ends at CR LF, at LF, or at a CR that no LF follows:
//
//   "a\r\nb"   => "a" (CR LF), "b" (no end)
//   "a\rb\n"   => "a" (CR), "b" (LF)
//   "a\r\r\n"  => "a" (CR), "" (CR LF)
std::vector<Line> SplitLines(std::string_view body) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < body.size()) {
    Line line;
    line.begin = begin;
    const std::size_t stop = body.find_first_of("\r\n", begin);
    if (stop == std::string_view::npos) {
      line.content_end = line.end = body.size();
    } else {
      line.content_end = stop;
      if (body[stop] == '\n') {
        line.end = stop + 1;
        line.line_end = LineEnd::kLf;
      } else if (stop + 1 < body.size() && body[stop + 1] == '\n') {
        line.end = stop + 2;
        line.line_end = LineEnd::kCrLf;
      } else {
        line.end = stop + 1;
        line.line_end = LineEnd::kCr;
      }
    }
    Classify(body.substr(line.begin, line.content_end - line.begin), line);
    lines.push_back(line);
    begin = line.end;
  }
  return lines;
}

std::string_view WithoutByteOrderMark(std::string_view profile) {
  if (profile.starts_with(kByteOrderMark)) profile.remove_prefix(kByteOrderMark.size());
  return profile;
}

// Where a section's first block and a key in it lie.
struct Place {
  const Line* header = nullptr;    // the first header of the section
  const Line* last_key = nullptr;  // the last key line of that block
  const Line* key = nullptr;       // the first line of the key in that block
};

Place Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (const Line& line : lines) {
    if (line.kind == LineKind::kHeader) {
      if (place.header != nullptr) break;  // only the first block counts
      if (SameName(line.name, section)) place.header = &line;
    } else if (line.kind == LineKind::kKey && place.header != nullptr) {
      place.last_key = &line;
      if (place.key == nullptr && SameName(line.name, key)) place.key = &line;
    }
  }
  return place;
}

// The line end that every line of the file already has; CR LF when they differ or
// when no line has one.
std::string_view NewLineFor(const std::vector<Line>& lines) {
  LineEnd common = LineEnd::kNone;
  for (const Line& line : lines) {
    if (line.line_end == LineEnd::kNone) continue;
    if (common != LineEnd::kNone && common != line.line_end) return "\r\n";
    common = line.line_end;
  }
  switch (common) {
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCr:
      return "\r";
    default:
      return "\r\n";
  }
}

}  // namespace

std::string_view TrimProfileName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::optional<std::string> FindProfileValue(std::string_view profile, std::string_view section,
                                            std::string_view key) {
  const std::string_view body = WithoutByteOrderMark(profile);
  const std::vector<Line> lines = SplitLines(body);
  const Place place = Locate(lines, TrimProfileName(section), TrimProfileName(key));
  if (place.key == nullptr) return std::nullopt;
  return std::string(Unquote(place.key->value));
}

std::string ReadProfileString(std::optional<std::string_view> profile, std::string_view section,
                              std::string_view key, std::string_view default_value,
                              std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  std::optional<std::string> value;
  if (profile) value = FindProfileValue(*profile, section, key);
  if (!value) {
    while (!default_value.empty() && default_value.back() == ' ') default_value.remove_suffix(1);
    value.emplace(default_value);
  }
  if (value->size() > buffer_size - 1) value->resize(buffer_size - 1);
  return std::move(*value);
}

int ProfileIntFromText(std::string_view value) {
  std::size_t i = 0;
  // Everything up to the space counts as a blank here, control characters included.
  while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
    negative = value[i] == '-';
    ++i;
  }
  std::uint32_t base = 10;
  if (i + 1 < value.size() && value[i] == '0') {
    switch (value[i + 1]) {
      case 'x':
        base = 16;
        break;
      case 'o':
        base = 8;
        break;
      case 'b':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) i += 2;
  }
  std::uint32_t number = 0;  // unsigned: the wrap modulo 2^32 is defined
  for (; i < value.size(); ++i) {
    const char c = value[i];
    std::uint32_t digit = 36;  // no digit of any base
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'z') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'Z') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    }
    if (digit >= base) break;
    number = number * base + digit;
  }
  if (negative) number = 0u - number;
  return static_cast<int>(number);
}

std::string_view IntegerReadText(std::string_view value) {
  constexpr std::size_t kFits = 29;  // characters of the 30-character buffer
  const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                      (value.front() == '"' || value.front() == '\'');
  if (!quoted) return value.substr(0, kFits);
  value.remove_prefix(1);
  // The closing quote is dropped as the last character of what was copied, when the
  // whole rest fitted in the buffer with its terminator, even if that cut off a digit.
  const bool fitted = value.size() <= kFits + 1;
  value = value.substr(0, kFits);
  if (fitted) value.remove_suffix(1);
  return value;
}

int ReadProfileInt(std::optional<std::string_view> profile, std::string_view section,
                   std::string_view key, int default_value) {
  if (!profile) return default_value;
  const std::vector<Line> lines = SplitLines(WithoutByteOrderMark(*profile));
  const Place place = Locate(lines, TrimProfileName(section), TrimProfileName(key));
  if (place.key == nullptr) return default_value;
  const std::string_view text = IntegerReadText(place.key->value);
  // An empty value reads like a missing one.
  return text.empty() ? default_value : ProfileIntFromText(text);
}

void ForEachProfileKey(
    std::string_view profile, std::string_view section,
    const std::function<void(std::string_view key, std::string_view value)>& visit) {
  const std::vector<Line> lines = SplitLines(WithoutByteOrderMark(profile));
  section = TrimProfileName(section);
  bool inside = false;
  for (const Line& line : lines) {
    if (line.kind == LineKind::kHeader) {
      if (inside) return;  // only the first block counts
      inside = SameName(line.name, section);
    } else if (line.kind == LineKind::kKey && inside) {
      visit(line.name, Unquote(line.value));
    }
  }
}

std::string ProfileWithValue(std::string_view profile, std::string_view section,
                             std::string_view key, std::string_view value) {
  const std::string_view body = WithoutByteOrderMark(profile);
  const std::string_view mark = profile.substr(0, profile.size() - body.size());
  section = TrimProfileName(section);
  key = TrimProfileName(key);
  const std::vector<Line> lines = SplitLines(body);
  const std::string_view new_line = NewLineFor(lines);
  const Place place = Locate(lines, section, key);

  std::string out(mark);
  out.reserve(profile.size() + section.size() + key.size() + value.size() + 8);
  if (place.key != nullptr) {
    // The line is rewritten; its line end stays as it was.
    out.append(body.substr(0, place.key->begin));
    out.append(place.key->name).append("=").append(value);
    out.append(body.substr(place.key->content_end));
    return out;
  }
  if (place.header != nullptr) {
    const Line& after = place.last_key != nullptr ? *place.last_key : *place.header;
    out.append(body.substr(0, after.end));
    if (after.line_end == LineEnd::kNone) out.append(new_line);  // the last line had no end
    out.append(key).append("=").append(value).append(new_line);
    out.append(body.substr(after.end));
    return out;
  }
  out.append(body);
  if (!lines.empty() && lines.back().line_end == LineEnd::kNone) out.append(new_line);
  out.append("[").append(section).append("]").append(new_line);
  out.append(key).append("=").append(value).append(new_line);
  return out;
}

}  // namespace platform
