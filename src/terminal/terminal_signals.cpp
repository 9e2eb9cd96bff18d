#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace slidaroo {

namespace {

// Signals that stop, continue or resize, handled by the back end.
constexpr std::array<int, 3> kJobSignals = {SIGTSTP, SIGCONT, SIGWINCH};

// Signals whose default ends the program and that a handler may return from:
// the run ends at the next look at the flags, with the terminal handed back.
// SIGXFSZ is left to the file operations: ignored there, a write past the size
// limit fails with EFBIG and the failure is reported as any other.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGINT,  SIGQUIT,   SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2,
                              SIGALRM, SIGPIPE,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
                              SIGPWR,  SIGSTKFLT};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

// Faults, whose handler cannot return: the terminal is put back from inside
// the handler and the signal raised again with its default action.
constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Lock-free atomics, safe in a handler, so that Take loses no signal that
// comes while it reads.
std::atomic<int> terminateSignal{0};
std::atomic<bool> stopRequested{false};
std::atomic<bool> resumed{false};
std::atomic<bool> resized{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
int wakeRead = -1, wakeWrite = -1;

struct Saved {
  int signal;
  struct sigaction action;
};
std::vector<Saved> previous;

// What a fault hands back: the terminal's mode and the bytes that reset it,
// fixed before the fault can come (a handler may not allocate).
struct EmergencyRestore {
  std::atomic<bool> armed{false};
  int fd = -1;
  termios mode{};
  char bytes[128] = {};
  std::size_t length = 0;
};
EmergencyRestore emergency;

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

// Async-signal-safe: write and tcsetattr only, then the default action.
extern "C" void OnFault(int signal) {
  if (emergency.armed.exchange(false)) {
    if (emergency.length > 0) (void)!write(emergency.fd, emergency.bytes, emergency.length);
    (void)tcsetattr(emergency.fd, TCSAFLUSH, &emergency.mode);
  }
  struct sigaction standard{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

// A signal that was ignored when the program started (as under nohup, or in
// a background job of a shell without job control) stays ignored.
void Handle(int signal, void (*handler)(int), bool keepIgnored) {
  struct sigaction old{};
  if (sigaction(signal, nullptr, &old) != 0) return;
  if (keepIgnored && old.sa_handler == SIG_IGN) return;
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == OnFault ? SA_RESETHAND | SA_NODEFER : SA_RESTART;
  if (sigaction(signal, &action, nullptr) == 0) previous.push_back({signal, old});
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
  previous.clear();
  for (const int s : kJobSignals) Handle(s, OnSignal, false);
  for (const int s : EndingSignals()) Handle(s, OnSignal, true);
  for (const int s : kFaultSignals) Handle(s, OnFault, true);
  installed_ = true;
  return true;
}

void TerminalSignals::Uninstall() {
  if (!installed_) return;
  emergency.armed = false;
  for (auto it = previous.rbegin(); it != previous.rend(); ++it) sigaction(it->signal, &it->action, nullptr);
  previous.clear();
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

bool TerminalSignals::Pending() { return terminateSignal != 0 || stopRequested || resumed || resized; }

void TerminalSignals::StopProcess() {
  struct sigaction ours{}, standard{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
}

void TerminalSignals::ArmFaultRestore(int fd, const termios& mode, std::string_view bytes) {
  emergency.armed = false;
  emergency.fd = fd;
  emergency.mode = mode;
  emergency.length = std::min(bytes.size(), sizeof emergency.bytes);
  std::memcpy(emergency.bytes, bytes.data(), emergency.length);
  emergency.armed = true;
}

void TerminalSignals::DisarmFaultRestore() { emergency.armed = false; }

HeldSignal::HeldSignal(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

HeldSignal::~HeldSignal() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace slidaroo
