#include "platform/profiles/profile_text.h"
#include "platform/base/ascii.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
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

// One line of a profile: its place in the bytes and what it holds. Made when it is
// looked at, never kept: a profile keeps only where its headers and keys begin.
struct Line {
  std::size_t begin = 0;        // first byte of the line
  std::size_t content_end = 0;  // end of the text, before its line end
  std::size_t end = 0;          // after the line end (== content_end for a last line without one)
  LineEnd line_end = LineEnd::kNone;
  LineKind kind = LineKind::kNone;
  std::string_view name;   // section of a header, key of a key line (trimmed)
  std::string_view value;  // value of a key line (trimmed, not unquoted)
};

// What a line holds, from its first non-blank byte: a header, a comment, a key
// (a line with '='), or nothing.
LineKind KindOf(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  if (p == text.size() || text[p] == ';') return LineKind::kNone;
  if (text[p] == '[') return LineKind::kHeader;
  return text.find('=', p) == std::string_view::npos ? LineKind::kNone : LineKind::kKey;
}

void Classify(std::string_view text, Line& line) {
  line.kind = KindOf(text);
  if (line.kind == LineKind::kNone) return;
  std::size_t p = 0;
  while (IsBlank(text[p])) ++p;
  if (line.kind == LineKind::kHeader) {
    std::string_view name = text.substr(p + 1);
    // A double-byte character may end in 0x5D: only a whole ']' closes the name.
    const std::ptrdiff_t close = FindChar(name, ']');
    if (close >= 0) name = name.substr(0, static_cast<std::size_t>(close));
    line.name = TrimBlanks(name);
    return;
  }
  const std::size_t equals = text.find('=', p);
  line.name = TrimBlanks(text.substr(p, equals - p));
  line.value = TrimBlanks(text.substr(equals + 1));
}

// The line that begins at `begin`, without what it holds. A line ends at CR LF, at
// LF, or at a CR that no LF follows:
//
//   "a\r\nb"   => "a" (CR LF), "b" (no end)
//   "a\rb\n"   => "a" (CR), "b" (LF)
//   "a\r\r\n"  => "a" (CR), "" (CR LF)
Line LineAt(std::string_view body, std::size_t begin) {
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
  return line;
}

// The line at `begin` with what it holds.
Line ClassifiedLineAt(std::string_view body, std::size_t begin) {
  Line line = LineAt(body, begin);
  Classify(body.substr(line.begin, line.content_end - line.begin), line);
  return line;
}

std::string_view WithoutByteOrderMark(std::string_view profile) {
  if (profile.starts_with(kByteOrderMark)) profile.remove_prefix(kByteOrderMark.size());
  return profile;
}

// Whether the lines a write of the value makes read back as its section and key, so
// that it changes nothing for the next value but its own lines: no line end in any of
// its texts, a header whose name is the section (no ']' inside it, no tab a read
// would trim), a key line whose key is the key (no '=' inside it, no comment).
bool WrittenAsGiven(const ProfileValue& v) {
  const std::string_view section = TrimProfileName(v.section);
  const std::string_view key = TrimProfileName(v.key);
  for (const std::string_view text : {section, key, v.value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  Line header;
  const std::string header_text = "[" + std::string(section) + "]";
  Classify(header_text, header);
  Line key_line;
  const std::string key_text = std::string(key) + "=";
  Classify(key_text, key_line);
  return header.kind == LineKind::kHeader && header.name == section &&
         key_line.kind == LineKind::kKey && key_line.name == key;
}

std::string_view NewLineText(LineEnd end) {
  switch (end) {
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
  return ProfileIndex(profile).Find(section, key);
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
  return ProfileIndex(*profile).ReadInt(section, key, default_value);
}

void ForEachProfileKey(
    std::string_view profile, std::string_view section,
    const std::function<void(std::string_view key, std::string_view value)>& visit) {
  ProfileIndex(profile).ForEachKey(section, visit);
}

std::string ProfileWithValue(std::string_view profile, std::string_view section,
                             std::string_view key, std::string_view value) {
  const ProfileValue values[] = {{section, key, value}};
  return ProfileIndex(profile).WithValues(values);
}

// ---------------------------------------------------------------------------------

// Where a section's first block and a key in it lie.
struct ProfileIndex::Place {
  std::optional<Line> header;    // the first header of the section
  std::optional<Line> last_key;  // the last key line of that block
  std::optional<Line> key;       // the first line of the key in that block
};

ProfileIndex::ProfileIndex(std::string_view profile)
    : body_(WithoutByteOrderMark(profile)),
      byte_order_mark_(profile.substr(0, profile.size() - body_.size())) {
  // Which line ends the file uses, one bit each: new lines take the one that every
  // line has.
  unsigned ends_seen = 0;
  bool in_section = false;
  Line line;
  for (std::size_t begin = 0; begin < body_.size(); begin = line.end) {
    line = LineAt(body_, begin);
    if (line.line_end != LineEnd::kNone) ends_seen |= 1u << static_cast<unsigned>(line.line_end);
    // Keys before the first header belong to no section and are never asked for.
    const LineKind kind = KindOf(body_.substr(line.begin, line.content_end - line.begin));
    if (kind == LineKind::kHeader) in_section = true;
    if (kind == LineKind::kHeader || (kind == LineKind::kKey && in_section)) {
      line_starts_.push_back(line.begin);
    }
  }
  line_starts_.shrink_to_fit();
  last_line_open_ = !body_.empty() && line.line_end == LineEnd::kNone;
  for (const LineEnd end : {LineEnd::kLf, LineEnd::kCrLf, LineEnd::kCr}) {
    if (ends_seen == 1u << static_cast<unsigned>(end)) new_line_ = NewLineText(end);
  }
}

ProfileIndex::Place ProfileIndex::Locate(std::string_view section, std::string_view key) const {
  Place place;
  for (const std::size_t begin : line_starts_) {
    const Line line = ClassifiedLineAt(body_, begin);
    if (line.kind == LineKind::kHeader) {
      if (place.header) break;  // only the first block counts
      if (SameName(line.name, section)) place.header = line;
    } else if (place.header) {
      place.last_key = line;
      if (!place.key && SameName(line.name, key)) place.key = line;
    }
  }
  return place;
}

std::optional<std::string> ProfileIndex::Find(std::string_view section,
                                              std::string_view key) const {
  const Place place = Locate(TrimProfileName(section), TrimProfileName(key));
  if (!place.key) return std::nullopt;
  return std::string(Unquote(place.key->value));
}

int ProfileIndex::ReadInt(std::string_view section, std::string_view key, int default_value) const {
  const Place place = Locate(TrimProfileName(section), TrimProfileName(key));
  if (!place.key) return default_value;
  const std::string_view text = IntegerReadText(place.key->value);
  // An empty value reads like a missing one.
  return text.empty() ? default_value : ProfileIntFromText(text);
}

void ProfileIndex::ForEachKey(
    std::string_view section,
    const std::function<void(std::string_view key, std::string_view value)>& visit) const {
  section = TrimProfileName(section);
  bool inside = false;
  for (const std::size_t begin : line_starts_) {
    const Line line = ClassifiedLineAt(body_, begin);
    if (line.kind == LineKind::kHeader) {
      if (inside) return;  // only the first block counts
      inside = SameName(line.name, section);
    } else if (inside) {
      visit(line.name, Unquote(line.value));
    }
  }
}

std::string ProfileIndex::WithValues(std::span<const ProfileValue> values) const {
  if (values.size() > 1 && !std::all_of(values.begin(), values.end(), WrittenAsGiven)) {
    // A value whose lines a later read takes otherwise (a line end inside it, a key
    // that reads as a comment) changes where the next one goes: one after the other.
    std::string bytes = ProfileIndex(std::string_view(byte_order_mark_.data(),
                                                      byte_order_mark_.size() + body_.size()))
                            .WithValues(values.first(1));
    for (const ProfileValue& value : values.subspan(1)) {
      bytes = ProfileIndex(bytes).WithValues(std::span<const ProfileValue>(&value, 1));
    }
    return bytes;
  }
  // Each value lands where writing the values one after the other would put it: on
  // its key's line, in new key lines after the last key line of its section's first
  // block (in the order written), or in sections appended at the end. The positions
  // are those of this index's bytes, so the profile is split once for them all.
  struct KeyLine {
    std::string_view key;  // as written: the file's spelling for a rewritten line
    std::string_view value;
  };
  struct NewSection {
    std::string_view name;
    std::vector<KeyLine> keys;
  };
  std::map<std::size_t, KeyLine> rewritten;              // by the line's begin
  std::map<std::size_t, std::vector<KeyLine>> inserted;  // after the line that begins there
  std::vector<NewSection> appended;
  std::size_t added = 0;
  const auto put = [](std::vector<KeyLine>& keys, std::string_view key, std::string_view value) {
    for (KeyLine& line : keys) {
      if (SameName(line.key, key)) {
        line.value = value;
        return;
      }
    }
    keys.push_back({key, value});
  };
  for (const ProfileValue& v : values) {
    const std::string_view section = TrimProfileName(v.section);
    const std::string_view key = TrimProfileName(v.key);
    added += section.size() + key.size() + v.value.size() + 8;
    const Place place = Locate(section, key);
    if (place.key) {
      rewritten.insert_or_assign(place.key->begin, KeyLine{place.key->name, v.value});
    } else if (place.header) {
      const Line& after = place.last_key ? *place.last_key : *place.header;
      put(inserted[after.begin], key, v.value);
    } else {
      auto it = std::find_if(appended.begin(), appended.end(),
                             [&](const NewSection& s) { return SameName(s.name, section); });
      if (it == appended.end()) it = appended.insert(appended.end(), NewSection{section, {}});
      put(it->keys, key, v.value);
    }
  }

  std::string out(byte_order_mark_);
  out.reserve(byte_order_mark_.size() + body_.size() + added);
  std::set<std::size_t> touched;
  for (const auto& [begin, line] : rewritten) touched.insert(begin);
  for (const auto& [begin, lines] : inserted) touched.insert(begin);
  bool open = last_line_open_;
  std::size_t copied = 0;
  for (const std::size_t begin : touched) {
    const Line line = ClassifiedLineAt(body_, begin);
    out.append(body_.substr(copied, begin - copied));
    if (const auto it = rewritten.find(begin); it != rewritten.end()) {
      // The line is rewritten; its line end stays as it was.
      out.append(it->second.key).append("=").append(it->second.value);
      out.append(body_.substr(line.content_end, line.end - line.content_end));
    } else {
      out.append(body_.substr(line.begin, line.end - line.begin));
    }
    if (const auto it = inserted.find(begin); it != inserted.end()) {
      if (line.line_end == LineEnd::kNone) {  // the last line had no end
        out.append(new_line_);
        open = false;
      }
      for (const KeyLine& key_line : it->second) {
        out.append(key_line.key).append("=").append(key_line.value).append(new_line_);
      }
    }
    copied = line.end;
  }
  out.append(body_.substr(copied));
  if (!appended.empty() && open) out.append(new_line_);
  for (const NewSection& section : appended) {
    out.append("[").append(section.name).append("]").append(new_line_);
    for (const KeyLine& key_line : section.keys) {
      out.append(key_line.key).append("=").append(key_line.value).append(new_line_);
    }
  }
  return out;
}

}  // namespace platform
