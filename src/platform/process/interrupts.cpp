#include "platform/process/interrupts.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;
struct sigaction g_previous[3];
int g_catchers = 0;
// Apart from the signal, which the handler alone writes: a signal that comes after a
// stop still ends the process.
bool g_stopRequested = false;
std::function<void()> g_poll;
bool g_polling = false;

void Remember(int signal) {
  if (g_caught == 0) g_caught = signal;
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
  g_caught = 0;
  g_stopRequested = false;
  ++g_catchers;
  struct sigaction action {};
  action.sa_handler = Remember;
  sigemptyset(&action.sa_mask);
  // Restarted: nothing else in the process should see an interrupted call.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    sigaction(kInterrupts[i], nullptr, &g_previous[i]);
    // A signal ignored by whoever started the setup (nohup) stays ignored.
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kInterrupts[i], &action, nullptr);
  }
}

InterruptCatcher::~InterruptCatcher() {
  for (int i = 0; i < 3; ++i) sigaction(kInterrupts[i], &g_previous[i], nullptr);
  --g_catchers;
  g_stopRequested = false;
  const int caught = g_caught;
  g_caught = 0;
  if (caught != 0) EndBySignal(caught);
}

int CaughtInterrupt() {
  if (g_poll && !g_polling) {
    struct Polling {
      Polling() { g_polling = true; }
      ~Polling() { g_polling = false; }
    } const polling;
    g_poll();
  }
  if (g_caught != 0) return g_caught;
  return g_stopRequested ? kStopRequested : 0;
}

void RequestStop() {
  if (g_catchers > 0) g_stopRequested = true;
}

InterruptPoll::InterruptPoll(std::function<void()> poll) { g_poll = std::move(poll); }

InterruptPoll::~InterruptPoll() { g_poll = nullptr; }

void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // A signal whose default is not to end the process: end all the same.
  std::_Exit(128 + signal);
}

}  // namespace platform
