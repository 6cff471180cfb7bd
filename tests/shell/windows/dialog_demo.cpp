// The setup dialog with a stand-in for the procedure that takes its time: to look at
// the dialog under Wine (or on Windows) without a package. It counts twelve files
// through the status line and the progress bar, a quarter second each, then reports a
// missing list with a note below the box, and ends with Cancel. Escape or the close
// box stop it between two files.
//
//   wine build-windows/glimmora_dialog_demo.exe

#include <chrono>
#include <thread>

#include "install/string_table.h"
#include "platform/process/interrupts.h"
#include "shell/windows/run_dialog.h"

int main() {
  return RunSetupDialog("glimmora-setup", "glimmora-setup.HLP", [](InstallerView& view) {
    view.BeginWaitCursor();
    view.SetStatusText(LoadString(IDS_INITIALIZING));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const char* const names[] = {
        "sunset01.jpg",
        "sunset02.jpg",
        "rock&roll.jpg",
        "harbour at dawn.jpg",
        "a very long name of a picture taken on the evening of the festival 2024-07-14.jpg",
        "sunset06.jpg",
        "sunset07.jpg",
        "sunset08.jpg",
        "sunset09.jpg",
        "sunset10.jpg",
        "sunset11.jpg",
        "pics.aur"};
    const int count = static_cast<int>(sizeof names / sizeof names[0]);
    {
      const platform::InterruptCatcher catcher;
      view.SetProgressRange(count);
      for (int j = 0; j < count; ++j) {
        view.SetStatusText(names[j]);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < end) {
          if (platform::CaughtInterrupt() != 0) {
            view.EndWaitCursor();
            throw InstallationStopped("stopped after " + std::to_string(j) + " of " +
                                      std::to_string(count) + " files");
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        view.SetProgressPosition(j + 1);
      }
    }
    view.WriteNote("the viewer was looked for in C:\\windows\\glimmora.ini");
    view.EndWaitCursor();
    view.MessageBoxById(IDS_NO_BASEDIR);
    view.OnCancel();
  });
}
