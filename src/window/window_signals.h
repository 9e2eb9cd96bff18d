// The signals that end a window's run as they end a terminal's: Ctrl-C and
// Ctrl-\ from the shell that started it, SIGTERM and SIGHUP. The handler only
// records the first of them and writes a byte into a pipe; a small thread
// waiting on that pipe turns the byte into an SDL event, so that a wait
// blocked in SDL's event wait wakes at once (a signal alone does not wake it),
// and into a second pipe for a wait that sleeps in poll() itself.
#pragma once

#include <cstdint>
#include <thread>

namespace slidaroo {

class WindowSignals {
 public:
  WindowSignals() = default;
  ~WindowSignals() { Uninstall(); }
  WindowSignals(const WindowSignals&) = delete;
  WindowSignals& operator=(const WindowSignals&) = delete;

  // Installs the handlers (one set per process) and starts the thread that
  // pushes an SDL event of `wakeEventType` for each signal. SDL's event queue
  // must be running. False when that fails.
  bool Install(std::uint32_t wakeEventType);
  // The actions that were there before; the thread ends.
  void Uninstall();

  // The first signal that came to end the run, or 0.
  static int Terminating();

  // The reading end of the second pipe (non-blocking), readable once a signal
  // came; -1 when not installed. DrainPollWake reads what is there.
  int PollWake() const;
  void DrainPollWake() const;

 private:
  bool installed_ = false;
  std::thread waker_;
};

}  // namespace slidaroo
