// Runs a program in a pseudo-terminal of a set size, the way a user runs it in
// a terminal window: its output goes to a real terminal emulator (libvterm),
// which answers its queries; the test types bytes, resizes, sends signals,
// waits for what the screen shows and for the exit status.
//
// Waiting here is real time, since a real process runs; every wait has a
// limit and returns whether the condition came true.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/vterm_screen.h"

namespace slidaroo::testing {

// The tool's terminal emulator is the tests' too.
using slidekit::VtermCell;
using slidekit::VtermScreen;

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";  // TERM; empty leaves it unset
  std::vector<std::string> extraEnvironment;  // "COLORTERM=truecolor", "NO_COLOR=1", ...
  std::string workingDirectory;               // empty: the test's own
  bool answerQueries = true;                  // the emulator answers cursor-position reports
  // The program runs in a process group of its own that is not the
  // terminal's foreground group, as after "&" in a shell with job control;
  // the session's process (which waits for it) keeps the foreground.
  bool background = false;
  // The kernel reports a size of 0 x 0, as for a serial line, though the
  // emulator has rows x columns.
  bool sizeUnknown = false;
};

class PtySession {
 public:
  // Starts argv[0] (a path) with these arguments.
  PtySession(std::vector<std::string> argv, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes into the terminal.
  void Send(std::string_view bytes);
  // Reads what the program writes until the condition holds or the time is up.
  bool WaitFor(const std::function<bool(const VtermScreen&)>& condition, double seconds = 10);
  bool WaitForText(std::string_view utf8, double seconds = 10);
  // Waits for the program to end: its exit status, or 128 + the signal that
  // ended it; nothing when it is still running after `seconds`.
  std::optional<int> WaitForExit(double seconds = 10);
  // Reads output for this long (real time), for tests that check that
  // nothing more happens.
  void Drain(double seconds);

  void Resize(int rows, int columns);
  void Signal(int signal);
  // Closes the terminal's side of the pseudo-terminal, as when a terminal
  // window is closed: the program's input ends (and it gets SIGHUP).
  void HangUp();

  const VtermScreen& Screen() const { return screen_; }
  // Every byte the program wrote, in order.
  const std::string& Output() const { return output_; }
  // The terminal's mode as the program left it (valid also after it ended).
  termios TerminalMode() const;
  // Line mode with echo: canonical input, echo, and signals from keys.
  bool InLineModeWithEcho() const;
  pid_t Pid() const { return pid_; }

 private:
  void Pump(double seconds);
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  PtyOptions options_;
  VtermScreen screen_;
  std::string output_;
};

// A fresh, empty temporary folder that is removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace slidaroo::testing
