// slidekit-video: the tool's video encoder, the one program of the tool that
// loads FFmpeg's libraries. `slidekit video` runs it with its own command
// line ("video" and the command's words), and it runs that command as the
// tool does; it runs no other.
#include <unistd.h>

#include <string>
#include <string_view>

#include "cli/tool_process.h"
#include "kit/tool_name.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "video") {
    const std::string line = std::string(slidekit::kVideoEncoderName) + ": the video encoder of " +
                             slidekit::kToolName + "; run it as \"" + slidekit::kToolName + " video\"\n";
    static_cast<void>(::write(STDERR_FILENO, line.data(), line.size()));
    return 2;
  }
  return slidekit::RunToolProcess(argc, argv);
}
