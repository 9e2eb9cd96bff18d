// window: a window-format file cut out of a raw screen.
#include <algorithm>
#include <array>
#include <optional>

#include "cli/command.h"
#include "kit/screen_file.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

constexpr CommandOption kOutput = OutputOption("OUT", "the window-format file to write");
constexpr std::array<const CommandOption*, 2> kOptions{&kOutput, &kForceOption};

int RunWindow(const CommandLine& line, ToolIo& io) {
  // The entry below asks for exactly two files, so both indexes are valid; the first is a length
  // and is never opened.
  const std::string& name = line.files[0];
  const std::optional<std::int64_t> length = WholeNumber(name);
  // Text that is no whole number and a number that is no format's length both end as an empty
  // format and share one message.
  const std::optional<slidaroo::ScreenFormat> format = length ? WindowFormatOfLength(*length) : std::nullopt;
  if (!format)
    throw UsageError{"\"" + Shown(name) + "\" is not a window format: give its length, 8008, 6408, 3528, 2648 or 2408"};
  const std::vector<std::uint8_t> bytes = ReadInput(line.files[1]);
  // Checked before the copy, because the image has a fixed size and a longer input would be
  // written past its end.
  if (bytes.size() != static_cast<std::size_t>(slidaroo::kImageBytes))
    throw ToolError{Shown(line.files[1]) + " is not a raw screen (4000 bytes): it has " + std::to_string(bytes.size())};
  Image image{};
  std::copy(bytes.begin(), bytes.end(), image.begin());
  // The monochrome half is derived from the colour image, so one input fills both. For 2408, 10
  // rows of 60 cells at 2 bytes make 1200 a half, 2400 for the two, and 8 bytes more.
  WriteOutput(line.Value(kOutput), MakeWindowFile(*format, image, MapMonoImage(image)), line.Has(kForceOption), io);
  return 0;
}

}  // namespace

extern const Command kWindowCommand{
    .name = "window",
    .synopsis = "FORMAT IN -o OUT [--force]",
    .summary = "cut a window-format file out of a raw screen",
    .details = "Makes a window-format screen file from the matching rectangle of the raw\n"
               "screen IN. FORMAT is the length of the file to make:\n"
               "  8008  rows 0-24, columns 0-79     3528  rows 0-10, columns 0-79\n"
               "  6408  rows 0-19, columns 0-79     2648  rows 0-10, columns 20-79\n"
               "                                    2408  rows 11-20, columns 20-79\n"
               "Its monochrome half holds the same characters with the attributes a\n"
               "monochrome display shows for the colour ones.\n",
    .options = kOptions,
    .minFiles = 2,
    .maxFiles = 2,
    .run = RunWindow,
};

}  // namespace slidekit
