/*
 * Builds the text that tells a user which prefix is in use, where its drives point and why the
 * current directory has no Windows name. DescribeFolderOutsideTheDrives joins the other
 * descriptions, and host paths pass through Shown for the "~" form. The drive links are read from
 * disk on each call, so the text shows them as they are then.
 */
#include "platform/names/prefix_description.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/names/current_directory.h"
#include "platform/names/drives.h"
#include "platform/names/resolve.h"

namespace platform {
namespace {

// A host path as a user types it: below $HOME with "~".
std::string Shown(std::string path) {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string homeFolder = home;
    // The slash test matches whole components: with HOME=/home/me, /home/me/.wine becomes ~/.wine,
    // but /home/meg/x stays as it is, and so does /home/me itself.
    if (path.size() > homeFolder.size() && path.starts_with(homeFolder) &&
        path[homeFolder.size()] == '/') {
      std::string shown = "~";
      shown.append(path, homeFolder.size());
      path = std::move(shown);
    }
  }
  return path;
}

// Where the drive entry `name` ("c:") of the dosdevices folder points.
std::string DescribeDrive(const std::string& dosdevices, const std::string& name) {
  const std::string entry = dosdevices + "/" + name;
  std::string text = name + " -> ";
  char target[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  const ssize_t n = ::readlink(entry.c_str(), target, sizeof target - 1);
  text += n >= 0 ? Shown(std::string(target, static_cast<std::size_t>(n))) : "(not a link)";
  struct stat st {};
  // stat follows the link, so this judges the target; a relative one is taken from the dosdevices
  // folder.
  if (::stat(entry.c_str(), &st) != 0) {
    text += " (missing)";
  } else if (!S_ISDIR(st.st_mode)) {
    text += " (no folder)";
  }
  return text;
}

}  // namespace

std::string DescribePrefix(const PrefixLocation& prefix) {
  return Shown(prefix.folder) +
         (prefix.from_wineprefix ? " (WINEPREFIX)" : " (WINEPREFIX is not set)");
}

// The temporary handle lives to the end of the full expression, so the resolver stays locked while
// the text is built from its prefix.
std::string DescribePrefix() { return DescribePrefix(DefaultResolver()->prefix()); }

std::string DescribeDrives() {
  const std::string dosdevices = PrefixFolder() + "/dosdevices";
  DIR* folder = ::opendir(dosdevices.c_str());
  if (folder == nullptr) return "no dosdevices folder";
  // readdir promises no order, so the letters are collected first and written from a to z. A name
  // such as "c::" does not count.
  std::vector<bool> present(26, false);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() == 2 && name[1] == ':' && name[0] >= 'a' && name[0] <= 'z') {
      present[static_cast<std::size_t>(name[0] - 'a')] = true;
    }
  }
  ::closedir(folder);
  std::string text;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const bool here = present[static_cast<std::size_t>(letter - 'a')];
    if (!here && letter != 'z') continue;
    if (!text.empty()) text += ", ";
    text += here ? DescribeDrive(dosdevices, std::string(1, letter) + ":") : "z: none, so /";
  }
  return text;
}

std::string DescribeFolderOutsideTheDrives() {
  if (!GetCurrentDirectory().empty()) return std::string();
  // getcwd allocates this buffer, which is released below once the conversion has read it.
  char* cwd = ::getcwd(nullptr, 0);
  const std::string folder = cwd != nullptr ? Shown(cwd) : "(the current folder cannot be read)";
  const NameEncoding encoding = DefaultNameEncoding();
  const bool unspellable = cwd != nullptr && !encoding.ToWindows(cwd);
  std::free(cwd);
  // Held by a drive, perhaps, but with a name the viewer's code page cannot spell.
  if (unspellable) {
    return "the folder " + folder + " has no name in code page " +
           std::to_string(encoding.code_page) + ", the one Wine gives the viewer" +
           (encoding.host_utf8 ? std::string()
                               : std::string(" (names beyond ASCII need a UTF-8 locale)"));
  }
  return "no drive of the prefix " + DescribePrefix() + " holds the folder " + folder +
         "; the drives point to " + DescribeDrives();
}

}  // namespace platform
