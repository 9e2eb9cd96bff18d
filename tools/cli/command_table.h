// The tool's commands, gathered in one table, and the tool run on a command
// line: callable without a process, so that tests can run it, arguments in,
// standard output and error text out.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "kit/tool_io.h"
#include "kit/tool_name.h"

namespace slidekit {

// Every command, in the order the tool's help lists them.
const std::vector<const Command*>& Commands();

// Runs the tool with these arguments (the command first) and returns its exit
// status: 0, 1 when a file could not be handled, 2 for a wrong command line.
int RunTool(const std::vector<std::string>& arguments, ToolIo& io);

}  // namespace slidekit
