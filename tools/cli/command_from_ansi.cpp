// from-ansi: a raw screen made of ANSI art or terminal text.
#include <algorithm>
#include <array>
#include <cctype>

#include "cli/command.h"
#include "import/ansi_import.h"
#include "import/ice_colours.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

constexpr CommandOption kOutput = OutputOption("OUT", "the raw screen file to write");
constexpr CommandOption kCp437{.name = "--cp437", .help = "read the text as code page 437 bytes, not UTF-8"};
constexpr CommandOption kCrop{.name = "--crop", .help = "keep the top-left 80 x 25 of larger text"};
constexpr std::array<const CommandOption*, 4> kOptions{&kOutput, &kForceOption, &kCp437, &kCrop};

// A file named *.ans (any letter case) is text art, as the name says.
bool IsAnsiArtName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.size() > 4 && name.ends_with(".ans");
}

int RunFromAnsi(const CommandLine& line, ToolIo& io) {
  const std::string input = line.files.empty() ? "-" : line.files[0];
  const std::vector<std::uint8_t> text = ReadInput(input);
  // An empty capture is a pipeline that failed, not a blank screen.
  const std::string inputName = ShownInput(input);
  if (text.empty()) throw ToolError{inputName + " is empty"};
  const ImportResult result = ImportAnsiText(
      text, {line.Has(kCp437) ? TextEncoding::CodePage437 : TextEncoding::Utf8, line.Has(kCrop), IsAnsiArtName(input)});
  if (!result.error.empty()) throw ToolError{inputName + ", " + result.error};
  WriteOutput(line.Value(kOutput), result.image, line.Has(kForceOption), io);
  if (result.replaced > 0) Warn(io, "from-ansi", ReplacedCharactersWarning(result.replaced));
  if (result.underlineDropped)
    Warn(io, "from-ansi", "underlined text is kept without its underline (a colour screen has none)");
  if (result.iceColours && HasBlinkingCells(result.image)) Warn(io, "from-ansi", kIceColoursWarning);
  return 0;
}

}  // namespace

extern const Command kFromAnsiCommand{
    .name = "from-ansi",
    .synopsis = "[IN] -o OUT [--cp437] [--crop] [--force]",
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
