// What record and grab read: characters outside code page 437 take their near
// glyph, as in from-ansi and compose.
#include <gtest/gtest.h>

#include "capture/vterm_screen.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

TEST(ToolVtermScreen, DrawsTheNearGlyphOfACharacterThePageLacks) {
  slidekit::VtermScreen screen(kImageRows, kImageColumns);
  screen.Feed("▽ ‘a’ — ┏━┓ ╰╯ ▆ ê ã ☃");
  // Each character here takes one column, so the 22 columns read below run from the triangle at 0
  // to the snowman at 21.
  int replaced = 0;
  const slidekit::Image image = screen.Cells(&replaced);
  std::string row;
  for (int column = 0; column < 22; ++column)
    row += static_cast<char>(image[static_cast<std::size_t>(ImageOffset(0, column))]);
  EXPECT_EQ(row, "\x1F 'a' - \xDA\xC4\xBF \xC0\xD9 \xDB \x88 a ?");
  // Only the snowman counts as replaced: a tilded a drawn as a plain one has a near glyph.
  EXPECT_EQ(replaced, 1);
}

TEST(ToolVtermScreen, DrawsALetterWithACombiningMarkAsThePagesAccentedLetter) {
  slidekit::VtermScreen screen(kImageRows, kImageColumns);
  screen.Feed("Cafe\u0301 n\u0303 x\u0301");
  int replaced = 0;
  const slidekit::Image image = screen.Cells(&replaced);
  std::string row;
  for (int column = 0; column < 10; ++column)
    row += static_cast<char>(image[static_cast<std::size_t>(ImageOffset(0, column))]);
  EXPECT_EQ(row, "Caf\x82 \xA4 x  ");
  // The page has no x with an acute, so the mark is dropped and column 7 keeps its x, which still
  // isn't counted as a replacement.
  EXPECT_EQ(replaced, 0);
}

}  // namespace
}  // namespace slidaroo
