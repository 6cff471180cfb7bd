#pragma once
// The program's exit status, the same for the dialog and the terminal front end.

/// How the run ended, as the shell reports it to whoever started the program.
enum ExitStatus : int {
  kExitOk = 0,      ///< the dialog ended with OK (the collection was installed)
  kExitCancel = 1,  ///< the dialog ended with Cancel (a reported failure, or closed)
  kExitError = 2,   ///< a file error or lack of memory ended the installation
  kExitUsage = 64,  ///< the command line was wrong (EX_USAGE; 2 is taken), nothing done
};
