// The screen-file tool: makes, inspects and pictures the screen files of a show.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool_commands.h"

namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere left to report it
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  slidekit::ToolIo io;
  io.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  // Describes the terminal, as it does for the player; nothing else is read.
  const char* colourTerm = std::getenv("COLORTERM");
  io.truecolour = colourTerm != nullptr &&
                  (std::string(colourTerm) == "truecolor" || std::string(colourTerm) == "24bit");
  const char* term = std::getenv("TERM");
  io.palette256 = term != nullptr && std::string(term).find("256color") != std::string::npos;
  const char* noColour = std::getenv("NO_COLOR");
  io.noColour = noColour != nullptr && noColour[0] != '\0';
  const int status = slidekit::RunTool(arguments, io);
  WriteAll(STDOUT_FILENO, io.out);
  WriteAll(STDERR_FILENO, io.err);
  return status;
}
