#include "platform/process/standard_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

namespace {

// True when `fd` is a pipe or socket that no one reads any more: a write there fails
// with EPIPE, as an earlier one may have. Asked of the descriptor because the stream
// keeps only that a write failed, not why.
bool ReaderHasGone(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
  pollfd ask{fd, POLLOUT, 0};
  return poll(&ask, 1, 0) == 1 && (ask.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace

std::string CloseStandardOutput() {
  // An error seen by an earlier write is kept in the stream's error flag; errno
  // still holds its reason when nothing has failed since, as after a final flush.
  errno = 0;
  const bool hadError = std::ferror(stdout) != 0;
  const bool readerGone = hadError && ReaderHasGone(STDOUT_FILENO);
  const bool closeFailed = std::fclose(stdout) != 0;
  if (!hadError && !closeFailed) return "";
  const int reason = errno;
  // A reader that went away (`glimmora-setup | head -3`) wanted no more: what it did
  // not read is no failure of the setup's (GNU tools ignore EPIPE so when SIGPIPE is
  // ignored).
  if (reason == EPIPE || readerGone) return "";
  return reason != 0 ? std::string("write error: ") + std::strerror(reason) : "write error";
}

}  // namespace platform
