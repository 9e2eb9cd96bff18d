// from-bin: a raw screen made of binary text art (.BIN).
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "cli/command.h"
#include "import/bin_import.h"
#include "import/ice_colours.h"
#include "import/split_screens.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// Cuts screens of 25 rows out of binary text art and writes one to a file or all of them to a
// folder. RunFromBin reads the file once but calls ImportBinaryText anew for each screen with a
// different first row, since one result holds a single image. Options are checked before the input
// is read, and the blink state is gathered over the screens written, for the warning at the end.
constexpr CommandOption kOutput = OutputOption("OUT", "the raw screen file to write (with --split, the folder)");
constexpr CommandOption kCrop{.name = "--crop", .help = "keep the left 80 columns of wider art"};
constexpr CommandOption kRow{
    .name = "--row", .argument = "N", .help = "take the 25 rows from row N (0 is the first)", .needs = "a row number"};
constexpr CommandOption kSplit{.name = "--split",
                               .help = "make the art one screen per 25 rows, numbered after the highest in OUT"};
constexpr std::array<const CommandOption*, 5> kOptions{&kOutput, &kForceOption, &kCrop, &kRow, &kSplit};

int RunFromBin(const CommandLine& line, ToolIo& io) {
  int firstRow = 0;
  // The reference lives for the whole if statement, and an empty value leaves firstRow at 0.
  if (const std::string& row = line.Value(kRow); !row.empty()) {
    const std::optional<std::int64_t> number = WholeNumber(row);
    // The upper bound guards the narrowing below: 2147483648 does not fit a 32-bit int and would
    // come out as another row. The height of the art is not known yet at this point.
    if (!number || *number < 0 || *number > std::numeric_limits<int>::max())
      throw UsageError{"--row wants a row number, 0 or more: \"" + Shown(row) + "\" is none"};
    firstRow = static_cast<int>(*number);
  }
  const bool split = line.Has(kSplit);
  CheckSplitOptions(split, line.Has(kRow), line.Has(kForceOption), line.Value(kOutput));
  const std::string& input = line.files[0];
  const std::vector<std::uint8_t> file = ReadInput(input);
  BinImportResult result = ImportBinaryText(file, firstRow, line.Has(kCrop));
  if (!result.error.empty()) throw ToolError{ShownInput(input) + " " + result.error};
  bool blinks = HasBlinkingCells(result.image);
  if (split) {
    // The first import is reused as screen one, so the loop starts at the second. Art of 60 rows
    // adds imports at rows 25 and 50, three screens in all; art of 25 rows or fewer adds none.
    std::vector<Image> screens{result.image};
    for (int row = slidaroo::kImageRows; row < result.rows; row += slidaroo::kImageRows) {
      screens.push_back(ImportBinaryText(file, row, line.Has(kCrop)).image);
      // One blinking screen is enough, whichever it is, and later ones without blinking do not
      // clear the flag.
      blinks = blinks || HasBlinkingCells(screens.back());
    }
    const std::vector<std::string> written = WriteNumberedScreens(line.Value(kOutput), screens, io);
    SayLine(io, SplitReport(written, result.rows));
  } else {
    WriteOutput(line.Value(kOutput), result.image, line.Has(kForceOption), io);
  }
  // Both conditions count: iCE colours matter to the user only where a written cell has its blink
  // bit set.
  if (result.iceColours && blinks) Warn(io, "from-bin", kIceColoursWarning);
  return 0;
}

}  // namespace

extern const Command kFromBinCommand{
    .name = "from-bin",
    .synopsis = "IN -o OUT [--row N | --split] [--crop] [--force]",
    .summary = "make a raw screen of binary text art (.BIN)",
    .details = "Turns binary text art, character and attribute pairs as in the PC's video\n"
               "buffer, 160 bytes a row, into a raw screen file: its first 25 rows, or the 25\n"
               "from row N (0 is the first) with --row. Rows after the art's end are blank.\n"
               "--split -o FOLDER makes one screen per 25 rows, named after the highest\n"
               "screen in FOLDER (s0.scp in a folder without one), never in the place of a\n"
               "file.\n"
               "A SAUCE record at the end is taken off and its width honoured: narrower art\n"
               "is padded with blanks, wider art refused unless --crop keeps its left 80\n"
               "columns. Art whose record says iCE colours gets a warning, as with from-ansi.\n",
    .options = kOptions,
    .minFiles = 1,
    .maxFiles = 1,
    .run = RunFromBin,
};

}  // namespace slidekit
