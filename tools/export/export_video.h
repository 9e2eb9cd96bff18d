// A show as a video file, through FFmpeg's libraries (libavcodec, libavformat,
// libswscale): each change of what the unattended show shows is a frame at
// its own moment, in milliseconds (a still stays one frame for as long as it
// stands; of changes within one millisecond the last shows), drawn as
// `png` draws the screen, each pixel K x K.
//   WebM: VP9, lossless, in full-resolution RGB planes: every decoded frame
//         is the picture, pixel for pixel.
//   MP4:  H.264 in 4:2:0 (BT.709, full range), the index at the front so
//         that a browser plays it as it loads; K is even, so that each pixel
//         of the picture is whole chroma blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "kit/console_font.h"
#include "kit/show_timeline.h"
#include "kit/tool_files.h"

namespace slidekit {

enum class VideoContainer { WebM, Mp4 };

// The container that the name's extension names (.webm, .mp4, in any letter
// case), or nothing.
std::optional<VideoContainer> VideoContainerOf(std::string_view path);

inline constexpr int kMaxVideoScale = 4;

// The picture's times are the show's divided by `speed`; the report, the last
// frame, stays for the show's timeout at that speed, at least a second.
struct VideoLook {
  VideoContainer container = VideoContainer::WebM;
  int scale = 2;  // 1 to kMaxVideoScale; even for Mp4
  bool mono = false;
  double timeoutSeconds = 30;
  double speed = 1;
  int cellWidth = 8;  // 8, or 9 for the VGA's nine-dot cells (720 x 400 at scale 1)
};

// The video made as the show runs: each frame is encoded as it comes, and the
// encoded stream goes to `file` as it is made, the file's header and index
// filled in at the end (on standard output, a stream that needs no going
// back: a WebM without its index, an MP4 in parts). Throws ToolError when FFmpeg fails, std::bad_alloc
// when it runs out of memory, and whatever `file` throws.
class VideoStream {
 public:
  VideoStream(const CodePageFont& font, const VideoLook& look, OutputFile& file);
  ~VideoStream();
  void Add(const DisplayUpdate& update);
  void End(std::int64_t endTick);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The frame's time in milliseconds of the video: `tick` after `firstTick`,
// at `speed`, rounded so that the times never drift.
std::int64_t VideoMilliseconds(std::int64_t firstTick, std::int64_t tick, double speed);

}  // namespace slidekit
