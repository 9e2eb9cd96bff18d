// The commands of the screen-file tool, callable without a process so that
// tests can run them: arguments in, standard output and error text out.
#pragma once

#include <string>
#include <vector>

namespace slidekit {

inline constexpr const char* kToolName = "slidekit";

struct ToolIo {
  std::string out;               // what goes to standard output
  std::string err;               // what goes to standard error
  bool outIsTerminal = false;    // standard output is a terminal: `show` colours it
  // What the environment says of the terminal (COLORTERM, TERM, NO_COLOR).
  bool truecolour = false;       // it shows 24-bit colour
  bool palette256 = false;       // it shows the 256-colour palette
  bool noColour = false;         // the user wants no colour
};

// Runs the tool with these arguments (the command first) and returns its exit
// status: 0, 1 when a file could not be handled, 2 for a wrong command line.
int RunTool(const std::vector<std::string>& arguments, ToolIo& io);

}  // namespace slidekit
