#pragma once
// The standard descriptors of the process, as GNU tools treat them: a closed one is
// never reused by a file the setup opens, and a failed write on standard output is
// reported at the end without ever stopping the installation, unless its reader
// had simply gone away.

#include <string>

namespace platform {

/// Puts a placeholder on each of descriptors 0, 1 and 2 that is closed (so that no
/// file opened later takes its number: writes to it then fail with EBADF), and
/// ignores SIGPIPE (a reader that went away gives a write error, not the end of the
/// setup). Started programs get the default disposition back.
void GuardStandardDescriptors();

/// Flushes and closes standard output. "" when everything written reached it (or
/// nothing was written), or when what did not was refused because its reader had
/// gone (EPIPE: `| head -3` read what it wanted); otherwise the reason: "write
/// error: No space left on device".
std::string CloseStandardOutput();

}  // namespace platform
