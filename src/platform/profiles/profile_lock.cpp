#include "platform/profiles/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/base/host_path.h"
#include "platform/names/resolve.h"
#include "platform/profiles/profile_store.h"
#include "platform/text/code_page.h"

namespace platform {
namespace {

int OpenLockFile(const std::string& folder, const std::string& name) {
  const std::string path = JoinHostPath(folder, name);
  const int flags = O_CLOEXEC | O_NOFOLLOW;
  // A folder without its owner's write bit gets no new file, also from root.
  struct stat folder_status {};
  const bool may_create =
      ::stat(folder.c_str(), &folder_status) == 0 && (folder_status.st_mode & S_IWUSR) != 0;
  int fd = may_create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666) : -1;
  if (fd >= 0) {
    NoteEntryCreated(folder, name);
    return fd;
  }
  // It may be there already, also in a folder where nothing new can be made.
  fd = ::open(path.c_str(), O_RDWR | flags);
  // A lock file that someone made read-only still serves: flock needs no write access.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | flags);
  return fd;
}

}  // namespace

ProfileLock::ProfileLock(std::string_view file_name) {
  const std::optional<std::string> path = ProfileHostPath(file_name);
  if (!path) return;
  const HostPathParts parts = SplitHostPath(*path);
  if (parts.name.empty()) return;
  UniqueFd fd(OpenLockFile(parts.folder, ToLower(parts.name) + ".lock"));
  if (!fd.valid()) return;
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  fd_ = std::move(fd);  // closing the last descriptor releases the lock
}

ProfileLock::~ProfileLock() = default;

}  // namespace platform
