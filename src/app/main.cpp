// The program's entry: the terminal of this process as the console, the
// command-line arguments as the command line.
#include <string>
#include <vector>

#include "app/program.h"
#include "terminal/terminal_backend.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto backend = slidaroo::CreateTerminalBackend();
  return slidaroo::RunProgram(arguments, *backend);
}
