/*
 * Stands in for the C library's syncfs(), counting each call before failing it or passing it to
 * the kernel.
 */
#include "install/flush_seam.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace testing_support {

std::atomic<int> g_flush_count{0};
std::atomic<int> g_flush_error{0};

}  // namespace testing_support

extern "C" int syncfs(int fd) {
  ++testing_support::g_flush_count;
  if (const int error = testing_support::g_flush_error.load(); error != 0) {
    errno = error;
    return -1;
  }
  // Calling syncfs() by name here would recurse into this function.
  return static_cast<int>(::syscall(SYS_syncfs, fd));
}
