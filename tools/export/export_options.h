// What the commands that export a whole show (html, cast, gif) share: the
// show's folder, the output file, and the settings the show runs with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/command_line.h"
#include "kit/console_font.h"
#include "kit/show_timeline.h"
#include "kit/tool_files.h"
#include "kit/tool_io.h"

namespace slidekit {

// The options of these commands that only read the show's settings or the
// font: each command's table lists those it takes.
inline constexpr CommandOption kTimeoutOption{
    .name = "--timeout", .argument = "S", .help = "show each screen S seconds (0 to 999), not as Demo.exe in DIR does"};
inline constexpr CommandOption kScreensOption{
    .name = "--screens", .argument = "N", .help = "play the screens up to number N (0 to 999), not Demo.exe's"};
inline constexpr CommandOption kShowMonoOption{.name = "--mono", .help = "play the show as on a monochrome display"};
inline constexpr CommandOption kFontOption{.name = "--font",
                                           .argument = "FONT",
                                           .help = "draw the glyphs of the console font FONT (PSF, 8 x 16)",
                                           .needs = "a file name"};

// How much faster than the show the exports that take time (cast, gif,
// video) play it: every time of the show, blink edges included, divided by it.
inline constexpr double kMinSpeed = 0.1, kMaxSpeed = 100;
inline constexpr CommandOption kSpeedOption{
    .name = "--speed", .argument = "N", .help = "play the show N times faster (0.1 to 100; default 1)"};

// How many dots wide each cell of a picture is: the font's 8 (640 x 400), or
// 9 as the VGA's text mode shows it (720 x 400).
inline constexpr CommandOption kDotsOption{
    .name = "--dots",
    .argument = "8|9",
    .help = "cells 8 dots wide (640 x 400, the default) or 9, as the VGA's text mode shows them (720 x 400)"};
// The cell width --dots gives (8 when it is left out), or UsageError.
int ReadCellDots(const CommandLine& line);

// The largest output an export writes unless told otherwise: an ordinary
// show's page, recording or picture is well inside it.
inline constexpr std::uint64_t kDefaultMaxOutputBytes = 200ull * 1024 * 1024;
inline constexpr CommandOption kMaxSizeOption{
    .name = "--max-size",
    .argument = "SIZE",
    .help = "stop, writing nothing, when the output would grow past SIZE bytes (K, M or G after it; default 200M)"};

struct ExportRequest {
  std::string folder = ".";
  std::string output;
  bool force = false;
  std::uint64_t maxBytes = kDefaultMaxOutputBytes;
  ShowSettings settings;  // as the folder's Demo.exe (else the template) has them, the options over them
  double speed = 1;       // --speed: the show's times are divided by it
  int cellWidth = 8;      // --dots: each cell's width in the pictures, 8 or 9
};

// The seconds from the start of the run to `tick` when the show plays at `speed`.
constexpr double SecondsAtSpeed(std::int64_t tick, double speed) { return SecondsAt(tick) / speed; }

// Pre: at most one folder in `files`. The timeout (0 to 999 seconds) and the
// highest screen number (0 to 999) given as options replace those of the
// folder's Demo.exe (or, without one, of the template). Throws UsageError for a value out of range, ToolError
// for a Demo.exe that cannot be read.
ExportRequest ReadExportRequest(const std::vector<std::string>& files, const std::string& output, bool force,
                                bool mono, const std::string& timeout, const std::string& screens);

// The request of a command line with the options above, --force, --speed
// (kMinSpeed to kMaxSpeed), --dots, and `output` (the command's -o). When the show would end on the failure report
// because its last screen is missing, `command` warns of it. Throws as the one
// above.
ExportRequest ReadExportRequest(const CommandLine& line, const CommandOption& output, ToolIo& io,
                                std::string_view command);

// The console font the pictures are drawn with: FONT, or the default when it
// is empty. Throws ToolError.
CodePageFont LoadPictureFont(const std::string& font);

// The show played as the request says.
ShowTimeline PlayRequestedShow(const ExportRequest& request);

// The same, each update handed to `onUpdate` as it is made; returns the tick
// the run ended at.
std::int64_t PlayRequestedShow(const ExportRequest& request, const UpdateSink& onUpdate);

// The output file of the request, written as it is made and bounded by its
// --max-size.
OutputFile OpenExportOutput(const ExportRequest& request, ToolIo& io);

}  // namespace slidekit
