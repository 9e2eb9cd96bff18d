// One command of the tool, as data: what its help says, the options it takes
// and the files it wants, and the function that does its work. Each command's
// file defines its entry; the command table gathers them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "kit/command_line.h"
#include "kit/tool_io.h"

namespace slidekit {

struct Command {
  std::string_view name;
  std::string_view synopsis;  // after "slidekit NAME "
  std::string_view summary;   // one line, for the tool's help
  std::string_view details;   // the rest of the command's help
  std::span<const CommandOption* const> options;
  std::size_t minFiles = 0;
  std::size_t maxFiles = kAnyNumber;
  // Returns the exit status: 0, or 1 when a file could not be handled. Throws
  // UsageError for a value the command cannot take, ToolError for a file.
  int (*run)(const CommandLine& line, ToolIo& io) = nullptr;
};

}  // namespace slidekit
