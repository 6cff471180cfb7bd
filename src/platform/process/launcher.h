#pragma once
// Starting programs and sleeping.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Starts the program that the Windows path names, with no arguments, in a new
/// session, standard input from /dev/null, without waiting for it. A file that
/// begins with "MZ" is started as `wine <host path>` when wine is on PATH.
/// False when it could not be started (no such file, not a regular file, no execute
/// bit, not a format the host can run). The exit status is collected in the
/// background, so no zombie is left while the setup runs on.
bool StartProgram(std::string_view windows_path);

/// Starts argv[0] (looked up on PATH when it has no '/') with the given arguments, in
/// the same way: a new session, standard input from /dev/null, only the standard
/// descriptors, not waited for. False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);

/// Sleeps for the given number of milliseconds.
void SleepMilliseconds(unsigned milliseconds);

}  // namespace platform
