/*
 * Reads and changes the process's current directory by Windows names; a change calls
 * ForgetCurrentDirectory only once chdir has succeeded.
 */
#include "platform/names/current_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/names/win_path.h"
#include "platform/names/working_folder.h"

namespace platform {

std::string GetCurrentDirectory() { return CurrentDirectoryName(); }

bool SetCurrentDirectory(std::string_view windows_path) {
  auto resolved = Resolve(windows_path);
  if (!resolved || !resolved->exists) return false;
  const std::string host = resolved->SystemPath();
  struct stat st = resolved->status;
  // The status may be the link's own, so the link is followed to learn whether it leads to a
  // folder.
  if (S_ISLNK(st.st_mode) && ::stat(host.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return false;
  if (::chdir(host.c_str()) != 0) return false;
  ForgetCurrentDirectory();
  return true;
}

void AdoptHostCurrentDirectory() { ForgetCurrentDirectory(); }

}  // namespace platform
