#pragma once
// Starting programs and sleeping.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error_or.h"

namespace platform {

/// Starts the program that the Windows path names, with no arguments, in its own
/// folder as its current directory, in a new session, standard input, output and
/// error on /dev/null (as a program started from a window has no console), without
/// waiting for it. A file that begins with
/// "MZ" is started as `wine <host path>` when wine is on PATH.
/// False when it could not be started, with the reason in `reason` when given:
///
///   no such file                             => "no such file"
///   a folder, a FIFO                         => "not a regular file"
///   "MZ" file, no wine on PATH, no other way => "a Windows program needs wine, and
///                                                there is no wine on PATH"
///   no execute bit, not a host format        => "Permission denied", "Exec format
///                                                error" (the system's own words)
///
/// The exit status is collected in the background, so no zombie is left while the
/// setup runs on.
bool StartProgram(std::string_view windows_path, std::string* reason = nullptr);

/// Starts argv[0] (looked up on PATH when it has no '/') with the given arguments, in
/// the same way: a new session, the standard descriptors on /dev/null and no other,
/// not waited for; in `folder` when one is given, else in the current directory.
/// Fails with the system's error when it could not be started (EINVAL for no argv[0]).
Status StartDetached(const std::vector<std::string>& argv, const std::string& folder = "");

/// Sleeps for the given number of milliseconds.
void SleepMilliseconds(unsigned milliseconds);

}  // namespace platform
