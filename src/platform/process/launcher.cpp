#include "platform/process/launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/host_path.h"
#include "platform/base/unique_fd.h"
#include "platform/names/resolve.h"

extern char** environ;

namespace platform {
namespace {

// True when the file begins with "MZ", the mark of a Windows program.
bool IsWindowsProgram(const std::string& host_path) {
  const UniqueFd fd(open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return false;
  char mark[2] = {};
  ssize_t got = 0;
  do {
    got = read(fd.get(), mark, sizeof mark);
  } while (got < 0 && errno == EINTR);
  return got == 2 && mark[0] == 'M' && mark[1] == 'Z';
}

// Absolute path of an executable regular file named `program` in a folder of PATH.
std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = JoinHostPath(dir, program);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      // Absolute, as the program is started in another folder.
      std::error_code error;
      std::string absolute = std::filesystem::absolute(candidate, error).string();
      if (!error) return absolute;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The spawn settings: a new session (so the program outlives the setup and its
// terminal), the standard descriptors on /dev/null (an inherited pipe would keep
// `glimmora-setup | cat` waiting until the viewer ends, and Wine's first-run chatter
// would land in the user's terminal after the prompt), signals as a fresh program expects them,
// none of our descriptors beyond the standard three (an open list file would
// otherwise stay open in the launcher), and the given folder as the current
// directory (the package folder inherited would keep a CD busy while the viewer runs).
class SpawnSettings {
 public:
  explicit SpawnSettings(const std::string& folder) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    ok_ =
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        (folder.empty() || posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) == 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
#endif
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t all;
    sigfillset(&all);
    ok_ = ok_ && posix_spawnattr_setsigmask(&attributes_, &empty) == 0 &&
          posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

// The setup does not wait for the program, but may run on for a while (a dialog
// still open, a test suite): a detached thread collects the exit status so that no
// zombie is left, without blocking the caller. SIGCHLD set to SIG_IGN would do the
// same for the whole process and break every other wait.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the zombie goes when the setup ends.
  }
}

}  // namespace

bool StartProgram(std::string_view windows_path, std::string* reason) {
  const auto fail = [reason](const char* why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  const std::optional<HostFile> file = ResolveHostFile(windows_path);
  if (!file || !file->exists) return fail("no such file");
  struct stat info {};
  if (stat(file->path.c_str(), &info) != 0) return fail("no such file");
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");

  // Absolute, as it is taken after the change of folder (a relative WINEPREFIX).
  std::error_code error;
  const std::string program = std::filesystem::absolute(file->path, error).string();
  if (error) return fail("no such file");
  std::vector<std::string> argv = {program};
  const bool windowsProgram = IsWindowsProgram(program);
  if (windowsProgram) {
    if (std::optional<std::string> wine = FindOnPath("wine")) argv = {*wine, program};
  }
  // The launcher runs in its own folder, the viewer's, as a program started from
  // there expects.
  const Status started = StartDetached(argv, SplitHostPath(program).folder);
  if (started) return true;
  // Started as it is, a Windows program fails for want of wine, not of its own.
  if (windowsProgram && argv.size() == 1) {
    return fail("a Windows program needs wine, and there is no wine on PATH");
  }
  return fail(std::strerror(started.error().os_error));
}

Status StartDetached(const std::vector<std::string>& argv, const std::string& folder) {
  if (argv.empty()) return Error::FromErrno(EINVAL);
  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  SpawnSettings settings(folder);
  if (!settings.ok()) return Error::FromErrno(ENOMEM);
  pid_t pid = 0;
  // posix_spawn(p) reports a failed exec (no execute bit, not a program) as its result.
  const bool search_path = argv.front().find('/') == std::string::npos;
  const int result = search_path ? posix_spawnp(&pid, arguments.front().c_str(), settings.actions(),
                                                settings.attributes(), pointers.data(), environ)
                                 : posix_spawn(&pid, arguments.front().c_str(), settings.actions(),
                                               settings.attributes(), pointers.data(), environ);
  if (result != 0) return Error::FromErrno(result);
  ReapLater(pid);
  return {};
}

void SleepMilliseconds(unsigned milliseconds) {
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
