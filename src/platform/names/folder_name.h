#pragma once
// A folder's full Windows path with what every name resolved in it needs, worked out
// once for the folder instead of once for each name.

#include <string>

#include "platform/names/path_names.h"

namespace platform {

struct FolderName {
  FolderName() = default;
  /// `path` without its trailing separator, written out and checked.
  explicit FolderName(FullPath path);

  FullPath path;           ///< drive and components; never a trailing separator
  std::string text;        ///< FormatFullPath(path): "C:\Viewer", "C:\" for a root
  bool forbidden = false;  ///< a component holds a character that Windows forbids

  /// The full name of `name` in this folder.
  ///
  ///   C:\Viewer + a.jpg => C:\Viewer\a.jpg       C:\ + a.jpg => C:\a.jpg
  std::string NameOf(std::string_view name) const;
};

}  // namespace platform
