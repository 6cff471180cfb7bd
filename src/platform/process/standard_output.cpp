#include "platform/process/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace platform {

void GuardStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Opened for reading only: a write to standard output or error then fails and
    // is reported like any other write error.
    const int placeholder = open("/dev/null", O_RDONLY | O_NOCTTY);
    if (placeholder >= 0 && placeholder != fd) {
      dup2(placeholder, fd);
      close(placeholder);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

std::string CloseStandardOutput() {
  // An error seen by an earlier write is kept in the stream's error flag; errno
  // still holds its reason when nothing has failed since, as after a final flush.
  errno = 0;
  const bool hadError = std::ferror(stdout) != 0;
  const bool closeFailed = std::fclose(stdout) != 0;
  if (!hadError && !closeFailed) return "";
  const int reason = errno;
  return reason != 0 ? std::string("write error: ") + std::strerror(reason) : "write error";
}

}  // namespace platform
