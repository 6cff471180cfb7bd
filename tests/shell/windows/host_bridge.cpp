// What the dialog's test programs need of the layers below that the Windows build does
// not build yet: the note line beside a box, and the stop a window asks for. Linked
// only while the Windows build lacks the host layer's process folder
// (cmake/windows_dialog.cmake); once it has it, the programs link the real ones.

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "install/installer_view.h"
#include "platform/process/interrupts.h"

void InstallerView::WriteNote(const std::string& text) {
  std::fprintf(stderr, "dialog test: %s\n", text.c_str());
  std::fflush(stderr);
}

namespace platform {
namespace {

// No signals here: a stop comes from the window alone.
int g_catchers = 0;
bool g_stopRequested = false;
std::function<void()> g_poll;
bool g_polling = false;

}  // namespace

InterruptCatcher::InterruptCatcher() {
  ++g_catchers;
  g_stopRequested = false;
}

InterruptCatcher::~InterruptCatcher() {
  --g_catchers;
  g_stopRequested = false;
}

int CaughtInterrupt() {
  if (g_poll && !g_polling) {
    g_polling = true;
    g_poll();
    g_polling = false;
  }
  return g_stopRequested ? kStopRequested : 0;
}

void RequestStop() {
  if (g_catchers > 0) g_stopRequested = true;
}

InterruptPoll::InterruptPoll(std::function<void()> poll) { g_poll = std::move(poll); }

InterruptPoll::~InterruptPoll() { g_poll = nullptr; }

}  // namespace platform
