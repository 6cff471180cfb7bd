#pragma once
// The process's current directory, read and changed in Windows names through the
// process's resolver (Resolver in resolve.h says what each does).

#include <string>
#include <string_view>

#include "platform/base/error_or.h"

namespace platform {

/// Resolver::GetCurrentDirectory of the default resolver: "C:\pkg", "D:\" at a drive
/// root; empty when it cannot be read or no drive holds it.
std::string GetCurrentDirectory();

/// Resolver::SetCurrentDirectory of the default resolver. Fails when the path names no
/// folder.
Status SetCurrentDirectory(std::string_view windows_path);

/// Resolver::AdoptHostCurrentDirectory of the default resolver: the process changed its
/// directory by other means (chdir in a test or a library).
void AdoptHostCurrentDirectory();

}  // namespace platform
