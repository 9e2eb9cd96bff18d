// compose: a screen file made from a screen source text.
#include <array>
#include <string_view>

#include "cli/command.h"
#include "import/screen_source.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// Converts a screen source text to a screen file entirely in memory and writes it once the
// conversion has succeeded. RunCompose, reached through the entry's run pointer, knows nothing of
// the source language: it passes bytes to ComposeScreen and gets back an error text or the
// finished file. The language is described to users in the entry's details, so a change in what
// ComposeScreen accepts has to be carried over there.
constexpr CommandOption kOutput = OutputOption("OUT", "the screen file to write");
constexpr std::array<const CommandOption*, 2> kOptions{&kOutput, &kForceOption};

// Source faults arrive as text in the result and become a ToolError here, where the file's name is
// known and can be put in front.
int RunCompose(const CommandLine& line, ToolIo& io) {
  // Indexing without a check relies on the entry's minFiles of 1.
  const std::vector<std::uint8_t> source = ReadInput(line.files[0]);
  // The view borrows the bytes of source without copying them, so source has to stay alive and
  // unchanged while it is read. The size is passed explicitly because the bytes carry no
  // terminator and may contain zeros.
  const ComposeResult result =
      ComposeScreen(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
  // Has to precede the write, or a faulty source could put a useless file in the place of a good
  // one under --force. For a source a.txt the message starts with "a.txt: ".
  if (!result.error.empty()) throw ToolError{Shown(line.files[0]) + ": " + result.error};
  WriteOutput(line.Value(kOutput), result.file, line.Has(kForceOption), io);
  return 0;
}

}  // namespace

// Both file counts are 1: unlike from-ansi, this command has no default input when SOURCE is left
// out.
extern const Command kComposeCommand{
    .name = "compose",
    .synopsis = "SOURCE -o OUT [--force]",
    .summary = "make a screen file from a screen source text",
    .details = "Makes a screen file from a screen source: a text that gives the file's format,\n"
               "its characters line by line and a colour map. Its lines:\n"
               "  # ...                  a comment, from a word that begins with \"#\" to the\n"
               "                         line's end (blank lines are passed over too)\n"
               "  format LENGTH          the file's length, and so its format: 4000 (a raw\n"
               "                         screen, the default), 8008, 6408, 3528, 2648, 2408\n"
               "  key K XY [MN]          colour-map key K (one character, not \"#\") is the\n"
               "                         attribute XY (two hexadecimal digits), shown as MN\n"
               "                         on a monochrome display (default: the player's\n"
               "                         monochrome mapping; a raw screen takes no MN)\n"
               "  fill K                 the key of every cell the colour map leaves out\n"
               "                         (default: attribute 07)\n"
               "  text                   the characters, UTF-8, one line a row of the window;\n"
               "  ...                    cells after a line's end are blanks; a character\n"
               "  end                    code page 437 lacks takes its nearest glyph\n"
               "  colours                one key a cell, one line a row; a line shorter than\n"
               "  ...                    the window goes on with its last key, an empty line\n"
               "  end                    is all fill\n"
               "  glyphs ROW COLUMN      all 256 characters, 16 rows of 16, one blank between\n"
               "                         neighbours, over the colours already there\n"
               "  pairs ROW COLUMN [blink]  the 128 colour pairs: 8 rows (background 0-7) of\n"
               "                         16 swatches (foreground 0-15), each \" XY \" in its\n"
               "                         own attribute XY; \"blink\" sets the blink bit\n"
               "Rows and columns are 0-based and counted within the format's window, which\n"
               "is as large as \"slidekit window --help\" shows; each block comes once at\n"
               "most, and the \"end\" line is exactly that word. A window-format file gets a\n"
               "monochrome half from the keys. A fault is reported with its line number (and\n"
               "for a character without a glyph or a near one, the character and its column).\n",
    .options = kOptions,
    .minFiles = 1,
    .maxFiles = 1,
    .run = RunCompose,
};

}  // namespace slidekit
