#include "cli/tool_process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_table.h"

namespace slidekit {

int RunToolProcess(int argc, char** argv) {
  // A file-size limit (ulimit -f) then fails the write with EFBIG, which the
  // tool reports and cleans up after, instead of ending it half way.
  ::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  ToolIo io;
  io.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  io.outFd = STDOUT_FILENO;
  // Describes the terminal, as it does for the player; nothing else is read.
  const char* colourTerm = std::getenv("COLORTERM");
  io.truecolour = colourTerm != nullptr &&
                  (std::string(colourTerm) == "truecolor" || std::string(colourTerm) == "24bit");
  const char* term = std::getenv("TERM");
  io.palette256 = term != nullptr && std::string(term).find("256color") != std::string::npos;
  const char* noColour = std::getenv("NO_COLOR");
  io.noColour = noColour != nullptr && noColour[0] != '\0';
  const int status = RunTool(arguments, io);
  return FinishToolRun(io, status, STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace slidekit
