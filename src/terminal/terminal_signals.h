// The signals that concern a terminal program: every signal whose default
// ends the program (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP, SIGUSR1, SIGALRM,
// SIGPIPE, the real-time signals, ...) ends the run; Ctrl-Z stops it; SIGCONT
// and SIGWINCH ask for a repaint. The handlers only record what came and wake
// the back end's wait through a pipe; everything else (restoring the
// terminal, stopping) happens outside them, in the back end. A fault
// (SIGSEGV, SIGABRT, ...) cannot wait for that: its handler puts the terminal
// back itself and the fault then takes its default course.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace slidaroo {

struct SignalsReceived {
  int terminate = 0;     // the first signal that ends the run, or 0
  bool stop = false;     // Ctrl-Z
  bool resumed = false;  // SIGCONT
  bool resized = false;  // SIGWINCH
};

class TerminalSignals {
 public:
  TerminalSignals() = default;
  ~TerminalSignals() { Uninstall(); }
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Installs the handlers (one set per process). False when that fails.
  bool Install();
  // The actions that were there before.
  void Uninstall();

  // Readable while a signal has come that Take has not yet returned.
  int WakeFd() const;
  // What has come since the last Take. A terminating signal stays reported.
  SignalsReceived Take();
  // True when a terminating signal has come.
  static int Terminating();
  // True when a signal has been noted that Take has not yet handed over.
  static bool Pending();

  // Stops the process as Ctrl-Z would have without the handler, and returns
  // once it is continued.
  static void StopProcess();

  // What a fault hands back while the terminal is raw: this mode on fd, after
  // these bytes (at most 128). Disarmed when the terminal is handed back.
  static void ArmFaultRestore(int fd, const termios& mode, std::string_view bytes);
  static void DisarmFaultRestore();

 private:
  bool installed_ = false;
};

// Holds a signal blocked for its lifetime: SIGTTOU while the terminal is
// handed back, so that a run in the background is never stopped by it.
class HeldSignal {
 public:
  explicit HeldSignal(int signal);
  ~HeldSignal();
  HeldSignal(const HeldSignal&) = delete;
  HeldSignal& operator=(const HeldSignal&) = delete;

 private:
  sigset_t old_;
};

}  // namespace slidaroo
