// video: the command's options, shared by its entry in the command table
// (command_video.cpp) and the two ways it runs. In slidekit the command hands
// its command line to slidekit-video (video_handoff.cpp), so that only the
// video pays for FFmpeg's libraries; slidekit-video, and the tests that run
// the command in their own process, make the video (video_encoder.cpp). Each
// program links one of the two.
#pragma once

#include "export/export_options.h"
#include "kit/command_line.h"
#include "kit/tool_io.h"

namespace slidekit {

inline constexpr CommandOption kVideoOutput =
    OutputOption("VIDEO", "the video to write: VIDEO.webm (lossless VP9) or VIDEO.mp4 (H.264)");
inline constexpr CommandOption kVideoScale{
    .name = "--scale",
    .argument = "K",
    .help = "draw each pixel of the 640 x 400 screen K x K (1 to 4, even for MP4; default 2)"};
inline constexpr CommandOption kVideoFormat{
    .name = "--format",
    .argument = "webm|mp4",
    .help = "the kind of video, for standard output (-o -), whose name tells none"};
// Runs `slidekit video` on its command line: makes the video, or hands the
// command line to slidekit-video and never returns.
int RunVideo(const CommandLine& line, ToolIo& io);

}  // namespace slidekit
