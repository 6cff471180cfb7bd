/*
 * Runs the setup dialog modally once and turns its outcome into a process exit status.
 */
#include "shell/windows/run_dialog.h"

#include <cstdio>
#include <utility>

#include "shell/exit_status.h"
#include "shell/windows/installer_dlg.h"

int RunSetupDialog(const std::string& appTitle, const std::string& helpFilePath,
                   Procedure procedure) {
  CInstallerDlg dlg(appTitle, helpFilePath, std::move(procedure));
  const INT_PTR result = dlg.DoModal();
  if (result == -1) {
    // No other system call may come between DoModal and GetLastError, or the reason could be
    // overwritten.
    std::fprintf(stderr, "%s: cannot open the setup window (system error %lu)\n", appTitle.c_str(),
                 ::GetLastError());
    return kExitCancel;
  }
  // A procedure that never ran also reads as kReturned, so the dialog's result is passed too.
  return ExitStatusFor(dlg.GetProcedureEnd(), result == IDOK);
}
