#include "platform/names/path_names.h"
#include "platform/base/ascii.h"

#include <algorithm>
#include <array>

#include "platform/text/code_page.h"

namespace platform {
namespace {

bool HasDrive(std::string_view path) {
  // Neither a letter nor a colon can be the second byte of a double-byte character, so
  // the first two bytes decide.
  return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

// "a.jpg . " => "a.jpg". Neither a space nor a dot can be the second byte of a
// double-byte character, so trimming from the end is safe.
std::string_view TrimTrailingSpacesAndDots(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
  return name;
}

// Applies the components of `text` to `path`: empty ones (doubled separators) skipped,
// "." dropped, ".." removing the one before it (and nothing at the root), and with
// `as_windows_does` one trailing dot of every folder (DropFolderTrailingDot) and the
// trailing spaces and dots of the last one.
void Apply(std::string_view text, FullPath& path, bool as_windows_does) {
  const std::vector<std::string_view> parts = SplitComponents(text);
  path.components.reserve(path.components.size() + parts.size());
  path.trailing_separator = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string_view part = parts[i];
    if (part.empty()) {
      if (last && !path.components.empty() && parts.size() > 1) path.trailing_separator = true;
      continue;
    }
    if (part == "." || part == "..") {
      if (part == ".." && !path.components.empty()) path.components.pop_back();
      // The folder before a last "." or ".." is the last name then: "a. \." is "a".
      if (last && as_windows_does && !path.components.empty()) {
        std::string& now_last = path.components.back();
        now_last.resize(TrimTrailingSpacesAndDots(now_last).size());
        if (now_last.empty()) {
          path.components.pop_back();
          path.trailing_separator = !path.components.empty();
        }
      }
      continue;
    }
    if (last && as_windows_does) {
      part = TrimTrailingSpacesAndDots(part);
      if (part.empty()) {
        path.trailing_separator = !path.components.empty();
        continue;
      }
    } else if (as_windows_does) {
      // "..." is a folder named ".." then, as under Wine: not a step up.
      part = DropFolderTrailingDot(part);
    }
    path.components.emplace_back(part);
  }
}

// A control character or one of <>:"|?*, asked once per byte of every name.
constexpr bool IsForbiddenByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return true;
  switch (byte) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// A component that starts with a dot and holds nothing but dots and blanks.
bool IsDotsAndBlanks(std::string_view component) {
  return !component.empty() && component.front() == '.' &&
         component.find_first_not_of(". ") == std::string_view::npos;
}

}  // namespace

PathKind ClassifyPath(std::string_view path) {
  if (path.empty()) return PathKind::kEmpty;
  if (HasDrive(path)) {
    return path.size() > 2 && IsPathSeparator(path[2]) ? PathKind::kDriveAbsolute
                                                       : PathKind::kDriveRelative;
  }
  if (IsPathSeparator(path[0])) {
    return path.size() > 1 && IsPathSeparator(path[1]) ? PathKind::kNetwork : PathKind::kRooted;
  }
  return PathKind::kRelative;
}

char DriveLetterOf(std::string_view path) { return HasDrive(path) ? path[0] : 0; }

std::vector<std::string_view> SplitComponents(std::string_view text) {
  std::vector<std::string_view> parts;
  // Room for every part at once: a trail byte that looks like a separator only makes it
  // a little more than needed.
  parts.reserve(1 + static_cast<std::size_t>(std::count_if(
                        text.begin(), text.end(), [](char c) { return IsPathSeparator(c); })));
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = CharLengthAt(text, pos);
    if (length == 1 && IsPathSeparator(text[pos])) {
      parts.push_back(text.substr(start, pos - start));
      start = pos + 1;
    }
    pos += length;
  }
  parts.push_back(text.substr(start));
  return parts;
}

bool EndsWithSeparator(std::string_view path) {
  std::size_t last = 0;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += length) {
    last = pos;
    length = CharLengthAt(path, pos);
  }
  return length == 1 && IsPathSeparator(path[last]);
}

bool HasDirectoryPart(std::string_view path) {
  switch (ClassifyPath(path)) {
    case PathKind::kEmpty:
      return false;
    case PathKind::kRelative:
      return SplitComponents(path).size() > 1;
    default:
      return true;
  }
}

bool HasForbiddenCharacter(std::string_view component) {
  // Every forbidden character is an ASCII byte; another character is only stepped
  // over whole, so that a trail byte is never taken for one.
  static constexpr auto kForbiddenAscii = [] {
    std::array<bool, 0x80> table{};
    for (int byte = 0; byte < 0x80; ++byte) table[byte] = IsForbiddenByte(static_cast<char>(byte));
    return table;
  }();
  std::size_t pos = 0;
  while (pos < component.size()) {
    const auto byte = static_cast<unsigned char>(component[pos]);
    if (byte < 0x80) {
      if (kForbiddenAscii[byte]) return true;
      ++pos;
    } else {
      pos += NonAsciiCharLengthAt(component, pos);
    }
  }
  return false;
}

std::optional<FullPath> ParseFullPath(std::string_view full) {
  if (ClassifyPath(full) != PathKind::kDriveAbsolute) return std::nullopt;
  FullPath path;
  path.drive = full[0];
  Apply(full.substr(3), path, /*as_windows_does=*/false);
  path.trailing_separator = false;
  return path;
}

std::optional<FullPath> MakeFullPath(std::string_view path, std::string_view current) {
  const PathKind kind = ClassifyPath(path);
  // Only these look at the current directory: no need to take it apart for the rest.
  if (kind == PathKind::kDriveRelative || kind == PathKind::kRooted ||
      kind == PathKind::kRelative) {
    return MakeFullPath(path, ParseFullPath(current));
  }
  return MakeFullPath(path, std::optional<FullPath>());
}

std::optional<FullPath> MakeFullPath(std::string_view path,
                                     const std::optional<FullPath>& current) {
  FullPath full;
  std::string_view rest = path;
  switch (ClassifyPath(path)) {
    case PathKind::kEmpty:
    case PathKind::kNetwork:
      return std::nullopt;
    case PathKind::kDriveAbsolute:
      full.drive = path[0];
      rest = path.substr(2);
      break;
    case PathKind::kDriveRelative:
      // Against the current directory when it is on that drive, else the drive's root.
      if (current && AsciiUpper(current->drive) == AsciiUpper(path[0])) full = *current;
      full.drive = path[0];
      rest = path.substr(2);
      break;
    case PathKind::kRooted:
      if (!current) return std::nullopt;
      full.drive = current->drive;
      break;
    case PathKind::kRelative:
      if (!current) return std::nullopt;
      full = *current;
      break;
  }
  Apply(rest, full, /*as_windows_does=*/true);
  if (full.components.empty()) full.trailing_separator = false;
  return full;
}

std::size_t LastNameStart(std::string_view path) {
  std::size_t name_start = 0;
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t length = CharLengthAt(path, pos);
    if (length == 1 && IsPathSeparator(path[pos])) name_start = pos + 1;
    pos += length;
  }
  return name_start;
}

std::optional<LastNameSplit> SplitLastName(std::string_view path) {
  std::size_t name_start = LastNameStart(path);
  if (HasDrive(path) && name_start < 2) name_start = 2;  // "C:x": the drive is no name
  const std::string_view name = path.substr(name_start);
  // Apply keeps a last component as it is unless it is empty, "." or "..", or ends in
  // a dot or a space; each of those ends in one of the two or is empty.
  if (name.empty() || name.back() == '.' || name.back() == ' ') return std::nullopt;
  return LastNameSplit{path.substr(0, name_start), name};
}

std::optional<FullPath> MakeFullFolder(std::string_view folder,
                                       const std::optional<FullPath>& current) {
  std::optional<FullPath> full = folder.empty() ? current : MakeFullPath(folder, current);
  if (full) full->trailing_separator = false;
  return full;
}

std::string FormatFullPath(const FullPath& path) {
  std::size_t length = 4;
  for (const std::string& component : path.components) length += component.size() + 1;
  std::string text;
  text.reserve(length);
  text.push_back(path.drive);
  text += ":\\";
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i > 0) text.push_back('\\');
    text += path.components[i];
  }
  if (path.trailing_separator) text.push_back('\\');
  return text;
}

std::string_view DropFolderTrailingDot(std::string_view component) {
  if (component == "." || component == ".." || !component.ends_with('.')) return component;
  component.remove_suffix(1);
  return component;
}

bool IsDosDeviceName(std::string_view component) {
  std::string_view stem = component.substr(0, component.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  if (stem.size() > 7) return false;  // longer than CONOUT$: most names, and no copy
  std::string upper(stem);
  for (char& c : upper) c = AsciiUpper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

std::size_t CountCharacters(std::string_view path) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += CharLengthAt(path, pos)) ++count;
  return count;
}

char VolumeRootDrive(std::string_view root) {
  const PathKind kind = ClassifyPath(root);
  if (kind == PathKind::kDriveRelative && root.size() == 2) return root[0];
  if (kind == PathKind::kDriveAbsolute && root.size() == 3) return root[0];
  return 0;
}

InsideRule CheckStaysInside(std::string_view path) {
  const PathKind kind = ClassifyPath(path);
  if (kind != PathKind::kRelative && kind != PathKind::kEmpty) return InsideRule::kNotRelative;
  if (FindChar(path, ':') >= 0) return InsideRule::kColon;
  for (std::string_view component : SplitComponents(path)) {
    if (component != "." && IsDotsAndBlanks(component)) return InsideRule::kDotsAndBlanks;
  }
  return InsideRule::kStaysInside;
}

bool NamesTheFolderItself(std::string_view path) {
  for (std::string_view component : SplitComponents(path)) {
    if (!component.empty() && component != ".") return false;
  }
  return true;
}

}  // namespace platform
