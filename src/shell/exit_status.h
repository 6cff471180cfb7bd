#pragma once
// The program's exit status, the same for the dialog and the terminal front end.

#include "install/procedure_runner.h"

/// How the run ended, as the shell reports it to whoever started the program.
enum ExitStatus : int {
  kExitOk = 0,        ///< the dialog ended with OK (the collection was installed)
  kExitCancel = 1,    ///< the dialog ended with Cancel (a reported failure, or closed)
  kExitError = 2,     ///< a file error or lack of memory ended the installation
  kExitUsage = 64,    ///< the command line was wrong (EX_USAGE; 2 is taken), nothing done
  kExitStopped = 130  ///< the user stopped the copy in the window: what a shell reports
                      ///< for Ctrl-C, which stops it the same way in a terminal
};

/// The status of a run that ended so, the view having been ended with OK or not.
///
///   kReturned, OK             =>  0
///   kReturned, Cancel or none =>  1
///   kStopped                  =>  130
///   kFileError, kOutOfMemory  =>  2
constexpr int ExitStatusFor(ProcedureEnd end, bool endedWithOk) {
  switch (end) {
    case ProcedureEnd::kReturned:
      return endedWithOk ? kExitOk : kExitCancel;
    case ProcedureEnd::kStopped:
      return kExitStopped;
    case ProcedureEnd::kFileError:
    case ProcedureEnd::kOutOfMemory:
      return kExitError;
  }
  return kExitCancel;
}
