#pragma once
// The process's current directory, read and changed in Windows names.

#include <string>
#include <string_view>

namespace platform {

/// The current directory's Windows name ("C:\pkg", "D:\" at a drive root). Empty when
/// it cannot be read or no drive holds it.
std::string GetCurrentDirectory();

/// Changes the current directory to the folder that the Windows path names.
/// False when it names no folder.
bool SetCurrentDirectory(std::string_view windows_path);

}  // namespace platform
