/*
 * Keeps the process's current directory in memory together with its Windows name, host path and
 * device and inode numbers. Remembered fills the memory when it is empty, and the other methods
 * build on it. Checked compares it with a fresh stat of "." and drops it on a mismatch, while Name
 * asks the drive table again and renames it in place.
 */
#include "platform/names/working_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "platform/names/path_names.h"

namespace platform {
namespace {

std::string HostCurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer was too small, so it doubles and getcwd is asked again; any other
    // error, such as a removed directory, gives "".
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace

void CurrentFolder::SetName(WorkingFolder& folder, std::string name) {
  folder.name = std::move(name);
  // Cleared first, so that a name that does not parse leaves no parts of the previous one.
  folder.folder.reset();
  if (auto parsed = ParseFullPath(folder.name)) folder.folder.emplace(std::move(*parsed));
}

WorkingFolder& CurrentFolder::Remembered() {
  if (folder_) return *folder_;
  // Stored before anything is read: an unreadable directory is remembered too, with an empty host,
  // until Forget.
  WorkingFolder& folder = folder_.emplace();
  folder.physical = HostCurrentDirectory();
  folder.host = folder.physical;
  struct stat st {};
  if (!folder.host.empty() && ::stat(folder.host.c_str(), &st) == 0) {
    folder.dev = st.st_dev;
    folder.ino = st.st_ino;
    // getcwd gives the physical path already: no realpath needed.
    SetName(folder, drives_.WindowsNameOfResolvedHostFolder(folder.physical));
    // Names below it are host paths through the drive, as every other name's are.
    if (folder.folder) {
      struct stat found {};
      auto through_drive = lookup_.LookUpFolder(*folder.folder, found);
      // The path through the drive is taken only when it reaches the same device and inode;
      // otherwise the getcwd path stays.
      if (through_drive && found.st_dev == st.st_dev && found.st_ino == st.st_ino) {
        folder.host = std::move(*through_drive);
      }
    }
  }
  return folder;
}

const WorkingFolder* CurrentFolder::Checked(struct stat& status) {
  // The second pass reads the directory afresh after Forget; a second mismatch gives null.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const WorkingFolder& folder = Get();
    if (folder.host.empty()) return nullptr;
    if (::stat(".", &status) == 0 && status.st_dev == folder.dev && status.st_ino == folder.ino &&
        S_ISDIR(status.st_mode)) {
      return &folder;
    }
    Forget();
  }
  return nullptr;
}

std::string CurrentFolder::Name() {
  WorkingFolder& folder = Remembered();
  if (folder.physical.empty()) return std::string();
  std::string name = drives_.WindowsNameOfResolvedHostFolder(folder.physical);
  // Named through a changed drive table: the new name is remembered.
  if (name != folder.name) SetName(folder, name);
  return name;
}

}  // namespace platform
