#include "platform/process/standard_output.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

/// Where the child's standard output goes instead of a file.
constexpr const char* kClosed = "";
constexpr const char* kPipeWithoutReader = "|";

/// Runs `body` in a child process with standard output on `stdoutPath` (closed, or a
/// pipe whose reader has gone, for the names above) and standard error on a pipe;
/// returns what it wrote to standard error.
std::string ErrorsInChild(const std::string& stdoutPath, void (*body)()) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  // The child must not inherit output that this process has buffered but not written.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDERR_FILENO);
    if (stdoutPath == kClosed) {
      close(STDOUT_FILENO);
    } else if (stdoutPath == kPipeWithoutReader) {
      int outFds[2];
      if (pipe(outFds) != 0) _exit(1);
      close(outFds[0]);
      dup2(outFds[1], STDOUT_FILENO);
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

// A write that fails before the end, as when the reader went away early.
void WriteFlushWriteAndClose() {
  GuardStandardDescriptors();
  std::fputs("first\n", stdout);
  std::fflush(stdout);
  std::fputs("second\n", stdout);
  std::fputs(CloseStandardOutput().c_str(), stderr);
}

void CloseWithoutWriting() {
  GuardStandardDescriptors();
  std::fputs(CloseStandardOutput().c_str(), stderr);
}

TEST(CloseStandardOutputTest, SaysWhyOutputDidNotArrive) {
  EXPECT_EQ(ErrorsInChild("/dev/null", WriteAndClose), "");
  EXPECT_EQ(ErrorsInChild("/dev/full", WriteAndClose), "write error: No space left on device");
  EXPECT_EQ(ErrorsInChild(kClosed, WriteAndClose), "write error: Bad file descriptor");
  EXPECT_EQ(ErrorsInChild("/dev/full", WriteFlushWriteAndClose),
            "write error: No space left on device");
  // Nothing written: nothing lost, as with `true >&-`.
  EXPECT_EQ(ErrorsInChild(kClosed, CloseWithoutWriting), "");
}

// `glimmora-setup | head -3`: what the reader did not want is not an error, whether
// the write refused was the last one or an earlier one.
TEST(CloseStandardOutputTest, AReaderThatWentAwayIsNoWriteError) {
  EXPECT_EQ(ErrorsInChild(kPipeWithoutReader, WriteAndClose), "");
  EXPECT_EQ(ErrorsInChild(kPipeWithoutReader, WriteFlushWriteAndClose), "");
}

}  // namespace
}  // namespace platform
