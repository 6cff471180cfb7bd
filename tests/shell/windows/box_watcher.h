#pragma once
// The user in front of the dialog's message boxes, for tests: a thread that finds
// each box the UI thread opens, writes down what it shows and what the dialog showed
// behind it, and presses OK.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/windows/windows_api.h"

namespace testing_support {

/// A box as the user saw it.
struct SeenBox {
  std::string caption;
  std::string text;
  HWND owner = nullptr;
  /// The box stays above every window (a system-modal box).
  bool topmost = false;
  /// The system icon it shows (IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK), as the
  /// integer resource id; 0 when it shows none or another.
  int icon = 0;
  /// The owner's status line and progress bar while the box was open.
  std::string status;
  int position = -1;
  int maximum = -1;
};

/// The status line (control 1001) and progress bar (control 1000) as they are on
/// screen. Safe from any thread.
std::string ShownStatus(HWND dialog);
int ShownPosition(HWND dialog);
int ShownMaximum(HWND dialog);

class BoxWatcher {
 public:
  /// Watches the top-level windows of `uiThread`. `onBox` runs on the watcher's
  /// thread for each box, before OK is pressed.
  explicit BoxWatcher(DWORD uiThread = ::GetCurrentThreadId(),
                      std::function<void(HWND box, const SeenBox&)> onBox = nullptr);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  std::vector<SeenBox> Boxes() const;

 private:
  void Watch();

  DWORD ui_thread_;
  std::function<void(HWND, const SeenBox&)> on_box_;
  mutable std::mutex mutex_;
  std::vector<SeenBox> boxes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support
