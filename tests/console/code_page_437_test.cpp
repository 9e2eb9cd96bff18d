// The character set: which bytes show a blank, and on the UTF-8 side where a
// stream read in pieces may be cut inside a character.
#include <gtest/gtest.h>

#include <string>

#include "console/code_page_437.h"

namespace slidaroo {
namespace {

TEST(CodePage437, FindsTheStartOfACharacterWhoseEndIsStillToCome) {
  const struct {
    std::string name, bytes;
    std::size_t held;
  } cases[] = {
      {"nothing", "", 0},
      {"plain text", "ab", 0},
      {"a whole character", "a\xE2\x98\xBA", 0},
      {"a 2-byte lead alone", "a\xC3", 1},
      {"a 3-byte lead alone", "a\xE2", 1},
      {"a 3-byte character without its last byte", "a\xE2\x98", 2},
      {"a 4-byte character without its last byte", "a\xF0\x9F\x98", 3},
      {"a whole 4-byte character", "\xF0\x9F\x98\x80", 0},
      {"a stray continuation byte", "a\x98", 0},
      {"continuation bytes past any length", "\xE2\x98\xBA\xBA\xBA", 0},
      {"a byte that starts nothing", "a\xFF", 0},
      {"after an escape sequence", "\x1b[2;1H\xE2\x95", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(UnfinishedUtf8Tail(c.bytes), c.held) << c.name;
}

// Three bytes show a blank, and only they: the null, the space and 0xFF.
TEST(CodePage437, TheBlankGlyphsAreTheNullTheSpaceAndFF) {
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(IsBlankGlyph(static_cast<std::uint8_t>(b)), b == 0x00 || b == 0x20 || b == 0xFF) << b;
}

}  // namespace
}  // namespace slidaroo
