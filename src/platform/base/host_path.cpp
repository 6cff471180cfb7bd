/*
 * Splits and joins paths as text alone, without asking the host or resolving "." and "..".
 */
#include "platform/base/host_path.h"

namespace platform {

HostPathParts SplitHostPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  // For a slash at index 0, the text before it is empty, so the root is given explicitly.
  return {slash == 0 ? std::string("/") : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

std::string JoinHostPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(name);
  return path;
}

}  // namespace platform
