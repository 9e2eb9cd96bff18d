// The commands of the screen-file tool, callable without a process so that
// tests can run them: arguments in, standard output and error text out.
#pragma once

#include <string>
#include <vector>

#include "kit/tool_io.h"
#include "kit/tool_name.h"

namespace slidekit {

// Runs the tool with these arguments (the command first) and returns its exit
// status: 0, 1 when a file could not be handled, 2 for a wrong command line.
int RunTool(const std::vector<std::string>& arguments, ToolIo& io);

}  // namespace slidekit
