// Characters outside code page 437 in what from-ansi and compose read: each
// takes its near glyph, and compose names the one that has none.
#include <gtest/gtest.h>

#include <string>

#include "import/ansi_import.h"
#include "import/screen_source.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

// Gives both importers UTF-8 text with characters that code page 437 lacks and checks what becomes
// of them. Row picks the character bytes out of an image and leaves the attributes, so results
// compare as code page strings. ImportAnsiText draws "?" where no near glyph exists and counts it,
// while ComposeScreen refuses the whole source.
std::string Row(const slidekit::Image& image, int row, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column)
    text += static_cast<char>(image[static_cast<std::size_t>(ImageOffset(row, column))]);
  return text;
}

TEST(ToolNearGlyphs, FromAnsiDrawsTheNearGlyph) {
  const std::string text = "\x1b[1m▶\x1b[0m “quoted” — ┏━┓ ╭─╮ ┗━┛ ▁▆█ façade ão ☃";
  const slidekit::ImportResult result = slidekit::ImportAnsiText(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, slidekit::TextEncoding::Utf8);
  ASSERT_EQ(result.error, "");
  // The literal is split after \x87 because the letters "ade" are hexadecimal digits and would be
  // read as part of the escape.
  EXPECT_EQ(Row(result.image, 0, 40), "\x10 \"quoted\" - \xDA\xC4\xBF \xDA\xC4\xBF \xC0\xC4\xD9 _\xDB\xDB fa\x87"
                                      "ade ao ?");
  EXPECT_EQ(result.replaced, 1);  // the snowman alone
}

TEST(ToolNearGlyphs, ComposeTakesNearGlyphsAndNamesTheCharacterAndColumnWithout) {
  const slidekit::ComposeResult made = slidekit::ComposeScreen("text\n╭─╮ it’s – ok\nend\n");
  ASSERT_EQ(made.error, "");
  // The copy below checks no bounds, so the size has to be settled first.
  ASSERT_EQ(made.file.size(), 4000u);
  slidekit::Image image{};
  std::copy(made.file.begin(), made.file.end(), image.begin());
  EXPECT_EQ(Row(image, 0, 13), "\xDA\xC4\xBF it's - ok");

  // Columns count characters from 1, not bytes: in "ab—c☃d" the dash takes three bytes but one
  // column, which puts the snowman in column 5.
  const struct {
    std::string source, error;
  } faults[] = {
      {"text\nfirst\nab—c☃d\nend\n",
       "line 3: a character without a code page 437 glyph, nor a near one: U+2603 \"☃\" in column 5"},
      {"text\n漢\nend\n", "line 2: a character without a code page 437 glyph, nor a near one: U+6F22 \"漢\" in column 1"},
      {"text\nok 😀\nend\n",
       "line 2: a character without a code page 437 glyph, nor a near one: U+1F600 \"😀\" in column 4"},
      {"text\n\u202e\nend\n",  // a character that controls the text's direction is never shown as itself
       "line 2: a character without a code page 437 glyph, nor a near one: U+202E \"?\" in column 1"},
      {"text\nab\xC3(\nend\n",
       "line 2: a character without a code page 437 glyph, or broken UTF-8: the byte \\xc3 in column 3 begins no "
       "UTF-8 character"},
  };
  // The whole message is compared, so code point, quoted character and column must all match.
  for (const auto& f : faults) EXPECT_EQ(slidekit::ComposeScreen(f.source).error, f.error) << f.source;
}

}  // namespace
}  // namespace slidaroo
