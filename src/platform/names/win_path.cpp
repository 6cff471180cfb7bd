#include "platform/names/win_path.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/names/current_directory.h"
#include "platform/names/drives.h"
#include "platform/names/name_lookup.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A full path taken apart: "C:\a\b\" is {'C', {"a", "b"}, true}.
struct FullPath {
  char drive = 0;
  std::vector<std::string> components;
  bool trailing_separator = false;
};

// Splits at "\" and "/" that start a character of the code page, so the second byte of
// a double-byte character (0x5C in Shift_JIS) never splits a name.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = CharLengthAt(text, pos);
    if (length == 1 && IsSeparator(text[pos])) {
      parts.push_back(text.substr(start, pos - start));
      start = pos + 1;
    }
    pos += length;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// "a.jpg . " => "a.jpg". Neither a space nor a dot can be the second byte of a
// double-byte character, so trimming from the end is safe.
std::string_view TrimTrailingSpacesAndDots(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
  return name;
}

// Applies the components of `text` to `path`: empty ones (doubled separators) skipped,
// "." dropped, ".." removing the one before it (and nothing at the root), and with
// `trim_last` the trailing spaces and dots of the last one.
void Apply(std::string_view text, FullPath& path, bool trim_last) {
  const std::vector<std::string_view> parts = Split(text);
  path.trailing_separator = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string_view part = parts[i];
    if (part.empty()) {
      if (last && !path.components.empty() && parts.size() > 1) path.trailing_separator = true;
      continue;
    }
    if (part == ".") continue;
    if (part == "..") {
      if (!path.components.empty()) path.components.pop_back();
      continue;
    }
    if (last && trim_last) {
      part = TrimTrailingSpacesAndDots(part);
      if (part.empty()) {
        path.trailing_separator = !path.components.empty();
        continue;
      }
    }
    path.components.emplace_back(part);
  }
}

std::optional<FullPath> ParseCurrentDirectory() {
  const std::string current = GetCurrentDirectory();
  if (current.size() < 3) return std::nullopt;
  FullPath path;
  path.drive = current[0];
  // A host folder may end in a dot or a space; it is taken as it is.
  Apply(std::string_view(current).substr(3), path, /*trim_last=*/false);
  path.trailing_separator = false;
  return path;
}

std::optional<FullPath> MakeFullPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // \\server\share, \\?\ and \\.\ name no drive.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;

  FullPath full;
  std::string_view rest = path;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    rest = path.substr(2);
    if (!rest.empty() && IsSeparator(rest[0])) {
      full.drive = path[0];
    } else {
      // "C:file": against the current directory when it is on C:, else C:\.
      auto current = ParseCurrentDirectory();
      if (current && UpperLetter(current->drive) == UpperLetter(path[0])) {
        full = std::move(*current);
      }
      full.drive = path[0];
    }
  } else {
    auto current = ParseCurrentDirectory();
    if (!current) return std::nullopt;
    if (IsSeparator(path[0])) {
      full.drive = current->drive;  // "\a": the root of the current drive
    } else {
      full = std::move(*current);
    }
  }
  Apply(rest, full, /*trim_last=*/true);
  if (full.components.empty()) full.trailing_separator = false;
  return full;
}

std::string Format(const FullPath& path) {
  std::string text;
  text.push_back(path.drive);
  text += ":\\";
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i > 0) text.push_back('\\');
    text += path.components[i];
  }
  if (path.trailing_separator) text.push_back('\\');
  return text;
}

}  // namespace

std::optional<std::string> FullPathName(std::string_view path) {
  auto full = MakeFullPath(path);
  if (!full) return std::nullopt;
  return Format(*full);
}

bool HasForbiddenCharacter(std::string_view component) {
  static constexpr char kForbidden[] = "<>:\"|?*";
  std::size_t pos = 0;
  while (pos < component.size()) {
    const std::size_t length = CharLengthAt(component, pos);
    if (length == 1) {
      const char c = component[pos];
      if (static_cast<unsigned char>(c) < 0x20 || std::memchr(kForbidden, c, 7) != nullptr) {
        return true;
      }
    }
    pos += length;
  }
  return false;
}

std::optional<HostFile> ResolveHostFile(std::string_view windows_path) {
  struct stat ignored {};
  return ResolveHostFile(windows_path, &ignored);
}

std::optional<HostFile> ResolveHostFile(std::string_view windows_path, struct stat* entry_status) {
  auto full = MakeFullPath(windows_path);
  if (!full) return std::nullopt;
  for (const std::string& component : full->components) {
    if (HasForbiddenCharacter(component)) return std::nullopt;
  }
  if (full->components.empty()) {
    auto drive = DriveHostFolder(full->drive);
    if (!drive || ::lstat(drive->c_str(), entry_status) != 0) return std::nullopt;
    return HostFile{*drive, true};
  }

  // The folders above the last name are remembered from one call to the next: an
  // installation resolves the same two folders for every file it copies.
  const std::size_t last = full->components.size() - 1;
  struct stat folder_status {};
  auto folder = LookUpFolder(full->drive, full->components.data(), last, folder_status);
  if (!folder) return std::nullopt;
  const std::string& name = full->components[last];
  auto entry = LookUpEntryIn(*folder, folder_status, name, /*follow_links=*/false);
  if (!entry) return HostFile{JoinHostPath(*folder, name), false};
  std::string path = JoinHostPath(*folder, entry->name);
  if (full->trailing_separator) {
    // "C:\a.txt\" names a folder; a file there is no match.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return std::nullopt;
  }
  *entry_status = entry->status;
  return HostFile{std::move(path), true};
}

}  // namespace platform
