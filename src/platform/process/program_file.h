#pragma once
// The running program's own file, from which the program takes its title and the name
// of its help file.

#include <string>

namespace platform {

/// The host path of the running program file ("/usr/bin/glimmora-setup"), "" when the
/// system does not say.
std::string ProgramFilePath();

}  // namespace platform
