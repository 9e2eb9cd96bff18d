// from-ansi: a raw screen made of ANSI art or terminal text.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "cli/command.h"
#include "import/ansi_import.h"
#include "import/ice_colours.h"
#include "import/split_screens.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// Imports ANSI text and writes it as one raw screen, or as a numbered series of screens in a
// folder. RunFromAnsi reads the whole input, settles the options, has ImportAnsiText interpret the
// text once, and then cuts screens out of that single result. The helpers above it judge the file
// name and the row number. Warnings are collected in the import result and told after the output
// is written, so they accompany a finished file and do not change the exit status.
constexpr CommandOption kOutput = OutputOption("OUT", "the raw screen file to write (with --split, the folder)");
constexpr CommandOption kCp437{.name = "--cp437", .help = "read the text as code page 437 bytes, not UTF-8"};
constexpr CommandOption kCrop{.name = "--crop", .help = "keep the top-left 80 x 25 of larger text"};
constexpr CommandOption kRow{.name = "--row",
                             .argument = "N",
                             .help = "take the 25 rows of tall art from row N (0 is the first)",
                             .needs = "a row number"};
// The meaning of -o changes with this option: it names a folder instead of a file, which is why
// RunFromAnsi has two ways of writing.
constexpr CommandOption kSplit{.name = "--split",
                               .help = "make tall art one screen per 25 rows, numbered after the highest in OUT"};
constexpr std::array<const CommandOption*, 6> kOptions{&kOutput, &kForceOption, &kCp437, &kCrop, &kRow, &kSplit};

// A file named *.ans (any letter case) is text art, as the name says.
bool IsAnsiArtName(std::string name) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 can have.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // The length test asks for something before the extension: "LOGO.ANS" becomes "logo.ans", 8
  // characters, and counts as art, while a bare ".ans" has just 4 and does not.
  return name.size() > 4 && name.ends_with(".ans");
}

// Turns the text of --row into an index that fits an int. Both bounds are tested on the 64-bit
// number, before it is narrowed. Whether the art really has that row is left to RunFromAnsi, which
// learns the height from the import.
int ReadRowNumber(const std::string& row) {
  const std::optional<std::int64_t> number = WholeNumber(row);
  if (!number || *number < 0)
    throw UsageError{"--row wants a row number, 0 or more: \"" + Shown(row) + "\" is none"};
  // Rows count from 0, so the limit itself is already one too many; the message gives the last
  // usable row as the limit less 1.
  if (*number >= kMaxArtRows)
    throw UsageError{"--row " + Shown(row) + " is past the last row art can have: tall art has " +
                     std::to_string(kMaxArtRows) + " rows at most (0 to " + std::to_string(kMaxArtRows - 1) + ")"};
  return static_cast<int>(*number);
}

int RunFromAnsi(const CommandLine& line, ToolIo& io) {
  // "-" stands for standard input. It also fails the art name test, so piped text is not taken for
  // art by its name.
  const std::string input = line.files.empty() ? "-" : line.files[0];
  const std::vector<std::uint8_t> text = ReadInput(input);
  // An empty capture is a pipeline that failed, not a blank screen.
  const std::string inputName = ShownInput(input);
  if (text.empty()) throw ToolError{inputName + " is empty"};
  // Either option asks for the tall import, since both need rows beyond the first screen.
  const bool split = line.Has(kSplit), tall = split || line.Has(kRow);
  const int firstRow = line.Has(kRow) ? ReadRowNumber(line.Value(kRow)) : 0;
  // Judged before the import, so options that do not go together stop the command before any
  // conversion or output.
  CheckSplitOptions(split, line.Has(kRow), line.Has(kForceOption), line.Value(kOutput));
  const ImportResult result =
      ImportAnsiText(text, {.encoding = line.Has(kCp437) ? TextEncoding::CodePage437 : TextEncoding::Utf8,
                            .crop = line.Has(kCrop),
                            .art = IsAnsiArtName(input),
                            .tall = tall});
  if (!result.error.empty()) throw ToolError{inputName + ", " + result.error};
  // The maximum with 1 lets row 0 of art without rows through, giving one screen. With 30 rows,
  // row 29 is accepted and row 30 refused.
  if (tall && firstRow >= std::max(result.rows, 1))
    throw ToolError{inputName + " has " + std::to_string(result.rows) + (result.rows == 1 ? " row" : " rows") +
                    ", so there is no row " + std::to_string(firstRow)};
  std::vector<Image> screens;
  // The first condition makes one screen in every case, and without --split the loop ends there.
  // With --split, 60 rows from row 0 give screens at rows 0, 25 and 50, the last with 10 rows of
  // art.
  for (int row = firstRow; row == firstRow || (split && row < result.rows); row += slidaroo::kImageRows)
    screens.push_back(tall ? ArtScreen(result, row) : result.image);
  if (split) {
    // No force flag is passed on: the screens get new numbers in the folder instead of replacing
    // files.
    const std::vector<std::string> written = WriteNumberedScreens(line.Value(kOutput), screens, io);
    SayLine(io, SplitReport(written, result.rows));
  } else {
    // front() is valid because the loop above has pushed at least one screen.
    WriteOutput(line.Value(kOutput), screens.front(), line.Has(kForceOption), io);
  }
  // The warnings follow the write, so a write that throws is not preceded by remarks on a file
  // that was not made.
  if (result.replaced > 0) Warn(io, "from-ansi", ReplacedCharactersWarning(result.replaced));
  if (result.underlineDropped)
    Warn(io, "from-ansi", "underlined text is kept without its underline (a colour screen has none)");
  if (result.iceColours && HasBlinkingCells(result.image)) Warn(io, "from-ansi", kIceColoursWarning);
  return 0;
}

}  // namespace

// IN is optional as minFiles stays at 0; RunFromAnsi then falls back to standard input.
extern const Command kFromAnsiCommand{
    .name = "from-ansi",
    .synopsis = "[IN] -o OUT [--cp437] [--crop] [--row N | --split] [--force]",
    .summary = "make a raw screen of ANSI art or terminal text",
    .details = "Turns text with ANSI sequences (from IN, or standard input) into a raw screen\n"
               "file: text art (.ANS), or the text of a terminal program. The text is UTF-8\n"
               "or, with --cp437, code page 437 bytes. A file named *.ans is text art: its\n"
               "lines wrap at 80 columns, as on the PC, and it is code page 437 unless it is\n"
               "UTF-8 throughout. A file that ends in a SAUCE record is code page 437 art;\n"
               "the record is taken off, and lines wrap at the width it gives.\n"
               "Understood: colours (16, 256 and 24-bit, also as ESC [ 0/1 ; R ; G ; B t, to\n"
               "the nearest of the sixteen PC colours; bold is bright, blinking text blinks),\n"
               "cursor moves (ESC [ H f A B C D E F G d `), cursor save and restore (ESC 7\n"
               "and 8, ESC [ s and u), erasing in display and in line (ESC [ J and K) in the\n"
               "current colours, wrapping on and off (ESC [ ? 7 h and l), tabs and line ends;\n"
               "a 0x1A byte ends the text. Other sequences are refused. Text beyond column\n"
               "80 or row 25 is refused; --crop keeps the top-left 80 x 25.\n"
               "Tall art (as high as its last row drawn on, or as its SAUCE record says):\n"
               "--row N takes the 25 rows from row N, counted from 0 as from-bin counts\n"
               "(0 is the first row, 25 the first of the second screen); --split -o FOLDER\n"
               "makes one screen per 25 rows, named after the highest screen in FOLDER\n"
               "(s0.scp in a folder without one), never in the place of a file; the last\n"
               "screen's rows past the art are blank, as the art's undrawn cells are.\n"
               "A character that code page 437 lacks takes its nearest glyph (heavy and\n"
               "rounded box lines the light ones, typographic quotes and dashes the ASCII\n"
               "ones, accented letters the letter).\n"
               "Warnings (one line each): characters without a glyph or a near one (they\n"
               "become \"?\"); underlined text (kept without its underline); art in iCE\n"
               "colours (its SAUCE record's flag, or ESC [ ? 33 h), where blinking means a\n"
               "bright background (its cells keep the blink bit, which the player blinks).\n",
    .options = kOptions,
    .maxFiles = 1,
    .run = RunFromAnsi,
};

}  // namespace slidekit
