/*
 * Turns the words of an export command's line into one ExportRequest, and gives the steps that use
 * it: playing the show, loading the font its pictures are drawn with and opening its output.
 * Values are checked before the show's folder is touched, so a mistyped option is reported first.
 * The folder's own settings are then read and the options laid over them. Failures leave as
 * UsageError or ToolError, while a missing last screen only warns.
 */
#include "export/export_options.h"

#include <sys/stat.h>

#include "console/screen_pixels.h"

#include "kit/show_folder.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

// The numbers wait in local optionals because the settings read from the folder replace
// request.settings as a whole; set any earlier, they would be lost.
ExportRequest ReadExportRequest(const std::vector<std::string>& files, const std::string& output, bool force,
                                bool mono, const std::string& timeout, const std::string& screens) {
  ExportRequest request;
  // With no folder named the request keeps its default ".", the current directory.
  if (!files.empty()) request.folder = files[0];
  request.output = output;
  request.force = force;
  // The values are checked before any file is looked at.
  std::optional<int> timeoutValue, screensValue;
  // An empty text means the option was left out, so the folder's value stands; "0" is a value
  // given and replaces it, which is why these are optionals and not plain numbers.
  if (!timeout.empty()) timeoutValue = ReadWholeNumber("--timeout", timeout, 0, 999);
  if (!screens.empty()) screensValue = ReadWholeNumber("--screens", screens, 0, 999);
  struct stat st {};
  // stat follows symbolic links, so a link to a folder is accepted as one.
  if (::stat(request.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw ToolError{Shown(request.folder) + " is not a folder (give the folder of the show)"};
  request.settings = ReadShowSettings(request.folder);
  if (timeoutValue) request.settings.timeoutSeconds = *timeoutValue;
  // The range checked above, 0 to 999, makes this narrowing lossless.
  if (screensValue) request.settings.lastScreenNumber = static_cast<std::int16_t>(*screensValue);
  // Set in either case: without the option, false replaces whatever the settings read held.
  request.settings.mono = mono;
  return request;
}

ExportRequest ReadExportRequest(const CommandLine& line, const CommandOption& output, ToolIo& io,
                                std::string_view command) {
  std::optional<std::uint64_t> maxBytes;
  if (const std::string& size = line.Value(kMaxSizeOption); !size.empty()) {
    maxBytes = ReadByteSize(size);
    if (!maxBytes) throw UsageError{"--max-size takes a size in bytes, with K, M or G after it, not \"" + Shown(size) + "\""};
  }
  double speed = 1;
  // Has is asked, not whether the text is empty, so an empty value that was given still goes to
  // the number check and does not pass for the default of 1.
  if (const std::string& text = line.Value(kSpeedOption); line.Has(kSpeedOption))
    speed = ReadDecimalNumber(kSpeedOption.name, text, kMinSpeed, kMaxSpeed);
  // Read before the request is made, so that a wrong --dots is refused before the folder is looked
  // at.
  const int cellWidth = ReadCellDots(line);
  ExportRequest request = ReadExportRequest(line.files, line.Value(output), line.Has(kForceOption),
                                            line.Has(kShowMonoOption), line.Value(kTimeoutOption),
                                            line.Value(kScreensOption));
  // This needs the final settings, with --screens already laid over them, so it comes after the
  // request is read; an empty text means there is nothing to warn of.
  const std::string warning = MissingLastScreen(request.folder, request.settings, line.Has(kScreensOption));
  if (!warning.empty()) Warn(io, command, warning);
  // The request was made afresh above with its defaults, so these three can only be filled in now;
  // without --max-size the limit stays kDefaultMaxOutputBytes.
  if (maxBytes) request.maxBytes = *maxBytes;
  request.speed = speed;
  request.cellWidth = cellWidth;
  return request;
}

int ReadCellDots(const CommandLine& line) {
  const std::string& text = line.Value(kDotsOption);
  // The texts are compared whole, not read as numbers, so "08" is refused although it equals 8.
  if (!line.Has(kDotsOption) || text == "8") return kGlyphWidth;
  if (text == "9") return slidaroo::kNineDotCellWidth;
  throw UsageError{"--dots takes 8 or 9, not \"" + Shown(text) + "\""};
}

CodePageFont LoadPictureFont(const std::string& font) {
  const std::string path = font.empty() ? DefaultFontPath() : font;
  try {
    return ReadConsoleFont(ReadInput(path));
  } catch (const ToolError& e) {
    // The same ToolError with the font's path put before its reason, so the default font is named
    // too when it was not asked for; other exceptions pass through unchanged.
    throw ToolError{"font " + Shown(path) + ": " + e.message};
  }
}

ShowTimeline PlayRequestedShow(const ExportRequest& request) { return PlayShow(request.folder, request.settings); }

std::int64_t PlayRequestedShow(const ExportRequest& request, const UpdateSink& onUpdate) {
  return PlayShow(request.folder, request.settings, onUpdate);
}

OutputFile OpenExportOutput(const ExportRequest& request, ToolIo& io) {
  return OutputFile(request.output, request.force, io, request.maxBytes, kMaxSizeOption.name);
}

}  // namespace slidekit
