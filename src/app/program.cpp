// Placeholder until the program frame lands: runs nothing.
#include "app/program.h"

#include "console/console.h"

namespace slidaroo {

int RunProgram(const std::vector<std::string>&, ConsoleBackend& backend) {
  StartConsole(backend);
  return 255;
}

}  // namespace slidaroo
