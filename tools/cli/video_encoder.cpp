// video, where it is made: in slidekit-video (and the tests), the one
// program of the tool that links FFmpeg's libraries.
#include "cli/command_video.h"
#include "export/export_video.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

// Settles the container, the scale and the show's settings first, so that a refused option throws
// before OpenExportOutput is called. The container comes from --format, from the ending of -o's
// name, or from both when they agree. The show then feeds the encoder, which is given the opened
// file.
int RunVideo(const CommandLine& line, ToolIo& io) {
  const std::string& output = line.Value(kVideoOutput);
  const std::string& formatName = line.Value(kVideoFormat);
  // The dot lets a format go through the same lookup as a file name: "mp4" is looked up as ".mp4".
  std::optional<VideoContainer> container = VideoContainerOf("." + formatName);
  if (line.Has(kVideoFormat) && !container)
    throw UsageError{"--format takes webm or mp4, not \"" + Shown(formatName) + "\""};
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
  const std::string& scaleText = line.Value(kVideoScale);
  VideoLook look;
  if (!scaleText.empty()) look.scale = ReadWholeNumber("--scale", scaleText, 1, kMaxVideoScale);
  // With neither a format nor a name the container is still empty, which is not Mp4, so an odd
  // scale passes, as suits the WebM chosen below.
  if (container == VideoContainer::Mp4 && look.scale % 2 != 0)
    throw UsageError{"an MP4's colours are shared by 2 x 2 pixels, so its --scale is 2 or 4, not " +
                     std::to_string(look.scale) + " (a WebM takes any)"};
  const ExportRequest request = ReadExportRequest(line, kVideoOutput, io, "video");
  const CodePageFont font = LoadPictureFont(line.Value(kFontOption));
  look.container = container.value_or(VideoContainer::WebM);
  look.mono = request.settings.mono;
  look.timeoutSeconds = request.settings.timeoutSeconds;
  look.speed = request.speed;
  look.cellWidth = request.cellWidth;
  // Each frame is encoded as the show makes it, and written as it is encoded.
  OutputFile file = OpenExportOutput(request, io);
  VideoStream video(font, look, file);
  // The whole show plays before End is entered, since its result is End's argument. An exception
  // on the way skips Finish.
  video.End(PlayRequestedShow(request, [&video](const DisplayUpdate& update) { video.Add(update); }));
  file.Finish();
  return 0;
}

}  // namespace slidekit
