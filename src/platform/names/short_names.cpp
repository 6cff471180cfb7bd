/*
 * Computes a short name of at most eight characters plus a three-character extension from a long
 * name alone, without looking at the disk. ShortNameOf returns a name that is already short
 * unchanged; any other is turned into UTF-16, hashed whole, and rebuilt from the start of its
 * base, a "~" marker, three hash characters and its cut extension. Different names can therefore
 * share one result. LooksLikeComputedShortName recognises that layout by shape only.
 */
#include "platform/names/short_names.h"

#include <cstdint>
#include <optional>

#include "platform/base/ascii.h"
#include "platform/text/unicode_case.h"

namespace platform {
namespace {

// Kept as they are in a short name; every other character becomes '_' ('~' is allowed
// in a name that is already short, but a computed one uses it only as its marker).
bool IsShortNameCharacter(char32_t c) {
  // Must come before the casts to char, which drop the high bits: U+0141 would otherwise pass as
  // 'A' (0x41).
  if (c >= 0x80) return false;
  if (IsAsciiLetter(static_cast<char>(c)) || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

std::u16string ToUtf16(const std::u32string& text) {
  std::u16string units;
  units.reserve(text.size());
  for (const char32_t c : text) {
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and whose low ten bits give 0xDE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

char16_t LowerUnit(char16_t unit) {
  if (unit >= 0xD800 && unit < 0xE000) return unit;  // half of a pair: no case
  return static_cast<char16_t>(NameLower(unit));
}

// Each unit mixed with its successor, then the last one alone; upper and lower case
// give one hash.
std::uint16_t HashOf(const std::u16string& units) {
  std::uint16_t hash = 0xBEEF;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The shifts work on a wider type, and the cast below keeps the low 16 bits as the next hash.
    std::uint32_t mixed = static_cast<std::uint32_t>(hash << 3) ^ (hash >> 5) ^ LowerUnit(units[i]);
    if (i + 1 < units.size()) mixed ^= static_cast<std::uint32_t>(LowerUnit(units[i + 1])) << 8;
    hash = static_cast<std::uint16_t>(mixed);
  }
  return hash;
}

void AppendMangled(std::u16string_view units, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < units.size() && i < count; ++i) {
    const char16_t unit = units[i];
    // Counts UTF-16 units, so a character stored as a pair becomes two '_' and uses up two places.
    out.push_back(IsShortNameCharacter(unit) ? AsciiUpper(static_cast<char>(unit)) : '_');
  }
}

}  // namespace

bool IsShortName(std::string_view name) {
  // Splitting at the first dot also rejects "a.b.c": its extension "b.c" holds a dot, which is no
  // short name character.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (const std::string_view part : {base, extension}) {
    for (const char c : part) {
      if (c != '~' && !IsShortNameCharacter(static_cast<unsigned char>(c))) return false;
    }
  }
  return true;
}

std::string ShortNameOf(std::string_view utf8_name) {
  if (IsShortName(utf8_name)) return std::string(utf8_name);
  const std::optional<std::u32string> characters = DecodeUtf8(utf8_name);
  if (!characters || characters->empty()) return {};
  const std::u16string units = ToUtf16(*characters);
  const std::u16string_view all(units);
  const std::size_t last_dot = all.rfind(u'.');
  // A leading or final dot starts no extension and becomes '_' in the base. "a.b.txt" splits into
  // "a.b" and "txt".
  const bool has_extension =
      last_dot != std::u16string_view::npos && last_dot > 0 && last_dot + 1 < all.size();
  const std::u16string_view base = has_extension ? all.substr(0, last_dot) : all;

  static constexpr char kHashCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  const std::uint16_t hash = HashOf(units);
  std::string name;
  name.reserve(12);
  AppendMangled(base, 4, name);
  // Pads a short base as well as adding the marker, so the hash starts at index 5. For "+" the
  // hash is 0xF2A4, whose three five-bit groups 28, 21 and 4 give "_~~~~2VE".
  name.resize(5, '~');
  name.push_back(kHashCharacters[(hash >> 10) & 0x1F]);
  name.push_back(kHashCharacters[(hash >> 5) & 0x1F]);
  name.push_back(kHashCharacters[hash & 0x1F]);
  if (has_extension) {
    name.push_back('.');
    AppendMangled(all.substr(last_dot + 1), 3, name);
  }
  return name;
}

bool LooksLikeComputedShortName(std::string_view component) {
  const std::size_t tilde = component.find('~');
  // A computed base starts with one to four mangled characters, and a '~' of the long name has
  // become '_' there, so the first '~' is at index 1 to 4. "VIEWER~1" has it at 6 and fails.
  if (tilde == std::string_view::npos || tilde > 4 || tilde == 0) return false;
  const std::size_t dot = component.find('.');
  const std::size_t base_length = dot == std::string_view::npos ? component.size() : dot;
  return base_length == 8;
}

}  // namespace platform
