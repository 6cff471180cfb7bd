#pragma once
// The setup dialog of the Windows program, for the shell that starts it: nothing of
// <windows.h> here, so that the application code need not see it.

#include <string>

#include "install/procedure_runner.h"

/// Runs the setup dialog (CInstallerDlg) on `procedure` (InstallCollection in the
/// program) and returns the program's exit status, as ExitStatusFor gives it. When
/// the dialog cannot be created, says so on standard error and returns 1: nothing
/// was done.
int RunSetupDialog(const std::string& appTitle, const std::string& helpFilePath,
                   Procedure procedure);
