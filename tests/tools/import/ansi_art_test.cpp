// Text art into screens: cursor moves, saving and restoring the cursor,
// erasing in the current colours, the SAUCE record and its width and iCE
// colours, cropping of larger pictures, and binary text art (.BIN).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "import/ansi_import.h"
#include "import/bin_import.h"
#include "support/playback_test_support.h"
#include "import/sauce_record.h"
#include "cli/command_table.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::ImportAnsiText;
using slidekit::ImportOptions;
using slidekit::TextEncoding;

// A SAUCE record as text-art editors write it, with `comments` comment lines
// before it and the end-of-file byte before those.
std::string Sauce(int width, std::uint8_t flags, std::uint8_t dataType = 1, std::uint8_t fileType = 1,
                  int comments = 0) {
  std::string block(1, '\x1a');
  if (comments > 0) {
    // The block is the five-byte tag and then 64 bytes for each comment line, so two comments add
    // 5 + 128 = 133 bytes.
    block += "COMNT";
    for (int i = 0; i < comments; ++i) block += std::string(64, 'c');
  }
  // The record has no separators. A field is found by its offset alone, so the pieces below must
  // keep their exact widths and order.
  std::string record = "SAUCE00";
  record += std::string(35, ' ') + std::string(20, ' ') + std::string(20, ' ') + "20261223";
  record += std::string(4, '\0');  // file size
  record += static_cast<char>(dataType);
  record += static_cast<char>(fileType);
  // The width goes low byte first, like the line count after it: 160 becomes A0 00, and 300 would
  // become 2C 01.
  record += static_cast<char>(width & 0xFF);
  record += static_cast<char>(width >> 8);
  // The explicit length keeps the zero byte, which would otherwise end the C string and shift the
  // fields behind it.
  record += std::string("\x19\x00", 2);  // 25 lines
  record += std::string(4, '\0');
  // This count has to match the comment lines written above, since it tells a reader how far
  // before the record their block begins.
  record += static_cast<char>(comments);
  record += static_cast<char>(flags);
  record += std::string(22, '\0');
  // The pieces add up as 7 + 83 + 4 + 2 + 4 + 4 + 2 + 22 = 128. ASSERT_EQ cannot stand here,
  // because it returns without a value.
  EXPECT_EQ(record.size(), 128u);
  return block + record;
}

// The text goes in by pointer and length, so the zero bytes inside a SAUCE record do not cut it
// short.
slidekit::ImportResult Import(const std::string& text, ImportOptions options = {}) {
  return ImportAnsiText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, options);
}

// A cell is two bytes, the character and then its attribute. They are returned as int so that they
// compare with the int pairs of the tables and print as numbers when a check fails. Row and column
// are not checked against the 80 x 25 screen.
std::pair<int, int> Cell(const slidekit::Image& image, int row, int column) {
  const auto at = static_cast<std::size_t>(ImageOffset(row, column));
  return {image[at], image[at + 1]};
}

// Rows and columns count from 0 here but from 1 in the escape sequences, so "ESC [3;10H" leads to
// row 2, column 9. The attribute has the foreground in its low four bits, the background in the
// next three and the blink bit at 0x80.
struct ExpectedCell {
  int row, column, character, attribute;
};

// A case checks only the cells it lists, and a cell nothing wrote is a blank in 0x07. In the case
// of the four cursor moves, X at (9, 9) leaves the cursor at column 10, two up puts U at (7, 10),
// three down puts D at (10, 11), four right puts R at (10, 16), and six left from column 17 comes
// back to column 11, where L replaces D.
TEST(ToolAnsiArt, PlacesTextWhereCursorMovesAndErasesPutIt) {
  // Exactly one full row, so that one more character shows whether the text wraps, and a line end
  // after it shows whether a second row is skipped.
  const std::string x80(80, 'x');
  // Erased cells take the current colours. With "1;5;7;33;41" they become 0x46, yellow as 6 on red
  // as 4, without the 8 of bold, the 0x80 of blink or the swap of reverse. The cursor's own cell
  // is erased too: from "ESC [3;40H", ED 0 starts at (2, 39) and ED 1 ends there, leaving (2, 40)
  // as it was.
  const struct {
    std::string name;
    // Some literals are split right after \x1b because a hex escape takes in the hex digits that
    // follow it: "\x1b7" would be read as one number and not as ESC and then 7.
    std::string text;
    // The second option is cropping. It does not change where lines wrap: at a record width of 160
    // the 80 A's fill row 0, the 80 B's fall outside the picture, and C wraps to the start of row
    // 1.
    ImportOptions options;
    std::vector<ExpectedCell> cells;
  } cases[] = {
      {"CUP", "\x1b[3;10HA", {}, {{2, 9, 'A', 0x07}, {0, 0, ' ', 0x07}}},
      {"CUP defaults", "zz\x1b[HH\x1b[;5HP", {}, {{0, 0, 'H', 0x07}, {0, 4, 'P', 0x07}, {0, 1, 'z', 0x07}}},
      {"HVP", "\x1b[5;1fB", {}, {{4, 0, 'B', 0x07}}},
      {"CUU CUD CUF CUB", "\x1b[10;10HX\x1b[2AU\x1b[3BD\x1b[4CR\x1b[6DL", {},
       {{9, 9, 'X', 0x07}, {7, 10, 'U', 0x07}, {10, 11, 'L', 0x07}, {10, 16, 'R', 0x07}}},
      {"moves stop at the top and left", "\x1b[3;3H\x1b[9A\x1b[9DQ", {}, {{0, 0, 'Q', 0x07}}},
      {"CHA and VPA", "abc\x1b[20GZ\x1b[7dY", {}, {{0, 19, 'Z', 0x07}, {6, 20, 'Y', 0x07}}},
      {"CNL and CPL", "\x1b[5;9H\x1b[2EN\x1b[FP", {}, {{6, 0, 'N', 0x07}, {5, 0, 'P', 0x07}}},
      {"CSI s and u keep the place", "\x1b[5;5H\x1b[s\x1b[31m\x1b[10;10HX\x1b[uY", {},
       {{4, 4, 'Y', 0x04}, {9, 9, 'X', 0x04}}},
      {"ESC 7 and 8 keep the colours too", "\x1b[31m\x1b[2;2H\x1b" "7\x1b[32;44m\x1b[20;1HG\x1b" "8R", {},
       {{1, 1, 'R', 0x04}, {19, 0, 'G', 0x12}}},
      {"ED 2 fills the screen with the background and goes home", "\x1b[44m\x1b[5;5H\x1b[2JA", {},
       {{0, 0, 'A', 0x17}, {4, 4, ' ', 0x17}, {24, 79, ' ', 0x17}}},
      {"ED 0 from the cursor on", "\x1b[41m\x1b[3;40H\x1b[J", {},
       {{2, 38, ' ', 0x07}, {2, 39, ' ', 0x47}, {1, 79, ' ', 0x07}, {24, 79, ' ', 0x47}}},
      {"ED 1 up to the cursor", "\x1b[42m\x1b[3;40H\x1b[1J", {},
       {{0, 0, ' ', 0x27}, {2, 39, ' ', 0x27}, {2, 40, ' ', 0x07}, {3, 0, ' ', 0x07}}},
      {"EL 1 up to the cursor", "\x1b[45m\x1b[2;5H\x1b[1K", {}, {{1, 4, ' ', 0x57}, {1, 5, ' ', 0x07}}},
      {"EL 2 the whole line", "\x1b[46m\x1b[2;5H\x1b[2K", {}, {{1, 0, ' ', 0x37}, {1, 79, ' ', 0x37}, {2, 0, ' ', 0x07}}},
      {"a header bar to the edge", "\x1b[1;37;44m Title\x1b[K\x1b[0m\nbody", {},
       {{0, 1, 'T', 0x1F}, {0, 79, ' ', 0x17}, {1, 0, 'b', 0x07}}},
      {"erasing takes the colours, not bold, reverse or blink", "\x1b[1;5;7;33;41m\x1b[2K", {},
       {{0, 0, ' ', 0x46}, {0, 79, ' ', 0x46}}},
      {"wrapping at 80 when asked", "\x1b[?7h" + x80 + "b", {}, {{0, 79, 'x', 0x07}, {1, 0, 'b', 0x07}}},
      {"a 0x1A ends the text", "ab\x1a\x1b[ junk", {}, {{0, 1, 'b', 0x07}, {0, 2, ' ', 0x07}}},
      {"24-bit colours as art editors write them", "\x1b[1;255;85;85t\x1b[0;0;0;170tA", {}, {{0, 0, 'A', 0x1C}}},
      {"underline is left out", "\x1b[4;31mU\x1b[24mv", {}, {{0, 0, 'U', 0x04}, {0, 1, 'v', 0x04}}},
      // A SAUCE record: code page 437 text that wraps at the record's width.
      {"SAUCE 80 wraps", x80 + "y" + Sauce(80, 0), {}, {{0, 79, 'x', 0x07}, {1, 0, 'y', 0x07}}},
      {"SAUCE 80, a line end after a full line adds no line", x80 + "\r\nz" + Sauce(80, 0), {},
       {{1, 0, 'z', 0x07}, {2, 0, ' ', 0x07}}},
      {"SAUCE 0 is 80", x80 + "y" + Sauce(0, 0), {}, {{1, 0, 'y', 0x07}}},
      {"SAUCE 40 wraps at 40", std::string(45, 'x') + Sauce(40, 0), {},
       {{0, 39, 'x', 0x07}, {0, 40, ' ', 0x07}, {1, 4, 'x', 0x07}, {1, 5, ' ', 0x07}}},
      {"SAUCE text is code page 437", "\xC9\xCD\xBB" + Sauce(80, 0), {}, {{0, 0, 0xC9, 0x07}, {0, 2, 0xBB, 0x07}}},
      {"SAUCE comments are taken off", "hi" + Sauce(80, 0, 1, 1, 2), {}, {{0, 1, 'i', 0x07}, {0, 2, ' ', 0x07}}},
      {"SAUCE iCE keeps the blink bit", "\x1b[5;44mA" + Sauce(80, 1), {}, {{0, 0, 'A', 0x97}}},
      {"SAUCE 160 cropped", std::string(80, 'A') + std::string(80, 'B') + "C" + Sauce(160, 0), {TextEncoding::Utf8, true},
       {{0, 79, 'A', 0x07}, {1, 0, 'C', 0x07}, {1, 1, ' ', 0x07}}},
      // Larger pictures, cropped to the top-left 80 x 25.
      {"wide lines cropped", std::string(100, 'w') + "\nok", {TextEncoding::Utf8, true},
       {{0, 79, 'w', 0x07}, {1, 0, 'o', 0x07}, {1, 1, 'k', 0x07}}},
      {"long art cropped", [] {
         std::string t;
         // Thirty lines, five more than fit. The last row kept is row 24, with 'a' + 24 = 'y'; the
         // remainder keeps the last four lines within the letters.
         for (int i = 0; i < 30; ++i) t += std::string(1, static_cast<char>('a' + i % 26)) + "\n";
         return t;
       }(), {TextEncoding::Utf8, true}, {{24, 0, 'y', 0x07}}},
      {"moves past the edge cropped", "\x1b[30;90HX\x1b[1;1HY", {TextEncoding::Utf8, true}, {{0, 0, 'Y', 0x07}}},
  };
  for (const auto& c : cases) {
    const slidekit::ImportResult r = Import(c.text, c.options);
    // A case that fails to import ends the test here, while a wrong cell below is reported and the
    // other cells are still checked.
    ASSERT_EQ(r.error, "") << c.name;
    for (const ExpectedCell& e : c.cells)
      EXPECT_EQ(Cell(r.image, e.row, e.column), std::make_pair(e.character, e.attribute))
          << c.name << " at row " << e.row << ", column " << e.column;
  }
}

TEST(ToolAnsiArt, TellsOfTheRecordItsIceColoursAndUnderlines) {
  // Without a record or any special sequence the three flags stay false, which is the baseline for
  // the checks that follow.
  const slidekit::ImportResult plain = Import("text");
  EXPECT_FALSE(plain.sauce);
  EXPECT_FALSE(plain.iceColours);
  EXPECT_FALSE(plain.underlineDropped);
  // A record with its flag byte at 0 is reported as a record but does not turn iCE colours on.
  // They come from bit 0 of that byte or, without a record, from "ESC [?33h".
  const slidekit::ImportResult sauce = Import("text" + Sauce(80, 0));
  EXPECT_TRUE(sauce.sauce);
  EXPECT_FALSE(sauce.iceColours);
  EXPECT_TRUE(Import("text" + Sauce(80, 1)).iceColours);
  EXPECT_TRUE(Import("\x1b[?33htext").iceColours);
  EXPECT_FALSE(Import("\x1b[?33ltext").iceColours);
  EXPECT_TRUE(Import("\x1b[4mu").underlineDropped);
  EXPECT_FALSE(Import("\x1b[4m \x1b[24mu").underlineDropped);  // an underlined blank shows nothing

  // A record is only one where it is whole: "SAUCE00" in the text is text.
  const slidekit::SauceSplit none = slidekit::SplitSauce(std::vector<std::uint8_t>{'S', 'A', 'U', 'C', 'E', '0', '0'});
  // Seven bytes are far short of the 128 a record takes, so the name alone must not count as one.
  EXPECT_FALSE(none.record);
  const std::string file = "art" + Sauce(132, 1, 1, 1, 1);
  // The file is 3 + 1 + 69 + 128 = 201 bytes: the art, the end-of-file byte, the comment block and
  // the record. The split has to take off the last three parts and leave the 3 bytes of art.
  const slidekit::SauceSplit split =
      slidekit::SplitSauce({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
  // This has to be an ASSERT, since the lines below dereference the record.
  ASSERT_TRUE(split.record);
  EXPECT_EQ(split.record->width, 132);
  EXPECT_EQ(split.record->lines, 25);
  EXPECT_TRUE(split.record->iceColours);
  EXPECT_EQ(std::string(split.content.begin(), split.content.end()), "art");
}

// Two kinds of refusal are told apart: text outside 80 x 25, which cropping cures, and sequences
// that stay refused either way. With a record width of 160 the 81st A does not wrap, so it lands
// beyond column 80. In "ESC [?7;1000h" mode 7 alone would pass, but one unknown mode in the list
// refuses the sequence.
TEST(ToolAnsiArt, RefusesWhatGoesPastTheEdgesUnlessCropped) {
  const struct {
    std::string text;
    std::string says;
    bool pastAnEdge;  // what --crop is for, and the message says so
  } cases[] = {
      {std::string(100, 'w'), "line 1: text beyond column 80", true},
      {"\x1b[26;1HX", "text below row 25", true},
      {"\x1b[1;81HX", "text beyond column 80", true},
      {std::string(81, 'A') + Sauce(160, 0), "text beyond column 80", true},
      {"\x1b[5J", "ESC [5J is not one a screen can take", false},
      {"\x1b[?7;1000h", "is not one a screen can take", false},
      {"\x1b[1;2s", "is not one a screen can take", false},
      {"\x1b[8;25;80t", "is not one a screen can take", false},  // a window operation
      {"\x1b[2;1;2;3t", "is not one a screen can take", false},
  };
  for (const auto& c : cases) {
    const slidekit::ImportResult r = Import(c.text);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << "got \"" << r.error << "\" for " << c.says;
    // The hint at --crop must appear for faults at the edges and be absent from the others, where
    // the option would not help.
    EXPECT_EQ(r.error.find("(--crop keeps the top-left 80 x 25)") != std::string::npos, c.pastAnEdge) << r.error;
    // The same text again with cropping on: an edge fault now imports, and a refused sequence
    // still gives an error.
    EXPECT_EQ(Import(c.text, {TextEncoding::Utf8, true}).error.empty(), c.pastAnEdge) << c.says;
  }
}

TEST(ToolAnsiArt, FromAnsiWarnsOnceOfIceColoursAndOfUnderlines) {
  InFreshFolder folder;
  // Two separate underlined runs and six blinking cells, to show that a warning comes once for the
  // file and not once per run or cell.
  std::string art = "\x1b[5;44mbright\x1b[0m \x1b[4munder\x1b[24m \x1b[4mlined";
  art += Sauce(80, 1);
  WriteBytes("art.ans", Bytes(art.begin(), art.end()));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "art.ans", "-o", "art.scp"}, io), 0) << io.err;
  // The whole output is compared, so the wording, the number of warnings and their order,
  // underlines first, are all fixed here.
  EXPECT_EQ(io.err,
            "slidekit from-ansi: warning: underlined text is kept without its underline (a colour screen has none)\n"
            "slidekit from-ansi: warning: the art uses iCE colours (blinking stands for a bright background); those "
            "cells keep the blink bit, so the player blinks them\n");
  std::ifstream in("art.scp", std::ios::binary);
  const Bytes screen{std::istreambuf_iterator<char>(in), {}};
  // 80 x 25 cells of two bytes. The size is asserted first because the checks below index into the
  // bytes.
  ASSERT_EQ(screen.size(), 4000u);
  // The first cell's attribute: grey 0x07, blue background 0x10 and the blink bit 0x80, which is
  // kept although the record says iCE.
  EXPECT_EQ(screen[1], 0x97);

  // iCE colours without a blinking cell change nothing, so nothing is said.
  const std::string calm = "calm" + Sauce(80, 1);
  WriteBytes("calm.ans", Bytes(calm.begin(), calm.end()));
  slidekit::ToolIo quiet;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "calm.ans", "-o", "calm.scp"}, quiet), 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");

  // A file named *.ans is art without a record too: code page 437, wrapping at 80.
  const std::string bare = "\xC9" + std::string(80, '\xCD') + "\x1b[1;33mX";
  // The 81 glyphs are one corner and 80 bars. The first row takes the corner and 79 bars, the last
  // bar wraps to the start of row 1, and X follows it. The name is in capitals, so the ending has
  // to be recognised in either case.
  WriteBytes("BARE.ANS", Bytes(bare.begin(), bare.end()));
  slidekit::ToolIo bareIo;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "BARE.ANS", "-o", "bare.scp"}, bareIo), 0) << bareIo.err;
  std::ifstream bareIn("bare.scp", std::ios::binary);
  const Bytes bareScreen{std::istreambuf_iterator<char>(bareIn), {}};
  ASSERT_EQ(bareScreen.size(), 4000u);
  EXPECT_EQ(bareScreen[0], 0xC9);
  // Byte 158 is 2 x 79, the last cell of row 0, and byte 160 is the first of row 1. X at 162 has
  // attribute 0x0E, yellow 6 brightened by 8.
  EXPECT_EQ(bareScreen[158], 0xCD);
  EXPECT_EQ(bareScreen[160], 0xCD);
  EXPECT_EQ(bareScreen[162], 'X');
  EXPECT_EQ(bareScreen[163], 0x0E);
  // UTF-8 throughout, it is read as UTF-8.
  const std::string utf8 = "\x1b[34m╔═\x1b[0m";
  WriteBytes("utf8.ans", Bytes(utf8.begin(), utf8.end()));
  slidekit::ToolIo utf8Io;
  ASSERT_EQ(slidekit::RunTool({"from-ansi", "utf8.ans", "-o", "utf8.scp"}, utf8Io), 0) << utf8Io.err;
  std::ifstream utf8In("utf8.scp", std::ios::binary);
  const Bytes utf8Screen{std::istreambuf_iterator<char>(utf8In), {}};
  ASSERT_EQ(utf8Screen.size(), 4000u);
  EXPECT_EQ(utf8Screen[0], 0xC9);
  EXPECT_EQ(utf8Screen[1], 0x01);
  // The second character lands in the second cell, so its three UTF-8 bytes were taken as one
  // glyph and not as three.
  EXPECT_EQ(utf8Screen[2], 0xCD);
  // Not named so, the same bytes are UTF-8 or nothing.
  WriteBytes("bare.txt", Bytes(bare.begin(), bare.end()));
  // 0xC9 opens a two-byte UTF-8 sequence, but the 0xCD after it is no continuation byte, so the
  // text breaks at its first character.
  slidekit::ToolIo text;
  EXPECT_EQ(slidekit::RunTool({"from-ansi", "bare.txt", "-o", "text.scp"}, text), 1);
  EXPECT_NE(text.err.find("broken UTF-8"), std::string::npos) << text.err;

  // A wide capture: refused, or cropped when asked.
  const std::string wide = std::string(90, 'w') + "\n";
  WriteBytes("wide.txt", Bytes(wide.begin(), wide.end()));
  slidekit::ToolIo refused;
  EXPECT_EQ(slidekit::RunTool({"from-ansi", "wide.txt", "-o", "wide.scp"}, refused), 1);
  EXPECT_NE(refused.err.find("text beyond column 80"), std::string::npos) << refused.err;
  slidekit::ToolIo cropped;
  EXPECT_EQ(slidekit::RunTool({"from-ansi", "wide.txt", "--crop", "-o", "wide.scp"}, cropped), 0) << cropped.err;
}

// ---- from-bin ----------------------------------------------------------------

// Binary text of `rows` rows of `width` cells: row r holds the letter of r in
// attribute r + 1, column c's place in the row kept in the character's case.
Bytes BinaryArt(int rows, int width = 80) {
  Bytes bytes;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) {
      // Upper case marks the columns a screen can hold and lower case those past column 79, so a
      // lower-case letter in a result would show that cropping kept the wrong cells.
      bytes.push_back(static_cast<std::uint8_t>((c < 80 ? 'A' : 'a') + r % 26));
      // The letters repeat after 26 rows but the attributes do not: rows 0 and 26 are both 'A', in
      // attributes 1 and 27.
      bytes.push_back(static_cast<std::uint8_t>(r + 1));
    }
  return bytes;
}

Bytes WithSauce(Bytes bytes, const std::string& sauce) {
  // The vector is taken by value, so the caller's copy stays as it was. The record must come last,
  // because it is looked for at the end of a file.
  bytes.insert(bytes.end(), sauce.begin(), sauce.end());
  return bytes;
}

// Row r of the screen is row firstRow + r of the file. From row 20 of 30, screen row 9 is file row
// 29: letter 29 % 26 = 3, 'D', in attribute 30, with blanks below. The short file has 320 - 20 =
// 300 bytes, so its second row ends after 70 cells. In these records the file type is half the
// width: 20 stands for 40 columns and 50 for 100.
TEST(ToolFromBin, TakesTwentyFiveRowsFromTheRowAsked) {
  const struct {
    std::string name;
    Bytes file;
    int firstRow;
    bool crop;
    std::vector<ExpectedCell> cells;
  } cases[] = {
      {"the first 25 rows", BinaryArt(30), 0, false, {{0, 0, 'A', 1}, {24, 79, 'Y', 25}}},
      {"from row 3", BinaryArt(30), 3, false, {{0, 0, 'D', 4}, {24, 0, 'B', 28}}},
      {"past the end, blanks", BinaryArt(30), 20, false, {{9, 79, 'D', 30}, {10, 0, ' ', 0x07}, {24, 79, ' ', 0x07}}},
      {"a short last row", [] { Bytes b = BinaryArt(2); b.resize(b.size() - 20); return b; }(), 0, false,
       {{1, 69, 'B', 2}, {1, 70, ' ', 0x07}}},
      {"a record taken off", WithSauce(BinaryArt(2), Sauce(0, 0, 5, 40)), 0, false,
       {{1, 79, 'B', 2}, {2, 0, ' ', 0x07}}},
      {"a narrower record", WithSauce(BinaryArt(3, 40), Sauce(0, 0, 5, 20)), 0, false,
       {{2, 39, 'C', 3}, {2, 40, ' ', 0x07}}},
      {"a wider record cropped", WithSauce(BinaryArt(3, 100), Sauce(0, 0, 5, 50)), 0, true,
       {{0, 79, 'A', 1}, {1, 0, 'B', 2}}},
  };
  for (const auto& c : cases) {
    // Cropping matters only for the 100-column case, whose rows start 200 bytes apart: 'B' at (1,
    // 0) shows that the 20 extra cells of row 0 were skipped.
    const slidekit::BinImportResult r = slidekit::ImportBinaryText(c.file, c.firstRow, c.crop);
    ASSERT_EQ(r.error, "") << c.name;
    for (const ExpectedCell& e : c.cells)
      EXPECT_EQ(Cell(r.image, e.row, e.column), std::make_pair(e.character, e.attribute))
          << c.name << " at row " << e.row << ", column " << e.column;
  }
}

TEST(ToolFromBin, RefusesWhatCannotBeAScreen) {
  const struct {
    Bytes file;
    // Rows count from 0, so a file of 30 rows ends at row 29 and 30 is the first number refused.
    int firstRow;
    std::string says;
  } cases[] = {
      {Bytes{}, 0, "has no cells"},
      {Bytes{'A', 0x07, 'B'}, 0, "has 3 bytes, an odd number"},
      {Bytes{'A'}, 0, "has 1 byte, an odd number"},
      {BinaryArt(30), 30, "has 30 rows, so there is no row 30"},
      {WithSauce(BinaryArt(3, 100), Sauce(0, 0, 5, 50)), 0, "is 100 columns wide"},
  };
  for (const auto& c : cases) {
    const slidekit::BinImportResult r = slidekit::ImportBinaryText(c.file, c.firstRow, false);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << "got \"" << r.error << "\" for " << c.says;
  }

  InFreshFolder folder;
  WriteBytes("art.bin", BinaryArt(30));
  slidekit::ToolIo io;
  // The row number passes through the command line to the importer: file row 5 comes first on the
  // screen, and its letter is 'A' + 5 = 'F'.
  ASSERT_EQ(slidekit::RunTool({"from-bin", "art.bin", "--row", "5", "-o", "s1.scp"}, io), 0) << io.err;
  std::ifstream in("s1.scp", std::ios::binary);
  const Bytes screen{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(screen[0], 'F');
  slidekit::ToolIo wrongRow;
  // A value that is not a number is a mistake in the command, with exit code 2. A number the file
  // has no row for, as below, gives exit code 1.
  EXPECT_EQ(slidekit::RunTool({"from-bin", "art.bin", "--row", "x", "-o", "s2.scp"}, wrongRow), 2);
  EXPECT_NE(wrongRow.err.find("--row wants a row number"), std::string::npos) << wrongRow.err;
  slidekit::ToolIo pastEnd;
  EXPECT_EQ(slidekit::RunTool({"from-bin", "art.bin", "--row", "40", "-o", "s2.scp"}, pastEnd), 1);
  EXPECT_EQ(pastEnd.err, "slidekit from-bin: art.bin has 30 rows, so there is no row 40\n");

  // A single cell is enough. Its attribute 0x9F has the blink bit set and the record's flag byte
  // is 1, the two things that bring on the warning.
  WriteBytes("ice.bin", WithSauce(Bytes{'A', 0x9F}, Sauce(0, 1, 5, 40)));
  slidekit::ToolIo ice;
  ASSERT_EQ(slidekit::RunTool({"from-bin", "ice.bin", "-o", "ice.scp"}, ice), 0) << ice.err;
  EXPECT_NE(ice.err.find("from-bin: warning: the art uses iCE colours"), std::string::npos) << ice.err;
}

}  // namespace
}  // namespace slidaroo
