// from-bin: a raw screen made of binary text art (.BIN).
#include <array>
#include <limits>
#include <optional>

#include "cli/command.h"
#include "import/bin_import.h"
#include "import/ice_colours.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

constexpr CommandOption kOutput = OutputOption("OUT", "the raw screen file to write");
constexpr CommandOption kCrop{.name = "--crop", .help = "keep the left 80 columns of wider art"};
constexpr CommandOption kRow{
    .name = "--row", .argument = "N", .help = "take the 25 rows from row N (0 is the first)", .needs = "a row number"};
constexpr std::array<const CommandOption*, 4> kOptions{&kOutput, &kForceOption, &kCrop, &kRow};

int RunFromBin(const CommandLine& line, ToolIo& io) {
  int firstRow = 0;
  if (const std::string& row = line.Value(kRow); !row.empty()) {
    const std::optional<std::int64_t> number = WholeNumber(row);
    if (!number || *number < 0 || *number > std::numeric_limits<int>::max())
      throw UsageError{"--row wants a row number, 0 or more: \"" + Shown(row) + "\" is none"};
    firstRow = static_cast<int>(*number);
  }
  const std::string& input = line.files[0];
  const BinImportResult result = ImportBinaryText(ReadInput(input), firstRow, line.Has(kCrop));
  if (!result.error.empty()) throw ToolError{ShownInput(input) + " " + result.error};
  WriteOutput(line.Value(kOutput), result.image, line.Has(kForceOption), io);
  if (result.iceColours && HasBlinkingCells(result.image)) Warn(io, "from-bin", kIceColoursWarning);
  return 0;
}

}  // namespace

extern const Command kFromBinCommand{
    .name = "from-bin",
    .synopsis = "IN -o OUT [--row N] [--crop] [--force]",
    .summary = "make a raw screen of binary text art (.BIN)",
    .details = "Turns binary text art, character and attribute pairs as in the PC's video\n"
               "buffer, 160 bytes a row, into a raw screen file: its first 25 rows, or the 25\n"
               "from row N (0 is the first) with --row. Rows after the art's end are blank.\n"
               "A SAUCE record at the end is taken off and its width honoured: narrower art\n"
               "is padded with blanks, wider art refused unless --crop keeps its left 80\n"
               "columns. Art whose record says iCE colours gets a warning, as with from-ansi.\n",
    .options = kOptions,
    .minFiles = 1,
    .maxFiles = 1,
    .run = RunFromBin,
};

}  // namespace slidekit
