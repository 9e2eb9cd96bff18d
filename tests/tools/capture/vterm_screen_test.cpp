// The emulator that record and grab read screens with: each colour to the
// nearest PC colour, renditions to the attribute, characters (line drawing
// included) to code page 437, erased cells in their colours alone.
#include <gtest/gtest.h>

#include "support/playback_test_support.h"
#include "capture/vterm_screen.h"

namespace slidaroo {
namespace {

std::pair<int, int> Cell(const slidekit::Image& image, int row, int column) {
  const auto at = static_cast<std::size_t>(ImageOffset(row, column));
  return {image[at], image[at + 1]};
}

TEST(ToolVtermScreen, ReadsCellsAsThePcShowsThem) {
  const struct {
    std::string name;
    std::string bytes;
    int row, column, character, attribute;
  } cases[] = {
      {"never written", "", 24, 79, ' ', 0x07},
      {"16 colours in PC order", "\x1b[33;44mA", 0, 0, 'A', 0x16},
      {"bright foreground", "\x1b[91mA", 0, 0, 'A', 0x0C},
      {"bold brightens", "\x1b[1;34mA", 0, 0, 'A', 0x09},
      {"a bright background is its dark form", "\x1b[104mA", 0, 0, 'A', 0x17},
      {"256 colours to the nearest", "\x1b[38;5;130;48;5;19mA", 0, 0, 'A', 0x16},
      {"24-bit colours to the nearest", "\x1b[38;2;250;250;80;48;2;170;0;0mA", 0, 0, 'A', 0x4E},
      {"reverse", "\x1b[7;32mA", 0, 0, 'A', 0x20},
      {"blink", "\x1b[5;36mA", 0, 0, 'A', 0x83},
      {"erased in the background, not bold or blinking", "\x1b[1;5;37;41m\x1b[2J", 12, 40, ' ', 0x47},
      {"a written blank keeps its look", "\x1b[1;37;41m ", 0, 0, ' ', 0x4F},
      {"line drawing by the DEC set", "\x1b(0lqk\x1b(Bx", 0, 2, 0xBF, 0x07},
      {"and back to ASCII", "\x1b(0lqk\x1b(Bx", 0, 3, 'x', 0x07},
      {"UTF-8 glyphs", "╔═☺", 0, 2, 0x01, 0x07},
      {"a wide character: ? and a blank", "漢x", 0, 1, ' ', 0x07},
      {"after it", "漢x", 0, 2, 'x', 0x07},
      {"cursor moves", "\x1b[25;80HZ", 24, 79, 'Z', 0x07},
      {"the alternate screen hides the main one", "main\x1b[?1049halt", 0, 0, ' ', 0x07},
      {"and is drawn on", "main\x1b[?1049halt", 0, 4, 'a', 0x07},
  };
  for (const auto& c : cases) {
    slidekit::VtermScreen screen(25, 80);
    screen.Feed(c.bytes);
    EXPECT_EQ(Cell(screen.Cells(), c.row, c.column), std::make_pair(c.character, c.attribute)) << c.name;
  }
  slidekit::VtermScreen wide(25, 80);
  wide.Feed("漢字");
  int replaced = 0;
  const slidekit::Image image = wide.Cells(&replaced);
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(Cell(image, 0, 0).first, '?');
}

// A reader gets a program's output in pieces of any size: a character cut
// between two of them (after other text, or at the start) is read whole, and
// only once its last byte has come, both as the emulator holds it and as the
// cells of a PC screen.
TEST(ToolVtermScreen, ReadsACharacterCutBetweenTwoFeedsWhole) {
  const struct {
    std::string bytes;
    int column;  // of the smiley on the first row
  } cases[] = {
      {"ab\u2554\u2550\u263A \x1b[2;1H\u00E9x", 4},
      {"watching  \u263A \x1b[2;1H\u2551\u00E9\U0001F600x", 10},
  };
  for (const auto& c : cases) {
    slidekit::VtermScreen whole(25, 80);
    whole.Feed(c.bytes);
    ASSERT_EQ(whole.Cell(0, c.column).text, "\u263A");
    ASSERT_EQ(Cell(whole.Cells(), 0, c.column).first, 0x01);
    int wholeReplaced = 0;
    const slidekit::Image wholeCells = whole.Cells(&wholeReplaced);
    const auto sameAsWhole = [&](const slidekit::VtermScreen& screen, const std::string& how) {
      for (int row = 0; row < 2; ++row) EXPECT_EQ(screen.RowText(row), whole.RowText(row)) << how;
      int replaced = 0;
      EXPECT_EQ(screen.Cells(&replaced), wholeCells) << how;
      EXPECT_EQ(replaced, wholeReplaced) << how;
    };
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      slidekit::VtermScreen split(25, 80);
      split.Feed(c.bytes.substr(0, cut));
      split.Feed(c.bytes.substr(cut));
      sameAsWhole(split, "cut at " + std::to_string(cut));
    }
    slidekit::VtermScreen bytewise(25, 80);
    for (char byte : c.bytes) bytewise.Feed(std::string(1, byte));
    sameAsWhole(bytewise, "byte by byte");
  }
  slidekit::VtermScreen waiting(25, 80);
  waiting.Feed("ab\xE2\x98");
  EXPECT_EQ(waiting.RowText(0).substr(0, 3), "ab ");
  EXPECT_EQ(waiting.CursorColumn(), 2);
  waiting.Feed("\xBA");
  EXPECT_EQ(waiting.Cell(0, 2).text, "\u263A");
}

// Bytes that libvterm cannot take as they are (it wrote past its arrays, or
// moved the cursor off the screen) are read as a terminal reads them, whole
// or fed byte by byte: the parameters past the 16th dropped, a number held
// below overflow, a C1 control in UTF-8 one replaced column, a repeat written
// out, a status request it cannot answer without its body, a combining mark
// kept on the glyph of the last column (a repeated one too, and one after a
// character that ended a sequence), a repeat of a row's width at most, ASCII
// read in the character set designated also right after a character past
// ASCII.
TEST(ToolVtermScreen, TakesWhatTheEmulatorCouldNotAndReadsItAsATerminalDoes) {
  const std::string sixteenZeros = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";
  const struct {
    std::string name;
    std::string bytes;
    int row, column, character, attribute;
  } cases[] = {
      {"16 separators", "\x1b[;;;;;;;;;;;;;;;;mA", 0, 0, 'A', 0x07},
      {"the 16th parameter kept, the 17th dropped", "\x1b[" + sixteenZeros + "31;44mA", 0, 0, 'A', 0x04},
      {"the digits after a dropped separator dropped too", "\x1b[" + sixteenZeros + "32;4;4;4;4mA", 0, 0, 'A', 0x02},
      {"colons count as separators", "\x1b[38:2:1:2:3:4:5:6:7:8:9:1:2:3:4:5:6:7:8mA", 0, 0, 'A', 0x00},
      {"many leaders and separators", "\x1b[??;;;;;;;;;;;;;;;;;;;;hA", 0, 0, 'A', 0x07},
      {"a control inside the sequence", "\x1b[\n;;;;;;;;;;;;;;;;;;;;mA", 1, 0, 'A', 0x07},
      {"after an escape with intermediates", "\x1b \n[;;;;;;;;;;;;;;;;;;mA", 1, 0, 'A', 0x07},
      {"inside a title", "\x1b]0;\x1b[;;;;;;;;;;;;;;;;;;m\aA", 0, 0, 'A', 0x07},
      {"a number past overflow", "\x1b[99999999999999999999999999C\x1b[3;99999999999999999999999HA", 2, 79, 'A', 0x07},
      {"C1 controls in UTF-8, then a tab stop", "\xC2\x85\xC2\x85\xC2\x85\x1bHA", 0, 3, 'A', 0x07},
      {"and the replacement shown", "\xC2\x9B" "A", 0, 0, '?', 0x07},
      {"the same lead before other text", "\xC2\xA7" "A", 0, 1, 'A', 0x07},
      {"a repeat before any glyph", "\x1b[5bA", 0, 0, 'A', 0x07},
      {"a repeat of the last glyph", "x\x1b[3bA", 0, 4, 'A', 0x07},
      {"a status request it cannot answer", "\x1b]0;title\a\x1bP$q}\x1b\\A", 0, 0, 'A', 0x07},
      {"a control after the ESC that ends a string", "\x1bP$qm\x1b\x15\\A", 0, 0, 'A', 0x07},
      {"a character inside an escape", "\x1b-\xC3\x89P$qmitle\aA", 0, 0, 'A', 0x07},
      {"ASCII after a character past ASCII, in the line-drawing set", "\x1b(0\xC3\xA9qk", 0, 1, 0xC4, 0x07},
      {"and after broken UTF-8", "\x1b(0qk\x1b;;;\xCA;;mA", 0, 7, 0xC0, 0x07},
      {"and repeated after a character that ended a sequence", "\x1b(0q\x1b[#\xBA\x1b[3bx", 0, 3, 0xC4, 0x07},
      {"a combining mark repeated on the glyph of the last column", std::string(80, '6') + "\xD6\x9B\x1b[2bA", 1, 0, 'A', 0x07},
      {"a repeat of a row at most", "a\x1b[65535bB", 1, 1, 'B', 0x07},
      {"marks on the glyph of the last column in a long run past ASCII",
       std::string(79, 'a') + "\xC3\xA9\xCC\x81\xCC\x82" "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "A",
       1, 8, 'A', 0x07},
      {"a mark after a character that ended a sequence, in the last column",
       std::string(78, 'a') + "\x1b[1\xFF\xD9\x93" "A", 1, 0, 'A', 0x07},
  };
  for (const auto& c : cases) {
    slidekit::VtermScreen whole(25, 80), bytewise(25, 80);
    whole.Feed(c.bytes);
    for (const char byte : c.bytes) bytewise.Feed(std::string(1, byte));
    EXPECT_EQ(Cell(whole.Cells(), c.row, c.column), std::make_pair(c.character, c.attribute)) << c.name;
    EXPECT_EQ(bytewise.Cells(), whole.Cells()) << c.name;
    for (int row = 0; row < 2; ++row) EXPECT_EQ(bytewise.RowText(row), whole.RowText(row)) << c.name;
  }
  // A combining mark in the next piece after a glyph in the last column.
  const std::string marked = std::string(79, 'a') + "e\xCC\x8A" + "3";
  slidekit::VtermScreen whole(25, 80), bytewise(25, 80);
  whole.Feed(marked);
  for (const char byte : marked) bytewise.Feed(std::string(1, byte));
  EXPECT_EQ(whole.Cell(0, 79).text, "e\u030A");
  EXPECT_EQ(bytewise.Cell(0, 79).text, "e\u030A");
  EXPECT_EQ(bytewise.RowText(1), whole.RowText(1));
}

// libvterm takes stack room for the rest of a write at each run of text in
// it: a piece of megabytes, fed at once, reads as the same bytes in small
// pieces, and so do thousands of repeats, which a few bytes each ask for, and
// a run of megabytes of characters past ASCII, whose end the wrapper holds.
TEST(ToolVtermScreen, TakesAPieceOfAnySize) {
  std::string lines;
  for (int line = 0; lines.size() < 4'000'000; ++line) lines += "\x1b[3" + std::to_string(line % 8) + "m" + std::string(70, 'x') + std::to_string(line) + "\r\n";
  std::string repeats = "\x1b[44m\xE2\x98\xBA";
  for (int i = 0; i < 5000; ++i) repeats += "\x1b[65535b";
  std::string doubleLines;  // characters past ASCII, one run of them
  while (doubleLines.size() < 3'000'000) doubleLines += "\xE2\x95\x90";
  for (const std::string& bytes : {lines, repeats, doubleLines}) {
    slidekit::VtermScreen whole(25, 80), pieces(25, 80);
    whole.Feed(bytes);
    for (std::size_t at = 0; at < bytes.size(); at += 4096) pieces.Feed(std::string_view(bytes).substr(at, 4096));
    EXPECT_EQ(whole.Cells(), pieces.Cells());
    EXPECT_EQ(whole.CursorRow(), pieces.CursorRow());
    EXPECT_EQ(whole.CursorColumn(), pieces.CursorColumn());
  }
  slidekit::VtermScreen screen(25, 80);
  screen.Feed(lines);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.RowText(23).substr(0, 71), std::string(70, 'x') + lines[lines.size() - 7]);
  slidekit::VtermScreen repeated(25, 80);
  repeated.Feed(repeats);
  // 80 copies each: 400,001 smileys, the last alone on the last row.
  EXPECT_EQ(Cell(repeated.Cells(), 23, 79), std::make_pair(0x01, 0x17));
  EXPECT_EQ(Cell(repeated.Cells(), 24, 0), std::make_pair(0x01, 0x17));
  EXPECT_EQ(Cell(repeated.Cells(), 24, 1), std::make_pair(int(' '), 0x17));
  EXPECT_EQ(repeated.CursorColumn(), 1);
  slidekit::VtermScreen doubled(25, 80);
  doubled.Feed(doubleLines);
  EXPECT_EQ(doubled.RowText(0).substr(0, 6), "\u2550\u2550");
  EXPECT_EQ(Cell(doubled.Cells(), 24, 0), std::make_pair(0xCD, 0x07));
}

// The old alternate screen mode (47), which libvterm passes over, switches
// screens as 1047 does, without saving the cursor: alone, in a list of modes
// (the others set too), however the bytes were cut. Sequences that merely
// hold a 47 go on byte for byte as they came.
TEST(ToolVtermScreen, SwitchesScreensByTheOldAlternateScreenMode) {
  const std::string fifteenZeros = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";
  const struct {
    std::string name;
    std::string bytes;
    std::string row;  // the start of the first row
    int column;       // the cursor's
    bool cursorVisible;
  } cases[] = {
      {"set", "main\x1b[?47halt", "    alt ", 7, true},
      {"reset: the main screen as it was, the cursor where it went", "main\x1b[?47halt\x1b[?47lX", "main   X", 8, true},
      {"in a list, with the modes beside it set", "main\x1b[?1;47;25;7halt", "    alt ", 7, true},
      {"in a list, reset with the modes beside it", "main\x1b[?47halt\x1b[?25;47lX", "main   X", 8, false},
      {"first in a list", "main\x1b[?25l\x1b[?47;25halt", "    alt ", 7, true},
      {"last in a list, reset", "main\x1b[?47halt\x1b[?7;25;47lX", "main   X", 8, false},
      {"twice in a list", "main\x1b[?47;47halt", "    alt ", 7, true},
      {"with zeros before it", "main\x1b[?0047halt", "    alt ", 7, true},
      {"with a control inside it", "main\x1b[?4\r7halt", "alt     ", 3, true},
      {"the 16th parameter", "main\x1b[?" + fifteenZeros + "47halt", "    alt ", 7, true},
      {"after a sequence it ended", "main\x1b[?1\x1b[?47halt", "    alt ", 7, true},
      {"reset before it was set", "main\x1b[?47lX", "mainX   ", 5, true},
      {"a sequence that ends a title", "main\x1b]0;\x1b[?47halt", "    alt ", 7, true},
  };
  for (const auto& c : cases) {
    const auto check = [&](const slidekit::VtermScreen& screen, const std::string& how) {
      EXPECT_EQ(screen.RowText(0).substr(0, c.row.size()), c.row) << c.name << ", " << how;
      EXPECT_EQ(screen.CursorColumn(), c.column) << c.name << ", " << how;
      EXPECT_EQ(screen.CursorVisible(), c.cursorVisible) << c.name << ", " << how;
    };
    slidekit::VtermScreen whole(25, 80);
    whole.Feed(c.bytes);
    check(whole, "whole");
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      slidekit::VtermScreen split(25, 80);
      split.Feed(c.bytes.substr(0, cut));
      split.Feed(c.bytes.substr(cut));
      check(split, "cut at " + std::to_string(cut));
      EXPECT_EQ(split.Cells(), whole.Cells()) << c.name << ", cut at " << cut;
    }
    slidekit::VtermScreen bytewise(25, 80);
    for (const char byte : c.bytes) bytewise.Feed(std::string(1, byte));
    check(bytewise, "byte by byte");
  }
  const struct {
    std::string name;
    std::string bytes;
  } alike[] = {
      {"a colour", "\x1b[47m"},
      {"a mode of no leader", "\x1b[47h"},
      {"mode 1047", "\x1b[?1047h"},
      {"mode 470", "\x1b[?470h"},
      {"mode 147", "\x1b[?147l"},
      {"4 and 7", "\x1b[?4;7h"},
      {"another leader", "\x1b[>47h"},
      {"two leaders", "\x1b[??47h"},
      {"a mode asked for", "\x1b[?47$p"},
      {"an intermediate", "\x1b[?47 h"},
      {"another final byte", "\x1b[?47s"},
      {"a sub-parameter", "\x1b[?47:1h"},
      {"beside a sub-parameter", "\x1b[?1:2;47h"},
      {"a title", "\x1b]0;?47h\a"},
  };
  for (const auto& c : alike) {
    slidekit::VtermInputGuard guard, bytewise;
    EXPECT_EQ(guard.Clean(c.bytes), c.bytes) << c.name;
    std::string pieces;
    for (const char byte : c.bytes) bytewise.Clean(std::string(1, byte), pieces);
    EXPECT_EQ(pieces, c.bytes) << c.name;
  }
  // A device control string's body is dropped as ever, a 47 in it too.
  EXPECT_EQ(slidekit::VtermInputGuard().Clean("\x1bP?47h\x1b\\"), "\x1bP\x1b\\");
}

TEST(ToolVtermScreen, TakesARectangleOfALargerScreen) {
  slidekit::VtermScreen screen(40, 120);
  screen.Feed("\x1b[44m\x1b[2J\x1b[3;11HX\x1b[40;120HY");
  const slidekit::Image part = screen.Cells(2, 10, 20, 60);
  EXPECT_EQ(Cell(part, 0, 0), std::make_pair(int('X'), 0x17));
  EXPECT_EQ(Cell(part, 19, 59), std::make_pair(int(' '), 0x17));
  EXPECT_EQ(Cell(part, 20, 0), std::make_pair(int(' '), 0x07));   // outside the rectangle
  EXPECT_EQ(Cell(part, 0, 60), std::make_pair(int(' '), 0x07));
  const slidekit::Image corner = screen.Cells(39, 119, 25, 80);    // mostly outside the emulator
  EXPECT_EQ(Cell(corner, 0, 0), std::make_pair(int('Y'), 0x17));
  EXPECT_EQ(Cell(corner, 1, 1), std::make_pair(int(' '), 0x07));

  // What the emulator answers goes back to the program.
  slidekit::VtermScreen asked(25, 80);
  asked.Feed("\x1b[5;7H\x1b[6n");
  EXPECT_EQ(asked.TakeReplies(), "\x1b[5;7R");
  EXPECT_EQ(asked.TakeReplies(), "");
}

}  // namespace
}  // namespace slidaroo
