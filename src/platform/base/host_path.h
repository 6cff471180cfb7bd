#pragma once
// Host (Linux) paths taken apart and put together, as the layer needs them below a
// Windows name: a folder and one entry in it.

#include <string>
#include <string_view>

namespace platform {

/// A host path as the folder that holds its last entry, and that entry.
struct HostPathParts {
  std::string folder;
  std::string name;
};

/// The folder and the last entry of `path`:
///
///   "/x/y/name"  => {"/x/y", "name"}
///   "/name"      => {"/", "name"}
///   "name"       => {".", "name"}
///   "/x/y/"      => {"/x/y", ""}
HostPathParts SplitHostPath(std::string_view path);

/// `name` below `folder`:
///
///   "/x/y" + "a"  => "/x/y/a"
///   "/" + "a"     => "/a"
///   "/x/" + "a"   => "/x/a"
///   "" + "a"      => "a"
std::string JoinHostPath(std::string_view folder, std::string_view name);

}  // namespace platform
