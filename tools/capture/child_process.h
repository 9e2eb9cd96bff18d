// Programs that the tool runs: in a pseudo-terminal of their own (the program
// that `record` records, the tmux client that `grab` reads), or with their
// output read (tmux's answers). Arguments go to the program as they are; no
// shell ever sees them.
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

struct PtyChild {
  int master = -1;  // the terminal's side: what the program writes, and where its keys go
  pid_t pid = -1;
};

// Starts argv (argv[0] looked up in PATH) in a new pseudo-terminal of this
// size, as the leader of a session whose controlling terminal it is. Throws
// ToolError when the terminal cannot be made or the program cannot be run.
PtyChild StartInPty(const std::vector<std::string>& argv, int rows, int columns, const EnvironmentChange& change);

// Runs argv with standard input from /dev/null and returns its standard
// output (at most 1 MiB); `status` gets its exit status (128 + a signal).
// Throws ToolError when it cannot be run.
std::string RunForOutput(const std::vector<std::string>& argv, const EnvironmentChange& change, int& status);

// Waits for the child to end: its exit status, or 128 + the signal that ended it.
int WaitForChild(pid_t pid);

}  // namespace slidekit
