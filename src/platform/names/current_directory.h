#pragma once
// The process's current directory, read and changed in Windows names.

#include <string>
#include <string_view>

namespace platform {

/// The current directory's Windows name ("C:\pkg", "D:\" at a drive root). Empty when
/// it cannot be read or no drive holds it. Read once, and again only after
/// SetCurrentDirectory, a change of the drive table or AdoptHostCurrentDirectory.
std::string GetCurrentDirectory();

/// Changes the current directory to the folder that the Windows path names.
/// False when it names no folder.
bool SetCurrentDirectory(std::string_view windows_path);

/// The process changed its directory by other means (chdir in a test or a library):
/// the next question reads it again.
void AdoptHostCurrentDirectory();

}  // namespace platform
