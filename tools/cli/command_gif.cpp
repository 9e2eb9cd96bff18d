// gif: an animated GIF of the show in a folder.
#include <array>

#include "cli/command.h"
#include "export/export_gif.h"
#include "export/export_options.h"
#include "kit/tool_files.h"

namespace slidekit {

namespace {

// Plays a folder's show and draws its display updates as frames of an animated GIF. RunGif first
// settles everything that can be refused, namely the scale, the export request and the font, and
// opens the output after that. Updates then run from PlayRequestedShow into the GifStream, which
// passes encoded bytes to the file through a callback, so no finished animation is held in memory.
constexpr CommandOption kOutput = OutputOption("OUT.gif", "the animation to write");
constexpr CommandOption kScale{
    .name = "--scale", .argument = "K", .help = "draw each pixel of the 640 x 400 screen K x K (1 to 8; default 2)"};
// The count has to match the list: one too large compiles and leaves a null pointer in the table.
constexpr std::array<const CommandOption*, 10> kOptions{&kOutput,         &kScale,         &kSpeedOption,
                                                        &kDotsOption,     &kTimeoutOption, &kScreensOption,
                                                        &kShowMonoOption, &kFontOption,    &kMaxSizeOption,
                                                        &kForceOption};

int RunGif(const CommandLine& line, ToolIo& io) {
  const std::string& scaleText = line.Value(kScale);
  // Without --scale the factor is 2, which makes the picture 1280 x 800, or 1440 x 800 with
  // nine-dot cells. The help above spells out the range and default, so they change together.
  const int scale = scaleText.empty() ? 2 : ReadWholeNumber("--scale", scaleText, 1, kMaxGifScale);
  const ExportRequest request = ReadExportRequest(line, kOutput, io, "gif");
  // Loaded before the output is opened, so a font that cannot be had leaves no started file
  // behind.
  const CodePageFont font = LoadPictureFont(line.Value(kFontOption));
  // Written as the show runs: each frame goes out once the next one is made.
  OutputFile file = OpenExportOutput(request, io);
  // The callback refers to file, which has to outlive the stream. The timeout is handed over
  // because the final report is held that long before the loop restarts.
  GifStream gif(font, scale, request.settings.mono, request.settings.timeoutSeconds, request.speed, request.cellWidth,
                [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); });
  // Playing finishes before End is called. A frame goes out when its successor is made, so the
  // last one depends on End.
  gif.End(PlayRequestedShow(request, [&gif](const DisplayUpdate& update) { gif.Add(update); }));
  file.Finish();
  return 0;
}

}  // namespace

// The folder is optional, and RunGif leaves finding it to ReadExportRequest.
extern const Command kGifCommand{
    .name = "gif",
    .synopsis = "[DIR] -o OUT.gif [--scale K] [--speed N] [--dots 8|9] [--timeout S] [--screens N] [--mono] [--font FONT] [--max-size SIZE] [--force]",
    .summary = "an animated GIF of the show in DIR",
    .details = "Plays the show in DIR (default: the current folder) as Demo.exe plays it when\n"
               "no key is pressed, and draws every change as a frame of an animated GIF in\n"
               "the sixteen PC colours, 640 x 400 pixels at --scale 1 (default 2; 720 x 400\n"
               "with --dots 9, the VGA's nine-dot cells, as png draws them), with\n"
               "blinking cells blinking; it loops for ever, the report held for the timeout.\n"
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
    .run = RunGif,
};

}  // namespace slidekit
