// Screen sources: the cells a source gives, in both halves of a window file,
// and the faults it is refused for, by line.
#include <gtest/gtest.h>

#include "playback/screen_files.h"
#include "playback/screen_image.h"
#include "import/screen_source.h"

namespace slidaroo {
namespace {

using slidekit::ComposeScreen;

// Feeds short screen sources to ComposeScreen and checks either the bytes of the file it returns
// or the fault it reports. A source is a list of directives, in which text and colour blocks run
// to an "end" line; without a format line the result is a raw screen of 4000 bytes. Success shows
// as an empty error, a fault as a message with an empty file, so the tests that read cells assert
// the error and the size before they index any byte.
TEST(ToolCompose, LaysTextAndColoursIntoBothHalvesOfAWindowFile) {
  const slidekit::ComposeResult r = ComposeScreen(
      "# a dialog\n"
      "format 2408   # rows 11-20, columns 20-79\n"
      "key B 1F\n"
      "key f 30 01   # an input field, underlined when mono\n"
      "fill B\n"
      "text\n"
      "╔═ Print\n"
      "\n"
      "  Copies: 2\n"
      "end\n"
      "colours\n"
      "B\n"
      "\n"
      "BBBBBBBBBBff\n"
      "end\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.file.size(), 2408u);
  // Both halves have the same layout: two bytes, then 10 rows of 60 cells at two bytes each. The
  // mono half's first character is thus at 1204 + 2.
  const std::size_t half = 1204;
  auto colourCell = [&](int row, int column) {
    // Rows and columns count from the window's corner. Cell (2, 10) is at 2 + (2 * 60 + 10) * 2 =
    // 262, its attribute at 263.
    const std::size_t at = 2 + static_cast<std::size_t>(row * 60 + column) * 2;
    return std::make_pair(int{r.file[at]}, int{r.file[at + 1]});
  };
  auto monoAttribute = [&](int row, int column) { return int{r.file[half + 2 + static_cast<std::size_t>(row * 60 + column) * 2 + 1]}; };
  EXPECT_EQ(colourCell(0, 0), std::make_pair(0xC9, 0x1F));
  EXPECT_EQ(colourCell(0, 1), std::make_pair(0xCD, 0x1F));
  EXPECT_EQ(colourCell(0, 59), std::make_pair(0x20, 0x1F));  // past the line's end: blanks, last key
  EXPECT_EQ(colourCell(1, 5), std::make_pair(0x20, 0x1F));   // no line: fill
  // The third colour line has ten B before its ff, so key f starts at column 10, right where the
  // text has its digit.
  EXPECT_EQ(colourCell(2, 10), std::make_pair(int{'2'}, 0x30));
  EXPECT_EQ(colourCell(2, 59).second, 0x30);                  // the last key goes on
  EXPECT_EQ(colourCell(9, 0).second, 0x1F);
  EXPECT_EQ(monoAttribute(2, 10), 0x01);                      // chosen
  EXPECT_EQ(monoAttribute(0, 0), MapMonoAttribute(0x1F));     // mapped
  EXPECT_EQ(r.file[half + 2], 0xC9);
}

TEST(ToolCompose, ReadsASourceSavedWithAByteOrderMark) {
  const slidekit::ComposeResult r = ComposeScreen("\xEF\xBB\xBFtext\nAB\nend\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.file.size(), 4000u);
  EXPECT_EQ(r.file[0], 'A');
  EXPECT_EQ(r.file[2], 'B');
}

TEST(ToolCompose, PlacesEveryGlyphAndColourPair) {
  const slidekit::ComposeResult r = ComposeScreen("key . 07\nglyphs 1 2\npairs 17 0 blink\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.file.size(), 4000u);
  // Sixteen glyphs go in a row, in every second column: 0x41 is at row 1 + 4, column 2 + 1 * 2.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(r.file[static_cast<std::size_t>(ImageOffset(1 + b / 16, 2 + b % 16 * 2))], b);
  // Swatch of background 3, foreground 0xC, blinking: " BC " at row 20, columns 48-51.
  const std::size_t swatch = static_cast<std::size_t>(ImageOffset(20, 48));
  // Blinking adds 8 to the background, so 3 is shown as B. Characters are two bytes apart, with
  // attributes between them.
  EXPECT_EQ(std::string({static_cast<char>(r.file[swatch]), static_cast<char>(r.file[swatch + 2]),
                         static_cast<char>(r.file[swatch + 4]), static_cast<char>(r.file[swatch + 6])}),
            " BC ");
  EXPECT_EQ(r.file[swatch + 1], 0xBC);
}

TEST(ToolCompose, RefusesFaultySourcesByLine) {
  const std::string wide(61, 'x');
  // Faults that belong to no single line, such as an undefined fill key, carry no line number; a
  // block left open is reported at the line that opens it.
  const struct {
    std::string source;
    std::string error;
  } cases[] = {
      {"format 4001\n", "line 1: \"4001\" is not the length of a screen file format"},
      {"format big\n", "line 1: \"big\" is not the length of a screen file format"},
      {"\nshade 3\n", "line 2: unknown directive \"shade\""},
      {"key AB 1F\n", "line 1: a key is one character"},
      {"key A 1G\n", "line 1: \"1G\" is not an attribute of two hexadecimal digits"},
      {"key A 1F 70\n", "a raw screen has no monochrome half"},
      {"format 2408\ntext\n" + wide + "\nend\n", "line 3: the line is wider than the window's 60 columns"},
      {"format 2408\ntext\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\nend\n", "line 13: more text lines than the window has rows"},
      {"key A 07\ncolours\nAAB\nend\n", "line 3: the colour key \"B\" is not defined"},
      {"fill Q\n", "the colour key \"Q\" is not defined"},
      {"text\nok\n", "line 1: \"text\" has no \"end\" line"},
      {"colours\nend\ncolours\nend\n", "line 3: a second \"colours\" block"},
      {"text\na\tb\nend\n", "line 2: a control character in the text"},
      {"text\nok 漢\nend\n", "line 2: a character without a code page 437 glyph"},
      {"text\n\xC3(\nend\n", "line 2: a character without a code page 437 glyph, or broken UTF-8"},
      {"glyphs 10 0\n", "line 1: \"glyphs\" does not fit in the window there"},
      {"format 2648\npairs 0 0\n", "line 2: \"pairs\" does not fit in the window there"},
      {"pairs 0 0 flash\n", "line 1: \"flash\" is not \"blink\""},
      {"glyphs 0 x\n", "line 1: \"x\" is not a column of the window (0-79)"},
  };
  for (const auto& c : cases) {
    const slidekit::ComposeResult r = ComposeScreen(c.source);
    // Only the start of the message is compared, so a case may leave out the details that follow.
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.source;
    EXPECT_TRUE(r.file.empty()) << c.source;
  }
}

}  // namespace
}  // namespace slidaroo
