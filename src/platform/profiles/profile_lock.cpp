#include "platform/profiles/profile_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/base/host_path.h"
#include "platform/names/name_lookup.h"
#include "platform/names/resolve.h"
#include "platform/profiles/profile_store.h"
#include "platform/text/code_page.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFirstPause{10};
constexpr std::chrono::milliseconds kLongestPause{100};

int OpenLockFile(const std::string& folder, const std::string& name) {
  const std::string path = JoinHostPath(folder, name);
  const int flags = O_CLOEXEC | O_NOFOLLOW;
  // Mostly it is there from an earlier run, also in a folder where nothing new can be
  // made.
  int fd = ::open(path.c_str(), O_RDWR | flags);
  // A lock file that someone made read-only still serves: flock needs no write access.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  // A folder without its owner's write bit gets no new file, also from root.
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0 || (folder_status.st_mode & S_IWUSR) == 0) {
    return -1;
  }
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
  if (fd >= 0) {
    NoteEntryCreated(folder, name);
    return fd;
  }
  // Made by another setup in the meantime.
  return errno == EEXIST ? ::open(path.c_str(), O_RDWR | flags) : -1;
}

// The Windows name of a file in a host folder, or its host path when no drive holds
// the folder.
std::string WindowsNameOf(const std::string& folder, const std::string& name) {
  std::string windows = WindowsNameOfHostFolder(folder);
  if (windows.empty()) return JoinHostPath(folder, name);
  if (windows.back() != '\\') windows += '\\';
  return windows + name;
}

}  // namespace

ProfileLock::ProfileLock(const ProfileHost& where, const ProfileLockWait& wait) {
  if (where.path.empty()) return;
  const HostPathParts parts = SplitHostPath(where.path);
  if (parts.name.empty()) return;
  const std::string name = ToLower(parts.name) + ".lock";
  UniqueFd fd(OpenLockFile(parts.folder, name));
  if (!fd.valid()) return;
  // Tried without blocking, and again after a pause: a blocking flock would sit out
  // every signal (the handlers restart it) and could not give up.
  const Clock::time_point give_up = Clock::now() + wait.limit;
  std::chrono::milliseconds pause = kFirstPause;
  bool told = false;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    if (!told) {
      told = true;
      // Named only now: the name costs a walk up the folders, and only a message needs it.
      windows_name_ = WindowsNameOf(parts.folder, name);
      if (wait.on_busy) wait.on_busy(windows_name_);
    }
    if (wait.poll) wait.poll();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) {
      timed_out_ = true;
      return;
    }
    // poll() is never restarted after a signal handler: a signal ends the pause.
    ::poll(nullptr, 0, static_cast<int>(std::min(pause, left).count()));
    if (wait.poll) wait.poll();
    pause = std::min(pause * 2, kLongestPause);
  }
  fd_ = std::move(fd);  // closing the last descriptor releases the lock
}

ProfileLock::ProfileLock(std::string_view file_name)
    : ProfileLock(ProfileHostPath(file_name), ProfileLockWait{}) {}

ProfileLock::~ProfileLock() = default;

}  // namespace platform
