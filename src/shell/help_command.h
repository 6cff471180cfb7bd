#pragma once
// The Help command. F1 in the setup dialog hands the help file named after the
// program file (CInstallerApp::GetHelpFilePath) to whatever the desktop opens such
// a file with. No help file belongs to the program: when it is missing, the opener
// says so in its own way.

#include <functional>
#include <string>

/// The framework's text for an opener that could not be started.
inline constexpr const char* kFailedToLaunchHelpText = "Failed to launch help.";

/// Hands a help file (a host path) to something that shows it. True when that
/// could be started; whether it then finds the file is its own business.
using HelpOpener = std::function<bool(const std::string& helpFilePath)>;

/// The desktop's opener: starts `xdg-open <file>` from PATH in a session of its own,
/// standard input from /dev/null, and does not wait for it. False when xdg-open
/// cannot be started (not on PATH, not executable).
bool OpenWithDesktop(const std::string& helpFilePath);
