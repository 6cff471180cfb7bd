#include "platform/names/prefix_description.h"

#include <cstdlib>
#include <utility>

#include "platform/names/resolve.h"

namespace platform {

std::string DescribePrefix(const PrefixLocation& prefix) {
  std::string folder = prefix.folder;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string homeFolder = home;
    if (folder.size() > homeFolder.size() && folder.starts_with(homeFolder) &&
        folder[homeFolder.size()] == '/') {
      std::string shown = "~";
      shown.append(folder, homeFolder.size());
      folder = std::move(shown);
    }
  }
  return folder + (prefix.from_wineprefix ? " (WINEPREFIX)" : " (WINEPREFIX is not set)");
}

std::string DescribePrefix() { return DescribePrefix(DefaultResolver()->prefix()); }

}  // namespace platform
