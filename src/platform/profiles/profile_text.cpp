#include "platform/profiles/profile_text.h"

#include <cstdint>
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

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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

// One line of a profile: its place in the bytes and what it holds.
struct Line {
  std::size_t begin = 0;        // first byte of the line
  std::size_t content_end = 0;  // end of the text, before CR LF or LF
  std::size_t end = 0;          // after the line end (== content_end for a last line without one)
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

std::vector<Line> SplitLines(std::string_view body) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < body.size()) {
    Line line;
    line.begin = begin;
    const std::size_t lf = body.find('\n', begin);
    if (lf == std::string_view::npos) {
      line.content_end = line.end = body.size();
    } else {
      line.content_end = lf > begin && body[lf - 1] == '\r' ? lf - 1 : lf;
      line.end = lf + 1;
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

// CR LF, unless every line end of the file is a bare LF.
std::string_view NewLineFor(std::string_view body) {
  bool any_lf = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\n') continue;
    if (i > 0 && body[i - 1] == '\r') return "\r\n";
    any_lf = true;
  }
  return any_lf ? "\n" : "\r\n";
}

// The end given to a last line that has none. A CR at its end is text of that line
// ("x=1\r" has the value "1\r"); a bare LF after it would make it a line end instead,
// so such a line gets CR LF whatever the file's own line ends.
std::string_view EndFor(std::string_view body, std::string_view new_line) {
  return !body.empty() && body.back() == '\r' ? "\r\n" : new_line;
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
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
    negative = value[i] == '-';
    ++i;
  }
  std::uint32_t number = 0;  // unsigned: the wrap modulo 2^32 is defined
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10u + static_cast<std::uint32_t>(value[i] - '0');
  }
  if (negative) number = 0u - number;
  return static_cast<int>(number);
}

int ReadProfileInt(std::optional<std::string_view> profile, std::string_view section,
                   std::string_view key, int default_value) {
  if (!profile) return default_value;
  const std::optional<std::string> value = FindProfileValue(*profile, section, key);
  return value ? ProfileIntFromText(*value) : default_value;
}

std::string ProfileWithValue(std::string_view profile, std::string_view section,
                             std::string_view key, std::string_view value) {
  const std::string_view body = WithoutByteOrderMark(profile);
  const std::string_view mark = profile.substr(0, profile.size() - body.size());
  section = TrimProfileName(section);
  key = TrimProfileName(key);
  const std::string_view new_line = NewLineFor(body);
  const std::vector<Line> lines = SplitLines(body);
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
    if (after.end == after.content_end) out.append(EndFor(body, new_line));  // last line had no end
    out.append(key).append("=").append(value).append(new_line);
    out.append(body.substr(after.end));
    return out;
  }
  out.append(body);
  if (!body.empty() && body.back() != '\n') out.append(EndFor(body, new_line));
  out.append("[").append(section).append("]").append(new_line);
  out.append(key).append("=").append(value).append(new_line);
  return out;
}

}  // namespace platform
