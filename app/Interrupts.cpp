#include "Interrupts.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace tarn::app {

namespace {

// The state shared by the writer and the handlers, in one word so that each
// change is one atomic step: kInsideLine while a write is under way or the
// output stands mid-line, kEnding once a handler ends the run, and the number
// of a waiting interrupt above those bits.
constexpr unsigned kInsideLine = 1;
constexpr unsigned kEnding = 2;
constexpr unsigned kSignalShift = 2;

std::atomic<unsigned> gState{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the handlers use the state");

constexpr int kInterrupts[] = {SIGINT, SIGTERM};

// Ends the process by sig with its default action. In a handler sig is
// blocked until the handler returns, and then takes effect.
void endBy(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  raise(sig);
}

void onInterrupt(int sig) {
  unsigned s = gState.load();
  while (true) {
    if ((s & kEnding) != 0) return;
    if ((s & kInsideLine) == 0) {
      if (gState.compare_exchange_weak(s, kEnding)) return endBy(sig);
      continue;
    }
    // Already waiting: the second interrupt ends the run at once.
    if ((s >> kSignalShift) != 0) return endBy(sig);
    if (gState.compare_exchange_weak(s, s | static_cast<unsigned>(sig) << kSignalShift)) return;
  }
}

}  // namespace

void installInterruptHandlers() {
  for (const int sig : kInterrupts) {
    struct sigaction old {};
    // An interrupt that the caller ignores stays ignored (nohup, background jobs).
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // A write or read that the handler interrupts goes on: with a handler the
    // run continues past an interrupt that waits.
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

void beginOutputWrite() {
  unsigned s = gState.load();
  while (true) {
    // A handler is ending the process: write nothing more.
    if ((s & kEnding) != 0)
      while (true) pause();
    if (gState.compare_exchange_weak(s, s | kInsideLine)) return;
  }
}

void endOutputWrite(bool atLineEnd) {
  if (!atLineEnd) return;
  const unsigned s = gState.exchange(0);
  if (const unsigned sig = s >> kSignalShift; sig != 0) endBy(static_cast<int>(sig));
}

bool interruptWaiting() { return (gState.load(std::memory_order_relaxed) >> kSignalShift) != 0; }

}  // namespace tarn::app
