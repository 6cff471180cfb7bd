#include "platform/names/working_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <utility>

#include "platform/names/drives.h"
#include "platform/names/name_lookup.h"
#include "platform/names/path_names.h"

namespace platform {
namespace {

struct Remembered {
  std::string prefix;
  std::shared_ptr<const WorkingFolder> folder;  ///< empty: nothing remembered
};

std::mutex g_mutex;
Remembered g_current;

std::string HostCurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace

std::shared_ptr<const WorkingFolder> CurrentWorkingFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_current.folder && IsPrefixFolder(g_current.prefix)) return g_current.folder;
  }
  const std::string prefix = PrefixFolder();
  WorkingFolder folder;
  folder.physical = HostCurrentDirectory();
  folder.host = folder.physical;
  struct stat st {};
  if (!folder.host.empty() && ::stat(folder.host.c_str(), &st) == 0) {
    folder.dev = st.st_dev;
    folder.ino = st.st_ino;
    // getcwd gives the physical path already: no realpath needed.
    folder.name = WindowsNameOfResolvedHostFolder(folder.host);
    folder.parsed = ParseFullPath(folder.name);
    // Names below it are host paths through the drive, as every other name's are.
    if (const auto& full = folder.parsed) {
      struct stat found {};
      auto through_drive =
          LookUpFolder(full->drive, full->components.data(), full->components.size(), found);
      if (through_drive && found.st_dev == st.st_dev && found.st_ino == st.st_ino) {
        folder.host = std::move(*through_drive);
      }
    }
  }
  auto shared = std::make_shared<const WorkingFolder>(std::move(folder));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current = Remembered{prefix, shared};
  return shared;
}

std::string CurrentDirectoryName() {
  const std::shared_ptr<const WorkingFolder> folder = CurrentWorkingFolder();
  if (folder->physical.empty()) return std::string();
  std::string name = WindowsNameOfResolvedHostFolder(folder->physical);
  if (name != folder->name) {
    // Named through a changed drive table: remember the new name.
    auto renamed = std::make_shared<WorkingFolder>(*folder);
    renamed->name = name;
    renamed->parsed = ParseFullPath(name);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_current.folder == folder) g_current.folder = std::move(renamed);
  }
  return name;
}

void ForgetCurrentDirectory() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current.folder.reset();
}

}  // namespace platform
