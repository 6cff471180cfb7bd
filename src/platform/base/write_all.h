#pragma once
// Writing a whole buffer to a descriptor: the one rule for every file the layer writes.

#include <cstddef>

namespace platform {

/// Writes all `count` bytes to `fd`, going on after interrupts and short writes.
/// Returns 0, or the errno value of the failure. A write that stores nothing gives
/// ENOSPC, the device being full, so that no caller tries again for ever. The first
/// call ignores SIGXFSZ for the process, so that a file-size limit gives EFBIG.
int WriteAll(int fd, const void* buffer, std::size_t count);

}  // namespace platform
