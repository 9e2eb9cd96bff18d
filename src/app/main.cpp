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
#if SLIDAROO_WITH_WINDOW
#include "window/window_backend.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::unique_ptr<slidaroo::ConsoleBackend> backend;
#if SLIDAROO_WITH_WINDOW
  const slidaroo::StartSurroundings surroundings{isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1,
                                                 std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")};
  if (slidaroo::ChooseBackend(slidaroo::RunDrawsFullScreen(arguments), surroundings) ==
      slidaroo::BackendKind::kWindow) {
    backend = slidaroo::CreateWindowBackend(
        slidaroo::ReadWindowSettings(std::getenv("NO_COLOR"), std::getenv("SLIDAROO_WINDOW")));
  }
#endif
  // Without the window back end built in, a run with no terminal gets the
  // terminal's own one-line refusal.
  if (!backend) backend = slidaroo::CreateTerminalBackend();
  return slidaroo::RunProgram(arguments, *backend, nullptr, slidaroo::ReadRepetition(std::getenv("SLIDAROO_LOOP")));
}
