// video: a video file (WebM or MP4) of the show in a folder.
#include <array>

#include "cli/command.h"
#include "cli/command_video.h"

namespace slidekit {

namespace {

// The size must equal the number of entries: with too few, the rest would be null pointers, which
// the code that walks a command's options dereferences. The order here is the order in which the
// manual page and the completion scripts list the options. The video's own three come from the
// header, so that both programs that run the command read them alike.
constexpr std::array<const CommandOption*, 11> kOptions{&kVideoOutput,   &kVideoFormat,   &kVideoScale,
                                                        &kSpeedOption,   &kDotsOption,    &kTimeoutOption,
                                                        &kScreensOption, &kShowMonoOption, &kFontOption,
                                                        &kMaxSizeOption, &kForceOption};

}  // namespace

// RunVideo is bound at link time, so this one entry serves the program that hands the work over
// and the one that makes the video. DIR may be left out, hence no minFiles here. The layout of the
// details matters to the manual page: lines that begin with two spaces go into a literal block as
// they are, and the others are joined into paragraphs. The .webm and .mp4 lines need that indent,
// since a paragraph beginning with "." makes the page throw ManualError.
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
