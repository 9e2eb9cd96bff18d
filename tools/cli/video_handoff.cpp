// video, in slidekit: the command line, read and found right by the tool as
// every command's is, is handed to slidekit-video, which makes the video in
// this same process (execv: its messages, output and exit status are the
// command's), so that FFmpeg's libraries are loaded by the video alone and
// every other command starts without them. The encoder is found from the
// tool's own file, never through PATH or a shell.
#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/command_video.h"
#include "kit/template_files.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "kit/tool_name.h"

namespace slidekit {

int RunVideo(const CommandLine& line, ToolIo& io) {
  const std::optional<std::string> encoder = FindVideoEncoder();
  if (!encoder)
    throw ToolError{std::string("the video encoder ") + kVideoEncoderName +
                    " is missing (looked for it in ../lib/slidaroo/ and beside " + kToolName + ")"};
  // Nothing is said before the hand-over: what the command says, the encoder says.
  static_cast<void>(io);
  std::vector<std::string> words{*encoder, "video"};
  words.insert(words.end(), line.words.begin(), line.words.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(encoder->c_str(), argv.data());
  throw ToolError{"cannot run the video encoder " + Shown(*encoder) + ": " + std::strerror(errno)};
}

}  // namespace slidekit
