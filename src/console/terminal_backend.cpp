// Placeholder until the terminal back end lands.
#include "console/terminal_backend.h"

#include "console/headless_backend.h"

namespace slidaroo {

std::unique_ptr<ConsoleBackend> CreateTerminalBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace slidaroo
