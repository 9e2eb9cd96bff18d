// The signals that concern a terminal program: Ctrl-C, Ctrl-\, SIGTERM and
// SIGHUP end the run; Ctrl-Z stops it; SIGCONT and SIGWINCH ask for a repaint.
// The handlers only record what came and wake the back end's wait through a
// pipe; everything else (restoring the terminal, stopping) happens outside
// them, in the back end.
#pragma once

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

  // Stops the process as Ctrl-Z would have without the handler, and returns
  // once it is continued.
  static void StopProcess();

 private:
  bool installed_ = false;
};

}  // namespace slidaroo
