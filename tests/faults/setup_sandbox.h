#pragma once
// Runs the real glimmora-setup in a throw-away Wine-style prefix, the way a user
// would: a viewer installed at C:\Viewer (its profile C:\windows\glimmora.ini, its
// launcher sglmexec.exe a shell script that notes each start), a collection package
// as the program's current directory, no display, and a time limit.
//
// Unlike TempPrefix, a sandbox leaves the test process's environment alone: each
// child gets its WINEPREFIX in its own environment, so several sandboxes can run
// setups at the same time.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace faults {

/// How one run of the program ended.
struct RunResult {
  bool timed_out = false;  ///< killed by the harness after the time limit
  bool exited = false;     ///< ended through exit (not a signal)
  int status = -1;         ///< exit status when `exited`, else the signal number
  std::string out;         ///< standard output
  std::string err;         ///< standard error
};

std::string Describe(const RunResult& result);

/// A started program and where its output goes.
struct Child {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  std::string out_path;
  std::string err_path;
};

/// A file or folder of a package: its name as listed and its bytes.
struct PackageFile {
  std::string name;
  std::string bytes;
};

/// Each entry of a folder tree, by path below the tree's root: its type, mode, and
/// for a file its size and content, for a link its target.
using Snapshot = std::map<std::string, std::string>;

/// The paths whose entry differs between two snapshots (added, removed or changed).
std::vector<std::string> Changes(const Snapshot& before, const Snapshot& after);

/// Every entry of the tree at `host_folder` (links not followed).
Snapshot TakeSnapshot(const std::string& host_folder);

class Sandbox {
 public:
  /// The viewer profile that a fresh sandbox holds.
  static const char* const kViewerProfile;

  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const { return root_; }
  /// <root>/prefix: everything the program may see.
  const std::string& prefix() const { return prefix_; }
  /// Host path of a place on drive C:, "" for the drive itself: C("windows").
  std::string C(const std::string& relative) const;
  /// Host path of the viewer profile.
  std::string ProfilePath() const { return C("windows/glimmora.ini"); }
  /// Number of times the viewer's launcher was started.
  int LaunchCount() const;

  /// Maps a drive letter to a host folder.
  void MapDrive(char letter, const std::string& host_folder) const;

  /// Makes a package folder C:\<name> with a collectn.ini naming `base_dir`, the files,
  /// and a filelist.txt listing them in order with CR LF line ends. Returns its host path.
  std::string MakePackage(const std::string& name, const std::string& base_dir,
                          const std::vector<PackageFile>& files) const;

  /// Starts the program with `package` (a host folder) as its current directory.
  Child Start(const std::string& package) const;
  /// Waits for a started program; kills it after `limit`.
  static RunResult Wait(const Child& child,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));
  /// Start, then Wait.
  RunResult Run(const std::string& package,
                std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

  static void WriteFile(const std::string& host_path, const std::string& bytes);
  static std::string ReadFile(const std::string& host_path);

 private:
  std::string root_;
  std::string prefix_;
  mutable int runs_ = 0;
};

/// The path of the program under test.
const char* SetupProgram();

}  // namespace faults
