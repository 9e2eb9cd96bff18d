// The program's entry: the terminal of this process as the console, or a
// window of its own where there is no terminal but a display; the
// command-line arguments as the command line.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/backend_choice.h"
#include "app/program.h"
#include "terminal/terminal_backend.h"
#include "window/window_backend.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const slidaroo::StartSurroundings surroundings{isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1,
                                                 std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")};
  std::unique_ptr<slidaroo::ConsoleBackend> backend;
  if (slidaroo::ChooseBackend(slidaroo::RunDrawsFullScreen(arguments), surroundings) ==
      slidaroo::BackendKind::kWindow) {
    backend = slidaroo::CreateWindowBackend(
        slidaroo::ReadWindowSettings(std::getenv("NO_COLOR"), std::getenv("SLIDAROO_WINDOW")));
  } else {
    backend = slidaroo::CreateTerminalBackend();
  }
  return slidaroo::RunProgram(arguments, *backend);
}
