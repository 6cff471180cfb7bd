#pragma once
// Writing a whole buffer to a descriptor: the one rule for every file the layer writes.

#include <cstddef>

#include "platform/base/error_or.h"

namespace platform {

/// Writes all `count` bytes to `fd`, going on after interrupts and short writes. The
/// error is the failed write's errno; a write that stores nothing is ENOSPC (kDiskFull),
/// the device being full, so that no caller tries again for ever. The first call
/// ignores SIGXFSZ for the process, so that a file-size limit gives EFBIG (kDiskFull).
Status WriteAll(int fd, const void* buffer, std::size_t count);

}  // namespace platform
