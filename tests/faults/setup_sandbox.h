#pragma once
// The prefix the fault runs share: a viewer installed at C:\Viewer (its profile
// C:\windows\glimmora.ini, its launcher sglmexec.exe a shell script that notes each
// start), and runs of the real program in it with a clean environment of their own,
// so that several sandboxes can run setups at the same time.

#include <chrono>
#include <string>
#include <vector>

#include "support/host_probes.h"
#include "support/prefix.h"
#include "support/program_run.h"

namespace faults {

using testing_support::Changes;
using testing_support::Child;
using testing_support::Describe;
using testing_support::PackageFile;
using testing_support::RunResult;
using testing_support::TakeSnapshot;
using Snapshot = testing_support::TreeSnapshot;

class Sandbox : public testing_support::Prefix {
 public:
  /// The viewer profile that a fresh sandbox holds.
  static const char* const kViewerProfile;

  Sandbox();

  /// Host path of the viewer profile.
  std::string ProfilePath() const { return C("windows/glimmora.ini"); }

  /// Starts the program with `package` (a host folder) as its current directory, and
  /// `environment` ("NAME=value") over the clean one.
  Child Start(const std::string& package, const std::vector<std::string>& environment = {}) const;
  /// Waits for a started program; kills it once `limit` has passed since its start.
  static RunResult Wait(Child child, std::chrono::milliseconds limit = std::chrono::seconds(60));
  /// Start, then Wait.
  RunResult Run(const std::string& package,
                std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
};

}  // namespace faults
