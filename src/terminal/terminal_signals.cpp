#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace slidaroo {

namespace {

constexpr std::array<int, 7> kSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

// Lock-free atomics, safe in a handler, so that Take loses no signal that
// comes while it reads.
std::atomic<int> terminateSignal{0};
std::atomic<bool> stopRequested{false};
std::atomic<bool> resumed{false};
std::atomic<bool> resized{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
int wakeRead = -1, wakeWrite = -1;
std::array<struct sigaction, kSignals.size()> previous{};

// Async-signal-safe: flags and one write into a non-blocking pipe.
extern "C" void OnSignal(int signal) {
  const int savedErrno = errno;
  switch (signal) {
    case SIGTSTP: stopRequested = true; break;
    case SIGCONT: resumed = true; break;
    case SIGWINCH: resized = true; break;
    default: {
      int none = 0;
      terminateSignal.compare_exchange_strong(none, signal);
      break;
    }
  }
  const char byte = 0;
  if (wakeWrite >= 0) (void)!write(wakeWrite, &byte, 1);
  errno = savedErrno;
}

void Handle(int signal, struct sigaction* old) {
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, old);
}

}  // namespace

bool TerminalSignals::Install() {
  if (installed_) return true;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  terminateSignal = 0;
  stopRequested = resumed = resized = false;
  for (std::size_t i = 0; i < kSignals.size(); ++i) Handle(kSignals[i], &previous[i]);
  installed_ = true;
  return true;
}

void TerminalSignals::Uninstall() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  close(wakeRead);
  close(wakeWrite);
  wakeRead = wakeWrite = -1;
  installed_ = false;
}

int TerminalSignals::WakeFd() const { return wakeRead; }

SignalsReceived TerminalSignals::Take() {
  char drain[64];
  while (wakeRead >= 0 && read(wakeRead, drain, sizeof drain) > 0) {
  }
  SignalsReceived got;
  got.terminate = terminateSignal;
  got.stop = stopRequested.exchange(false);
  got.resumed = resumed.exchange(false);
  got.resized = resized.exchange(false);
  return got;
}

int TerminalSignals::Terminating() { return terminateSignal; }

void TerminalSignals::StopProcess() {
  struct sigaction ours{}, standard{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace slidaroo
