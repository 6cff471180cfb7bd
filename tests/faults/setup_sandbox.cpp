/*
 * Prepares a prefix with a viewer in it and runs the setup program there; Run chains Start and
 * Wait, which tests call separately to pass extra environment entries.
 */
#include "faults/setup_sandbox.h"

namespace faults {

const char* const Sandbox::kViewerProfile =
    "[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n"
    "[Status]\r\nCollectionCount=1\r\n"
    "[Collections]\r\n1=C:\\Viewer\\Older\\pics.aur\r\n";

Sandbox::Sandbox() {
  InstallViewer(C("Viewer"), kViewerProfile);
  // The profile's ProgramPath names this file, so the two must change together.
  WriteFile(C("Viewer/viewer.exe"), "the viewer\n");
}

Child Sandbox::Start(const std::string& package,
                     const std::vector<std::string>& environment) const {
  testing_support::RunOptions options;
  options.clean_environment = true;
  options.environment = environment;
  return testing_support::Start(GLIMMORA_SETUP_PATH, *this, package, options);
}

RunResult Sandbox::Wait(Child child, std::chrono::milliseconds limit) {
  // The child was taken by value, so the caller's copy keeps its own limit.
  child.limit = limit;
  return testing_support::Wait(child);
}

RunResult Sandbox::Run(const std::string& package, std::chrono::milliseconds limit) const {
  return Wait(Start(package), limit);
}

}  // namespace faults
