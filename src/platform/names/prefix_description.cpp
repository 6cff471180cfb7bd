#include "platform/names/prefix_description.h"

#include <cstdlib>
#include <utility>

#include "platform/names/drives.h"

namespace platform {

std::string DescribePrefix() {
  std::string folder = PrefixFolder();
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
  const char* variable = std::getenv("WINEPREFIX");
  const bool set = variable != nullptr && *variable != '\0';
  return folder + (set ? " (WINEPREFIX)" : " (WINEPREFIX is not set)");
}

}  // namespace platform
