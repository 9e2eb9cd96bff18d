// The back end for a real terminal on the process's standard input and output
// (or plain lines when standard output is not a terminal).
#pragma once

#include <memory>

#include "console/console_backend.h"

namespace slidaroo {

std::unique_ptr<ConsoleBackend> CreateTerminalBackend();

}  // namespace slidaroo
