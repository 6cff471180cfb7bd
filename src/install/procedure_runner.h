#pragma once
// Running the installation procedure for a front end: the one place where what may
// escape it (a file error, lack of memory, a stop the user asked for) is caught and
// told apart, so that every front end ends a run the same way.

#include <functional>
#include <stdexcept>
#include <string>

#include "install/installer_view.h"

/// What a front end runs: InstallCollection, or a test's stand-in.
using Procedure = std::function<void(InstallerView&)>;

/// Thrown by the procedure when the user asked it to stop (in the window, where no
/// signal comes), once the file being written is removed: what() says how far it came.
class InstallationStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How the procedure ended.
enum class ProcedureEnd {
  kReturned,     ///< it returned, having asked for OK or Cancel (or neither)
  kStopped,      ///< the user stopped it; the note saying how far it came is written
  kFileError,    ///< a file error escaped it
  kOutOfMemory,  ///< memory ran out
};

struct ProcedureOutcome {
  ProcedureEnd end = ProcedureEnd::kReturned;
  /// The text of the box for a file error or lack of memory; empty otherwise.
  std::string errorText;
};

/// Runs `procedure` on `view` and says how it ended. A stop is told to the view as a
/// note (WriteNote); the error texts are left to the front end, which shows them in
/// its own way (a box that leaves the dialog waiting, a line before the program ends).
///
///   returns after OnOK                        =>  kReturned
///   throws InstallationStopped("stopped ...") =>  kStopped, note "stopped ..."
///   throws FileError(access denied, C:\a)     =>  kFileError, "C:\a: access denied."
///   throws std::bad_alloc                     =>  kOutOfMemory, "Out of memory."
ProcedureOutcome RunProcedure(const Procedure& procedure, InstallerView& view);
