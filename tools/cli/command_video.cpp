// video: a video file (WebM or MP4) of the show in a folder.
#include <array>

#include "cli/command.h"
#include "export/export_options.h"
#include "export/export_video.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

constexpr CommandOption kOutput = OutputOption("VIDEO", "the video to write: VIDEO.webm (lossless VP9) or VIDEO.mp4 (H.264)");
constexpr CommandOption kScale{.name = "--scale",
                               .argument = "K",
                               .help = "draw each pixel of the 640 x 400 screen K x K (1 to 4, even for MP4; default 2)"};
constexpr CommandOption kFormat{.name = "--format",
                                .argument = "webm|mp4",
                                .help = "the kind of video, for standard output (-o -), whose name tells none"};
constexpr std::array<const CommandOption*, 11> kOptions{&kOutput,        &kFormat,        &kScale,
                                                        &kSpeedOption,   &kDotsOption,    &kTimeoutOption,
                                                        &kScreensOption, &kShowMonoOption, &kFontOption,
                                                        &kMaxSizeOption, &kForceOption};

int RunVideo(const CommandLine& line, ToolIo& io) {
  const std::string& output = line.Value(kOutput);
  const std::string& formatName = line.Value(kFormat);
  std::optional<VideoContainer> container = VideoContainerOf("." + formatName);
  if (line.Has(kFormat) && !container) throw UsageError{"--format takes webm or mp4, not \"" + Shown(formatName) + "\""};
  if (output == "-") {
    if (!container) throw UsageError{"a video on standard output needs --format webm or --format mp4"};
  } else if (!output.empty()) {
    const std::optional<VideoContainer> named = VideoContainerOf(output);
    if (!named)
      throw UsageError{"-o names a .webm or .mp4 file (its name tells the kind of video), not \"" + Shown(output) +
                       "\""};
    if (container && container != named)
      throw UsageError{"--format " + formatName + " and the name \"" + Shown(output) + "\" tell two kinds of video"};
    container = named;
  }
  const std::string& scaleText = line.Value(kScale);
  VideoLook look;
  if (!scaleText.empty()) look.scale = ReadWholeNumber("--scale", scaleText, 1, kMaxVideoScale);
  if (container == VideoContainer::Mp4 && look.scale % 2 != 0)
    throw UsageError{"an MP4's colours are shared by 2 x 2 pixels, so its --scale is 2 or 4, not " +
                     std::to_string(look.scale) + " (a WebM takes any)"};
  const ExportRequest request = ReadExportRequest(line, kOutput, io, "video");
  const CodePageFont font = LoadPictureFont(line.Value(kFontOption));
  look.container = container.value_or(VideoContainer::WebM);
  look.mono = request.settings.mono;
  look.timeoutSeconds = request.settings.timeoutSeconds;
  look.speed = request.speed;
  look.cellWidth = request.cellWidth;
  // Each frame is encoded as the show makes it, and written as it is encoded.
  OutputFile file = OpenExportOutput(request, io);
  VideoStream video(font, look, file);
  video.End(PlayRequestedShow(request, [&video](const DisplayUpdate& update) { video.Add(update); }));
  file.Finish();
  return 0;
}

}  // namespace

extern const Command kVideoCommand{
    .name = "video",
    .synopsis = "[DIR] -o VIDEO [--format webm|mp4] [--scale K] [--speed N] [--dots 8|9] [--timeout S] [--screens N] [--mono] [--font FONT] [--max-size SIZE] [--force]",
    .summary = "a video (WebM or MP4) of the show in DIR",
    .details = "Plays the show in DIR (default: the current folder) as Demo.exe plays it when\n"
               "no key is pressed, and makes every change a frame of a video at the moment\n"
               "it is shown, 640 x 400 pixels at --scale 1 (default 2; with --dots 9, the\n"
               "VGA's nine-dot cells, 720 x 400), drawn as png draws the screen, blinking\n"
               "cells blinking; the report stays for the timeout. A still is one frame for\n"
               "as long as it stands. The name of VIDEO tells the kind:\n"
               "  .webm  VP9, lossless in RGB: every frame is the picture, pixel for pixel\n"
               "  .mp4   H.264 in 4:2:0 (BT.709, full range), the index first so that a\n"
               "         browser plays it as it loads; --scale 2 or 4, so that colours are\n"
               "         not shared across pixels of the screen\n"
               "On standard output (-o -), --format says which; there an MP4 comes in parts,\n"
               "each with its own index, and a WebM without the index that seeking uses.\n"
               "The seconds per screen and the highest screen number are those of the\n"
               "Demo.exe in DIR (without one, the template's, as a new show has them);\n"
               "--timeout and --screens set others. A warning tells when the last screen is\n"
               "missing, so that the show would end on the failure report. --speed N plays\n"
               "it N times faster: every time divided by N (0.1 to 100), the report held\n"
               "at least a second.\n"
               "The output is written as it is made; one that would grow past --max-size\n"
               "(default 200M; K, M or G after the number) stops the command, leaving no file.\n",
    .options = kOptions,
    .maxFiles = 1,
    .run = RunVideo,
};

}  // namespace slidekit
