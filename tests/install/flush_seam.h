#pragma once
// The install tests' own syncfs(): it counts the flushes of a file system that the
// procedure asks for, and fails them with an errno on demand (a disk that reports a
// write error only when flushed). Every other process's flushes are the kernel's.

#include <atomic>

namespace testing_support {

/// Flushes asked for since the program started.
extern std::atomic<int> g_flush_count;
/// When not 0, a flush fails with this errno (after being counted).
extern std::atomic<int> g_flush_error;

}  // namespace testing_support
