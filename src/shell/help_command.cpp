#include "shell/help_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

/// The spawn settings, released on every path out.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawnattr_init(&m_attributes);
    m_bOk =
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The display connection and any open file stay ours.
    m_bOk = m_bOk && posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0;
#endif
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    m_bOk = m_bOk && posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
            posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&m_attributes);
    posix_spawn_file_actions_destroy(&m_actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  bool Ok() const { return m_bOk; }
  const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
  const posix_spawnattr_t* Attributes() const { return &m_attributes; }

 private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attributes;
  bool m_bOk = false;
};

/// The dialog stays open after F1: its exit status is collected on a thread of its
/// own, so that no zombie is left and nothing waits.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the zombie goes when the program ends.
  }
}

}  // namespace

bool OpenWithDesktop(const std::string& helpFilePath) {
  std::string program = "xdg-open";
  // A relative name that begins with '-' would be read as an option.
  std::string file =
      !helpFilePath.empty() && helpFilePath.front() == '-' ? "./" + helpFilePath : helpFilePath;
  char* argv[] = {program.data(), file.data(), nullptr};

  SpawnSettings settings;
  if (!settings.Ok()) return false;
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), settings.Actions(), settings.Attributes(), argv,
                   environ) != 0) {
    return false;
  }
  ReapLater(pid);
  return true;
}
