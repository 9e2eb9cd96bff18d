#include "window/window_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace slidaroo {

namespace {

constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

std::atomic<int> terminateSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wakeRead = -1, wakeWrite = -1;
// A second pipe for a wait that sleeps in poll() itself, not in SDL's.
int pollRead = -1, pollWrite = -1;
std::array<struct sigaction, kSignals.size()> previous{};

// Async-signal-safe: an atomic and one write into a non-blocking pipe.
extern "C" void OnWindowSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  terminateSignal.compare_exchange_strong(none, signal);
  const char byte = 1;
  if (wakeWrite >= 0) (void)!write(wakeWrite, &byte, 1);
  if (pollWrite >= 0) (void)!write(pollWrite, &byte, 1);
  errno = savedErrno;
}

// The thread: each byte from the handler becomes one SDL event; the end of
// the pipe (its writing end closed) ends the thread.
void PushWakeEvents(int readEnd, std::uint32_t eventType) {
  for (;;) {
    char byte = 0;
    const ssize_t n = read(readEnd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    SDL_Event event{};
    event.type = eventType;
    SDL_PushEvent(&event);
  }
}

void CloseAll() {
  for (int* fd : {&wakeRead, &wakeWrite, &pollRead, &pollWrite}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace

bool WindowSignals::Install(std::uint32_t wakeEventType) {
  if (installed_) return true;
  int fds[2];
  // The reading end blocks (the thread waits on it); the handler's end never does.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  if (fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  int polled[2];
  if (pipe2(polled, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  wakeRead = fds[0];
  wakeWrite = fds[1];
  pollRead = polled[0];
  pollWrite = polled[1];
  terminateSignal = 0;
  try {
    waker_ = std::thread(PushWakeEvents, wakeRead, wakeEventType);
  } catch (...) {
    CloseAll();
    return false;
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction action{};
    action.sa_handler = OnWindowSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, &previous[i]);
  }
  installed_ = true;
  return true;
}

void WindowSignals::Uninstall() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  // A zero byte tells the thread to end, whatever else is still in the pipe.
  const char stop = 0;
  while (write(wakeWrite, &stop, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
  }
  waker_.join();
  CloseAll();
  installed_ = false;
}

int WindowSignals::Terminating() { return terminateSignal; }

int WindowSignals::PollWake() const { return installed_ ? pollRead : -1; }

void WindowSignals::DrainPollWake() const {
  char bytes[64];
  if (installed_)
    while (read(pollRead, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace slidaroo
