#include "platform/base/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

int WriteAll(int fd, const void* buffer, std::size_t count) {
  // One call never takes more than it can report.
  constexpr std::size_t kMaxTransfer = static_cast<std::size_t>(SSIZE_MAX);
  const char* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count < kMaxTransfer ? count : kMaxTransfer);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace platform
