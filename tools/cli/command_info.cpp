// info: the format of each screen file, its window, and whether a show plays it.
#include <optional>
#include <string_view>

#include "cli/command.h"
#include "kit/screen_file.h"
#include "kit/show_folder.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "kit/tool_name.h"
#include "playback/screen_files.h"

namespace slidekit {

namespace {

struct FilePlace {
  bool plays;
  std::string says;
};

// How the player would take a file of this name: as the banner, as a numbered
// screen, or not.
FilePlace PlaceInShow(const std::string& name) {
  const std::optional<int> place = slidekit::ShowPlace(name);
  if (!place) return {false, "not a show name (Banner.scp, s0.scp, s1.scp ...), so no show plays it"};
  if (*place == kBannerPlace) return {true, "plays as the banner"};
  const std::string number = std::to_string(*place);
  return {true, "plays as screen " + number + " (when SCREENS is " + number + " or more)"};
}

// Status 1 when any file is not a screen that a show plays, after all are told.
int RunInfo(const CommandLine& line, ToolIo& io) {
  int status = 0;
  for (const std::string& path : line.files) {
    std::int64_t length = 0;
    try {
      length = InputLength(path);
    } catch (const ToolError& e) {
      io.err += std::string(kToolName) + " info: " + e.message + "\n";
      status = 1;
      continue;
    }
    std::string said = ShownInput(path) + ": " + std::to_string(length) + " bytes, ";
    const std::optional<slidaroo::ScreenFormat> format = slidaroo::FindScreenFormat(length);
    const FilePlace place = PlaceInShow(path);
    if (!format) {
      said += "no screen file format (4000, 8008, 6408, 3528, 2648 or 2408 bytes): a show stops at it "
              "with an error";
    } else if (format->tag == slidaroo::kRawTag) {
      said += "format C, a raw capture of the whole screen; " + place.says;
    } else {
      said += std::string("format ") + format->tag + ", a window of " + DescribeWindow(format->window) +
              " with a colour and a monochrome half; " + place.says;
    }
    if (!format || !place.plays) status = 1;
    SayLine(io, said);
  }
  return status;
}

}  // namespace

extern const Command kInfoCommand{
    .name = "info",
    .synopsis = "FILE...",
    .summary = "the format of each screen file, its window, and whether a show plays it",
    .details = "Tells for each file the format its length gives (a raw capture or one of the\n"
               "five window formats), the rectangle of the screen it fills, and whether a show\n"
               "plays it: Banner.scp, then s0.scp, s1.scp ... up to the SCREENS setting.\n"
               "Ends with status 1 when any file named is not a screen that a show plays.\n",
    .options = {},
    .minFiles = 1,
    .run = RunInfo,
};

}  // namespace slidekit
