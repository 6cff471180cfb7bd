#include "platform/base/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

namespace platform {
namespace {

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default ends the
// process without a word and leaves a partial file. Ignored, the write fails with
// EFBIG instead: a file error that names the file, and the partial file is removed.
// Once for the whole process, before its first write; programs the layer starts get
// every signal back at its default.
bool IgnoreFileSizeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGXFSZ, &action, nullptr) == 0;
}

}  // namespace

Status WriteAll(int fd, const void* buffer, std::size_t count) {
  [[maybe_unused]] static const bool file_size_signal_ignored = IgnoreFileSizeSignal();
  // One call never takes more than it can report.
  constexpr std::size_t kMaxTransfer = static_cast<std::size_t>(SSIZE_MAX);
  const char* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count < kMaxTransfer ? count : kMaxTransfer);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error::FromErrno(errno);
    }
    if (written == 0) return Error::FromErrno(ENOSPC);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace platform
