// Terminal text into screens and back: the colour sequences understood, the
// faults refused, and round trips through `show` at every colour depth.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "kit/screen_text.h"
#include "import/ansi_import.h"
#include "support/playback_test_support.h"
#include "cli/command_table.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::ImportAnsiText;
using slidekit::TextEncoding;

// The encoding is UTF-8 unless a test names another, so the plain calls below read their literals
// as a terminal would.
slidekit::ImportResult Import(std::string_view text, TextEncoding encoding = TextEncoding::Utf8) {
  return ImportAnsiText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, encoding);
}

// ImageOffset gives the character's byte and the attribute is the byte after it. Both are widened
// to int, so a pair from here matches make_pair of two ints.
std::pair<int, int> Cell(const slidekit::Image& image, int row, int column) {
  const auto at = static_cast<std::size_t>(ImageOffset(row, column));
  return {image[at], image[at + 1]};
}

// A case checks a single cell, and the text before it sets the state. For "93;41", bright yellow
// is 6 + 8 = 0xE and red is 4, giving 0x4E. Reverse with "32" swaps green on black into black on
// green, 0x20. In "ab ESC [3C A" the cursor stands at column 2 and moves on three, so A is at
// column 5.
TEST(ToolFromAnsi, TakesColoursAndCharactersToCells) {
  const struct {
    std::string text;
    // Both count from 0, and a column is a cell and not a byte: the fourth character of the UTF-8
    // case is at column 3 although the ones before it take several bytes each.
    int row, column;
    int character, attribute;
  } cases[] = {
      {"A", 0, 0, 'A', 0x07},
      {"\x1b[1;34mA", 0, 0, 'A', 0x09},             // bold brightens blue
      {"\x1b[33;44mA", 0, 0, 'A', 0x16},            // ANSI yellow is the PC's brown
      {"\x1b[93;41mA", 0, 0, 'A', 0x4E},
      {"\x1b[31;42m\x1b[0mA", 0, 0, 'A', 0x07},     // reset
      {"\x1b[7;32mA", 0, 0, 'A', 0x20},             // reverse
      {"\x1b[5;36mA", 0, 0, 'A', 0x83},             // blink
      {"\x1b[5;36m\x1b[25mA", 0, 0, 'A', 0x03},
      {"\x1b[38;5;130mA", 0, 0, 'A', 0x06},         // the 256-colour brown
      {"\x1b[38;5;9mA", 0, 0, 'A', 0x0C},
      {"\x1b[38;2;170;85;0;48;2;0;0;170mA", 0, 0, 'A', 0x16},
      {"\x1b[38:2:255:255:85mA", 0, 0, 'A', 0x0E},  // colon-separated form
      {"\x1b[44m \x1b[49mA", 0, 1, 'A', 0x07},
      {"\tA", 0, 8, 'A', 0x07},
      {"ab\x1b[3CA", 0, 5, 'A', 0x07},              // cursor forward
      {"x\r\nA", 1, 0, 'A', 0x07},
      {"\x1b[01;31m\x1b[Kred\x1b[m\x1b[K", 0, 2, 'd', 0x0C},  // as grep --color writes
      {"\x1b[44mab\x1b[K", 0, 79, ' ', 0x17},
      {"\x1b]8;;http://x\x1b\\A\x1b]8;;\x07", 0, 0, 'A', 0x07},  // a hyperlink
      {"é─█☺", 0, 3, 0x01, 0x07},
      {"é─█", 0, 1, 0xC4, 0x07},
      {"\x1b[31m\n", 1, 0, ' ', 0x07},              // unwritten cells: grey blanks
  };
  for (const auto& c : cases) {
    const slidekit::ImportResult r = Import(c.text);
    // The error is asserted before the cell is looked at, so a refused sequence shows its message
    // and ends the test.
    ASSERT_EQ(r.error, "") << c.text;
    EXPECT_EQ(Cell(r.image, c.row, c.column), std::make_pair(c.character, c.attribute)) << c.text;
  }
}

TEST(ToolFromAnsi, ReplacesCharactersWithoutAGlyphAndCountsThem) {
  // Wide characters keep the columns after them where the terminal drew them;
  // a combining mark takes no column.
  const slidekit::ImportResult r = Import("漢字 ok ✓ e\u0301|");
  ASSERT_EQ(r.error, "");
  // The two wide characters and the tick are counted. The combining mark is not, because it joins
  // with the letter before it.
  EXPECT_EQ(r.replaced, 3);
  std::string row;
  // Twelve columns: two for each wide character, then one for each of the rest. Were the wide ones
  // given a single column, "ok" would start at column 3 and not at 5.
  for (int c = 0; c < 12; ++c) row += static_cast<char>(Cell(r.image, 0, c).first);
  EXPECT_EQ(row, "? ?  ok ? \x82|");  // the mark accents the letter: é
}

TEST(ToolFromAnsi, ALetterAndACombiningMarkMakeThePagesAccentedLetter) {
  // The mark accents only the character just drawn: after a cursor move or a
  // colour change it adds nothing, as a letter without the accent on the page.
  const slidekit::ImportResult r = Import("Cafe\u0301 N\u0303\x1b[31m\u0301 x\u0301");
  ASSERT_EQ(r.error, "");
  // The acute on x adds nothing and x stays as it is. Neither that mark nor the one after the
  // colour change counts as a replaced character.
  EXPECT_EQ(r.replaced, 0);
  std::string row;
  // Eight columns are written, and the ninth must still be blank, which shows that none of the
  // four marks took a column of its own.
  for (int c = 0; c < 9; ++c) row += static_cast<char>(Cell(r.image, 0, c).first);
  EXPECT_EQ(row, "Caf\x82 \xA5 x ");
}

TEST(ToolFromAnsi, ReadsCodePage437BytesWhenAsked) {
  // Byte 0x01 is drawn as a glyph here, while ESC still begins a sequence and takes no cell. That
  // puts A at column 3 and 0xB0 at column 4, bold making its 0x07 into 0x0F.
  const slidekit::ImportResult r = Import("\xC9\xCD\x01\x1b[1mA\xB0", TextEncoding::CodePage437);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Cell(r.image, 0, 0).first, 0xC9);
  EXPECT_EQ(Cell(r.image, 0, 2).first, 0x01);
  EXPECT_EQ(Cell(r.image, 0, 4), std::make_pair(0xB0, 0x0F));
}

TEST(ToolFromAnsi, PassesOverAByteOrderMarkOnlyAtTheStartOfUtf8Text) {
  const struct {
    std::string_view text;
    TextEncoding encoding;
    std::string_view row;
    int replaced;
  } cases[] = {
      {"\xEF\xBB\xBFHi", TextEncoding::Utf8, "Hi   ", 0},
      {"\xEF\xBB\xBFHi", TextEncoding::CodePage437, "\xEF\xBB\xBFHi", 0},  // three glyphs there
  };
  for (const auto& c : cases) {
    const slidekit::ImportResult r = Import(c.text, c.encoding);
    ASSERT_EQ(r.error, "") << c.text;
    std::string row;
    // Five columns hold the longer result, three glyphs and "Hi". In the UTF-8 case the mark takes
    // no cell, so the last three are blank.
    for (int column = 0; column < 5; ++column) row += static_cast<char>(Cell(r.image, 0, column).first);
    EXPECT_EQ(row, c.row) << c.text;
    EXPECT_EQ(r.replaced, c.replaced) << c.text;
  }
}

TEST(ToolFromAnsi, RefusesTextThatCannotBeAScreen) {
  // A line of exactly 80 fits, so the single character added to it below is what causes the
  // refusal.
  const std::string line80(80, 'x');
  std::string rows25;
  for (int i = 0; i < 25; ++i) rows25 += "row\n";
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {line80 + "y", "line 1: text beyond column 80"},
      {"\n\n" + line80 + "\x1b[1C" + "y", "line 3: text beyond column 80"},
      {rows25 + "more", "line 26: text below row 25"},
      {"ok\n\xC3(", "line 2: broken UTF-8"},
      {"\xE2\x94", "broken UTF-8"},                     // cut short
      {"\xC0\xAF", "broken UTF-8"},                     // overlong
      {"\xED\xA0\x80", "broken UTF-8"},                 // a surrogate
      {"\x1b[2S", "ESC [2S is not one a screen can take"},
      {"\x1b[10;5;1H", "is not one a screen can take"},
      {"\x1b[?1049h", "is not one a screen can take"},
      {"abc\x1b[2@", "ESC [2@ is not one a screen can take"},
      {"\x1b[3K", "ESC [3K is not one a screen can take"},
      {"\x1b[1 q", "ESC [1 q is not one a screen can take"},
      {"\x1bM", "ESC M is not one a screen can take"},
      {"\x1b[31", "ends inside an escape sequence"},
      {"\x1b", "ends inside an escape sequence"},
      {"\x1b]0;title", "ends inside an operating system command"},
      {"\x1b[38;5m", "incomplete extended colour"},
      {"\x1b[38;2;300;0;0m", "outside 0-255"},
      {"bell\x07", "control byte 0x07"},
  };
  for (const auto& c : cases) {
    const slidekit::ImportResult r = Import(c.text);
    // Only part of the message is compared, so the line number is checked just in the cases that
    // spell it out.
    EXPECT_NE(r.error.find(c.says), std::string::npos) << "got \"" << r.error << "\" for " << c.text;
  }
  // Blanks past the edges are no fault: terminals pad lines and panes.
  std::string rows24;
  // With the full line first, these make 25 rows. What follows them is blank lines and a colour
  // reset below the last row, and the four blanks after the full line reach column 84.
  for (int i = 0; i < 24; ++i) rows24 += "row\n";
  EXPECT_EQ(Import(line80 + "    \n" + rows24 + "\n   \n\x1b[0m\n").error, "");
}

// Every character but the three blanks' doubles (0x00 and 0xFF show as 0x20),
// in every attribute a terminal can show back.
slidekit::Image EveryGlyphAndColour() {
  slidekit::Image image{};
  for (int i = 0; i < 2000; ++i) {
    std::uint8_t ch = static_cast<std::uint8_t>(i % 256);
    if (ch == 0x00 || ch == 0xFF) ch = ' ';
    image[static_cast<std::size_t>(2 * i)] = ch;
    // 7 has no factor in common with 256, so the attribute runs through all 256 values in 256
    // cells; cell 37 has 259 % 256 = 3. Characters and attributes both repeat after 256 cells, so
    // a code i % 256 comes with the same attribute each time.
    image[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(i * 7 % 256);
  }
  return image;
}

TEST(ToolShow, RoundTripsThroughFromAnsiAtEveryColourDepth) {
  const slidekit::Image image = EveryGlyphAndColour();
  // The same picture goes through each depth and must come back exactly, so the coarser palettes
  // may not merge two attributes.
  for (const ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Palette256, ColourDepth::Ansi16}) {
    const std::string text = slidekit::ScreenAsText(image, depth);
    const slidekit::ImportResult back = Import(text);
    ASSERT_EQ(back.error, "") << static_cast<int>(depth);
    // A glyph that was written as a character the importer does not know would be counted here.
    EXPECT_EQ(back.replaced, 0);
    // Cell i is at row i / 80, column i % 80, so 165 is row 2, column 5. ASSERT stops at the first
    // difference and spares up to 2000 reports of one fault.
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(Cell(back.image, i / 80, i % 80), Cell(image, i / 80, i % 80)) << "cell " << i << " depth "
                                                                             << static_cast<int>(depth);
  }
}

TEST(ToolShow, PlainTextIsGlyphsOnly) {
  slidekit::Image image{};
  const std::string row = "\xC9\xCD Hi \x01";
  for (std::size_t i = 0; i < row.size(); ++i) {
    // The text goes into row 1, leaving row 0 empty, so the output also shows what a blank row
    // becomes. The rest of the image is zero bytes, which have to come out as blanks.
    image[static_cast<std::size_t>(ImageOffset(1, static_cast<int>(i)))] = static_cast<std::uint8_t>(row[i]);
    image[static_cast<std::size_t>(ImageOffset(1, static_cast<int>(i))) + 1] = 0x1E;
  }
  // Without a colour depth no escape sequence may appear, although the cells have attribute 0x1E.
  const std::string text = slidekit::ScreenAsText(image, std::nullopt);
  // Four bytes: the line end of the empty row 0 and the three UTF-8 bytes of the corner.
  EXPECT_EQ(text.substr(0, 4), "\n╔");
  EXPECT_EQ(text.find("\x1b"), std::string::npos);
  EXPECT_EQ(text.substr(1, text.find('\n', 1) - 1), "╔═ Hi ☺");
  // One line end for each of the 25 rows, the blank ones included, so line numbers in the output
  // match screen rows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

// The command line: a capture file in, a screen out that `show` gives back.
TEST(ToolShow, FromAnsiThenShowGivesBackTheSameCells) {
  InFreshFolder folder;
  // In row 0, T is at column 1 after the blank, bright white on blue: 0x1F. In row 1, three line
  // glyphs and a blank put "hot" at column 4, red 0x04 with the blink bit, 0x84.
  const std::string capture = "\x1b[1;37;44m Title \x1b[0m\n\x1b[32m─┼─\x1b[0m \x1b[5;31mhot\x1b[0m\n";
  WriteBytes("capture.txt", Bytes(capture.begin(), capture.end()));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "capture.txt", "-o", "s1.scp"}, io), 0) << io.err;
  EXPECT_EQ(io.err, "");
  slidekit::ToolIo shown;
  // These two stand in for a terminal with full colour. Without the first, show writes plain text,
  // as the end of this test relies on.
  shown.outIsTerminal = true;
  shown.truecolour = true;
  ASSERT_EQ(slidekit::RunTool({"show", "s1.scp"}, shown), 0) << shown.err;
  WriteBytes("shown.txt", Bytes(shown.out.begin(), shown.out.end()));
  slidekit::ToolIo again;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "shown.txt", "-o", "again.scp"}, again), 0) << again.err;
  std::ifstream a("s1.scp", std::ios::binary), b("again.scp", std::ios::binary);
  const Bytes first{std::istreambuf_iterator<char>(a), {}}, second{std::istreambuf_iterator<char>(b), {}};
  ASSERT_EQ(first.size(), 4000u);
  // All 4000 bytes must match, so the blanks after the text have to keep their attributes as well
  // as the glyphs.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[ImageOffset(0, 1)], 'T');
  EXPECT_EQ(first[ImageOffset(0, 1) + 1], 0x1F);
  EXPECT_EQ(first[ImageOffset(1, 4) + 1], 0x84);

  // Not a terminal: the same screen as plain text.
  slidekit::ToolIo plain;
  ASSERT_EQ(slidekit::RunTool({"show", "s1.scp"}, plain), 0);
  // This takes the output up to its second line end, which is rows 0 and 1. The blank after
  // "Title" in the capture is gone, since plain rows end at their last glyph.
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n', plain.out.find('\n') + 1)), " Title\n─┼─ hot");
}

// --colour always keeps the colours in a file or a pipe (an .ans file that
// from-ansi reads back as the same screen); never and --plain leave them out.
TEST(ToolShow, ColourAlwaysAlsoIntoAFileNeverNotEvenToATerminal) {
  InFreshFolder folder;
  const slidekit::Image image = EveryGlyphAndColour();
  WriteBytes("s1.scp", Bytes(image.begin(), image.end()));
  struct Case {
    std::vector<std::string> arguments;
    bool terminal;
    bool coloured;
  };
  const std::vector<Case> cases = {
      {{"show", "s1.scp", "--colour", "always"}, false, true},
      {{"show", "s1.scp", "--colour", "always"}, true, true},
      {{"show", "s1.scp", "--colour", "never"}, true, false},
      {{"show", "s1.scp", "--colour", "auto"}, false, false},
      {{"show", "s1.scp", "--colour", "auto"}, true, true},
      {{"show", "s1.scp"}, false, false},
      {{"show", "s1.scp", "--plain"}, true, false},
  };
  for (const Case& c : cases) {
    // Several cases share a last argument and differ only in where the output goes, so a failure
    // has to name both.
    SCOPED_TRACE(c.arguments.back() + (c.terminal ? " to a terminal" : " to a file"));
    slidekit::ToolIo io;
    io.outIsTerminal = c.terminal;
    io.truecolour = true;
    ASSERT_EQ(slidekit::RunTool(c.arguments, io), 0) << io.err;
    EXPECT_EQ(io.out.find("\x1b[") != std::string::npos, c.coloured);
    // Plain output has lost its colours, so the comparison and the way back through from-ansi
    // apply to the coloured cases alone.
    if (!c.coloured) continue;
    EXPECT_EQ(io.out, slidekit::ScreenAsText(image, ColourDepth::TrueColour));
    WriteBytes("s1.ans", Bytes(io.out.begin(), io.out.end()));
    slidekit::ToolIo back;
    // back.scp is still there from the first coloured case when the later ones run, hence --force.
    ASSERT_EQ(slidekit::RunTool({"from-ansi", "s1.ans", "-o", "back.scp", "--force"}, back), 0) << back.err;
    std::ifstream in("back.scp", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), Bytes(image.begin(), image.end()));
  }
  // The three mistakes are an unknown value, two options that contradict each other, and an option
  // without its value.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"show", "s1.scp", "--colour", "sometimes"},
                                                 std::vector<std::string>{"show", "s1.scp", "--colour", "always", "--plain"},
                                                 std::vector<std::string>{"show", "s1.scp", "--colour"}}) {
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool(wrong, io), 2) << wrong.back();
    // A command refused for its arguments must not write part of a screen first.
    EXPECT_EQ(io.out, "");
    EXPECT_NE(io.err.find("--"), std::string::npos) << io.err;
  }
}

TEST(ToolFromAnsi, WarnsOfReplacedCharactersAndReportsFaultsByLine) {
  InFreshFolder folder;
  const std::string text = "naïve ✓ ✗\n";
  // The ï has a glyph on the page, so of the three characters outside ASCII only the tick and the
  // cross are counted. Replaced characters are a warning, and the exit code stays 0.
  WriteBytes("in.txt", Bytes(text.begin(), text.end()));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "in.txt", "-o", "out.scp"}, io), 0);
  EXPECT_EQ(io.err, "slidekit from-ansi: warning: 2 characters have no code page 437 glyph and became \"?\"\n");

  const std::string bad = "fine\n\x1b[2S";
  WriteBytes("bad.txt", Bytes(bad.begin(), bad.end()));
  slidekit::ToolIo fault;
  EXPECT_EQ(slidekit::RunTool({"from-ansi", "bad.txt", "-o", "bad.scp"}, fault), 1);
  // Searching backwards from position 0 can match only at the very start, so the message has to
  // open with the command, the file and the line.
  EXPECT_EQ(fault.err.rfind("slidekit from-ansi: bad.txt, line 2: ", 0), 0u) << fault.err;
  // The first line was fine, yet the fault on the second must leave no output file behind.
  EXPECT_FALSE(std::ifstream("bad.scp").good());
}

}  // namespace
}  // namespace slidaroo
