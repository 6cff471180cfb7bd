#pragma once
// Runs a program the way a user would, in a prefix: WINEPREFIX names it, standard input
// is /dev/null, no display is named, and a time limit ends a run that hangs. Output
// goes to files below <root>/out, read back when the run ends.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/prefix.h"

namespace testing_support {

/// How a run is started beyond its program, prefix and folder.
struct RunOptions {
  /// The arguments after the program name.
  std::vector<std::string> arguments;
  /// Variables for the child ("NAME=value"), over those it starts with.
  std::vector<std::string> environment;
  /// true: the child starts from a few fixed variables (PATH, HOME=<root>,
  /// LC_ALL=C.UTF-8 and the sanitizers' options), so that runs side by side do not
  /// depend on the test's own; false: from this process's environment. Either way
  /// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are dropped and WINEPREFIX is set.
  bool clean_environment = false;
  /// Where standard output goes: "" for a file read back into RunResult::out.
  std::string stdout_path;
  /// Called with the child's process id once it runs (to signal it, for example);
  /// the time limit counts from the start, this call included.
  std::function<void(pid_t)> while_running;
  /// The run is killed after this long.
  std::chrono::milliseconds limit = std::chrono::seconds(60);
};

/// How one run of the program ended.
struct RunResult {
  bool timed_out = false;  ///< killed by the harness after the time limit
  bool exited = false;     ///< ended through exit (not a signal)
  /// As a shell shows it: the exit status, or 128 + the signal that ended the run;
  /// -1 when it timed out or could not be started.
  int status = -1;
  std::string out;  ///< standard output (unless sent elsewhere)
  std::string err;  ///< standard error
};

/// "exit status 2; stderr: ..." for failure messages.
std::string Describe(const RunResult& result);
/// Lets test frameworks print a result as Describe does.
std::ostream& operator<<(std::ostream& out, const RunResult& result);

/// A started program and where its output goes.
struct Child {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  std::chrono::milliseconds limit{0};
  std::string out_path;  ///< "" when standard output went elsewhere
  std::string err_path;
};

/// Starts `program` in the host folder `folder` with `prefix` as its WINEPREFIX.
Child Start(const std::string& program, const Prefix& prefix, const std::string& folder,
            const RunOptions& options = {});
/// Waits for a started program; kills it once its time limit has passed.
RunResult Wait(const Child& child);
/// Start, the while_running call, then Wait.
RunResult Run(const std::string& program, const Prefix& prefix, const std::string& folder,
              const RunOptions& options = {});

}  // namespace testing_support
