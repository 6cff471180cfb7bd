#include "platform/names/current_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/names/drives.h"
#include "platform/names/win_path.h"

namespace platform {

std::string GetCurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  // getcwd gives the physical path already: no realpath needed.
  return WindowsNameOfResolvedHostFolder(buffer);
}

bool SetCurrentDirectory(std::string_view windows_path) {
  auto host = ResolveHostFile(windows_path);
  if (!host || !host->exists) return false;
  struct stat st {};
  if (::stat(host->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::chdir(host->path.c_str()) == 0;
}

}  // namespace platform
