/*
 * Formats and checks a folder's path once, at construction, so that joining a name to it later is
 * a plain string append.
 */
#include "platform/names/folder_name.h"

#include <algorithm>
#include <utility>

namespace platform {

FolderName::FolderName(FullPath full) : path(std::move(full)) {
  path.trailing_separator = false;
  text = FormatFullPath(path);
  forbidden = std::any_of(path.components.begin(), path.components.end(),
                          [](const std::string& c) { return HasForbiddenCharacter(c); });
}

std::string FolderName::NameOf(std::string_view name) const {
  std::string full;
  full.reserve(text.size() + 1 + name.size());
  full = text;
  // A root's text, such as "C:\", already ends in its backslash.
  if (!path.components.empty()) full.push_back('\\');
  full += name;
  return full;
}

}  // namespace platform
