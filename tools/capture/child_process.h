// Programs run in a pseudo-terminal of their own (the program that `record`
// records, the tmux client that `grab` reads, the programs the tests and the
// benchmarks watch), or with their output read (tmux's answers). Arguments go
// to the program as they are; no shell ever sees them.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace slidekit {

// How the child's environment differs from the tool's.
struct EnvironmentChange {
  std::vector<std::pair<std::string, std::string>> set;  // NAME, value
  std::vector<std::string> unset;                          // NAME
};

// A pseudo-terminal: both sides open, neither inherited by a program run.
struct PseudoTerminal {
  int master = -1;  // the terminal's side: what the program writes, and where its keys go
  int slave = -1;   // the program's side
  std::string slaveName;
};

// A new pseudo-terminal of this size; 0 x 0 is a size the kernel does not
// know, as of a serial line. Throws ToolError when it cannot be made.
PseudoTerminal OpenPseudoTerminal(int rows, int columns);

// How a program starts on a pseudo-terminal.
struct TerminalStart {
  std::vector<std::string> argv;         // argv[0] looked up in PATH unless it names a path
  std::vector<std::string> environment;  // "NAME=value", all the program gets
  std::string workingDirectory;          // empty: the caller's
  bool noCoreFile = false;               // a program ended by a fault leaves no core file
  // The program runs in a process group of its own that is not the
  // terminal's foreground group, as after "&" in a shell with job control:
  // the session's leader between them waits for it and ends as it ended.
  bool background = false;
};

// Starts the program as the leader of a new session whose controlling
// terminal is the slave of `terminal`, its standard input, output and error;
// the default signal dispositions and no signal blocked, as a shell starts
// it. Returns its process id. Throws ToolError when it cannot be run (once it
// has ended). The caller keeps both sides of the terminal open.
pid_t StartOnTerminal(const PseudoTerminal& terminal, const TerminalStart& start);

struct PtyChild {
  int master = -1;  // the terminal's side: what the program writes, and where its keys go
  pid_t pid = -1;
};

// Starts argv in a new pseudo-terminal of this size, with the tool's
// environment so changed; the program's side is left to the program alone, so
// that reading the terminal's side ends when the program does. Throws
// ToolError when the terminal cannot be made or the program cannot be run.
PtyChild StartInPty(const std::vector<std::string>& argv, int rows, int columns, const EnvironmentChange& change);

// Runs argv with standard input from /dev/null and returns its standard
// output (at most 1 MiB); `status` gets its exit status (128 + a signal).
// With `errors`, its standard error goes there (at most 1 MiB) instead of
// to the tool's. Throws ToolError when it cannot be run.
std::string RunForOutput(const std::vector<std::string>& argv, const EnvironmentChange& change, int& status,
                         std::string* errors = nullptr);

// Waits for the child to end: its exit status, or 128 + the signal that ended it.
int WaitForChild(pid_t pid);

}  // namespace slidekit
