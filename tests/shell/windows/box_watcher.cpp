/*
 * Plays the user who answers message boxes, on a thread of its own. Watch polls the UI thread's
 * windows for a box, reads it and the dialog behind it, records the result, runs the callback and
 * only then posts OK. The Shown functions ask the dialog's controls for what they hold at that
 * moment.
 */
#include "shell/windows/box_watcher.h"

#include <commctrl.h>

#include <chrono>
#include <utility>

#include "resource_ids.h"

namespace testing_support {
namespace {

// Reading another thread's window sends it a message, so this waits until that thread handles
// messages, as it does while a box is open. Text beyond 1023 bytes is cut.
std::string WindowText(HWND window) {
  char text[1024] = "";
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassName(HWND window) {
  char name[64] = "";
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

/// A message box: a dialog-class window with an owner (the setup dialog has none).
bool IsBox(HWND window) {
  return ::IsWindowVisible(window) && ClassName(window) == "#32770" &&
         ::GetWindow(window, GW_OWNER) != nullptr;
}

// System icons are shared, so loading one again gives the same handle and handles can be compared.
int SystemIconId(HICON icon) {
  for (const int id :
       {32515 /* IDI_EXCLAMATION */, 32513 /* IDI_HAND */, 32516 /* IDI_ASTERISK */}) {
    if (icon != nullptr && icon == ::LoadIconA(nullptr, MAKEINTRESOURCEA(id))) return id;
  }
  return 0;
}

SeenBox Read(HWND box) {
  SeenBox seen;
  seen.caption = WindowText(box);
  seen.owner = ::GetWindow(box, GW_OWNER);
  seen.topmost = (::GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  // The text is the box's one static control with text; the icon another.
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        auto* found = reinterpret_cast<SeenBox*>(param);
        if (ClassName(child) != "Static") return TRUE;
        if ((::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          found->icon =
              SystemIconId(reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0)));
        } else if (const std::string text = WindowText(child); !text.empty()) {
          found->text = text;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  if (seen.owner != nullptr) {
    seen.status = ShownStatus(seen.owner);
    seen.position = ShownPosition(seen.owner);
    seen.maximum = ShownMaximum(seen.owner);
  }
  return seen;
}

}  // namespace

std::string ShownStatus(HWND dialog) { return WindowText(::GetDlgItem(dialog, IDC_STATUS)); }

int ShownPosition(HWND dialog) {
  return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_GETPOS, 0, 0));
}

int ShownMaximum(HWND dialog) {
  // With FALSE the message returns the upper limit of the range.
  return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_GETRANGE, FALSE, 0));
}

BoxWatcher::BoxWatcher(DWORD uiThread, std::function<void(HWND, const SeenBox&)> onBox)
    : ui_thread_(uiThread), on_box_(std::move(onBox)), thread_([this] { Watch(); }) {}

// The thread uses the other members, so it has to be finished before they are destroyed.
BoxWatcher::~BoxWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<SeenBox> BoxWatcher::Boxes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

void BoxWatcher::Watch() {
  while (!stop_) {
    HWND box = nullptr;
    ::EnumThreadWindows(
        ui_thread_,
        [](HWND window, LPARAM param) -> BOOL {
          if (!IsBox(window)) return TRUE;
          *reinterpret_cast<HWND*>(param) = window;
          // Stops the enumeration at the first box found.
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const SeenBox seen = Read(box);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      boxes_.push_back(seen);
    }
    // Called without the lock, so the callback may itself call Boxes, which already includes this
    // box.
    if (on_box_) on_box_(box, seen);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The same box is not read twice.
    while (!stop_ && ::IsWindow(box)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace testing_support
