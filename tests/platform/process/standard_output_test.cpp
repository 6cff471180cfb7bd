#include "platform/process/standard_output.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

/// Runs `body` in a child process with standard output on `stdoutPath` (closed when
/// empty) and standard error on a pipe; returns what it wrote to standard error.
std::string ErrorsInChild(const std::string& stdoutPath, void (*body)()) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  // The child must not inherit output that this process has buffered but not written.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDERR_FILENO);
    if (stdoutPath.empty()) {
      close(STDOUT_FILENO);
    } else {
      const int out = open(stdoutPath.c_str(), O_WRONLY);
      dup2(out, STDOUT_FILENO);
    }
    body();
    _exit(0);
  }
  close(pipeFds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeFds[0]);
  waitpid(child, nullptr, 0);
  return text;
}

void WriteAndClose() {
  GuardStandardDescriptors();
  // A file opened now must not become standard output.
  const int fd = open("/dev/null", O_RDONLY);
  if (fd == STDOUT_FILENO) std::fputs("took descriptor 1\n", stderr);
  std::fputs("some output\n", stdout);
  std::fputs(CloseStandardOutput().c_str(), stderr);
}

void CloseWithoutWriting() {
  GuardStandardDescriptors();
  std::fputs(CloseStandardOutput().c_str(), stderr);
}

TEST(CloseStandardOutputTest, SaysWhyOutputDidNotArrive) {
  EXPECT_EQ(ErrorsInChild("/dev/null", WriteAndClose), "");
  EXPECT_EQ(ErrorsInChild("/dev/full", WriteAndClose), "write error: No space left on device");
  EXPECT_EQ(ErrorsInChild("", WriteAndClose), "write error: Bad file descriptor");
  // Nothing written: nothing lost, as with `true >&-`.
  EXPECT_EQ(ErrorsInChild("", CloseWithoutWriting), "");
}

}  // namespace
}  // namespace platform
