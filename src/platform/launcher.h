#pragma once
// Starting programs and sleeping.

#include <string_view>

namespace platform {

/// Starts the program that the Windows path names, with no arguments, in a new
/// session, standard input from /dev/null, without waiting for it. A file that
/// begins with "MZ" is started as `wine <host path>` when wine is on PATH.
/// False when it could not be started.
bool StartProgram(std::string_view windows_path);

/// Sleeps for the given number of milliseconds.
void SleepMilliseconds(unsigned milliseconds);

}  // namespace platform
