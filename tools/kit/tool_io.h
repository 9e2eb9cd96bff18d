// What a command of the tool writes, gathered in memory so that tests can run
// the commands without a process, and handing it to the process's streams.
#pragma once

#include <string>

#include "console/cell_look.h"

namespace slidekit {

struct ToolIo {
  std::string out;               // what goes to standard output
  std::string err;               // what goes to standard error
  bool outIsTerminal = false;    // standard output is a terminal: `show` colours it
  // Where a command's output file "-" goes as it is made (the process's
  // standard output); -1: gathered in `out` with the rest.
  int outFd = -1;
  int outError = 0;              // the errno of a write there that failed
  // What the environment says of the terminal (COLORTERM, TERM, NO_COLOR).
  bool truecolour = false;       // it shows 24-bit colour
  bool palette256 = false;       // it shows the 256-colour palette
  bool noColour = false;         // the user wants no colour
};

// The colours the terminal shows, as the environment says: none when `mono`.
slidaroo::ColourDepth TerminalDepth(const ToolIo& io, bool mono);

// Writes io.out to `outFd`, then io.err to `errFd`, and returns the run's exit
// status: `status`, or 1 when the output could not be written whole (a full
// disk, a closed pipe; io.outError, or this write), which is then said on
// `errFd`.
int FinishToolRun(const ToolIo& io, int status, int outFd, int errFd);

}  // namespace slidekit
