// The near glyphs: code page 437's own characters stay exact, the others that
// have a glyph close to them take it, and the rest have none.
#include <gtest/gtest.h>

#include <string>

#include "console/code_page_437.h"
#include "kit/near_glyphs.h"

namespace slidaroo {
namespace {

using slidekit::GlyphFor;
using slidekit::NearGlyphs;
using slidekit::PlaceText;

TEST(ToolNearGlyphs, KeepsEveryCharacterOfThePageExact) {
  for (int b = 0; b < 256; ++b) {
    const char32_t c = kCodePage437[static_cast<std::size_t>(b)];
    EXPECT_EQ(GlyphFor(c), UnicodeToCodePage437(c)) << "byte " << b;
  }
  for (const slidekit::NearGlyph& g : NearGlyphs())
    EXPECT_FALSE(UnicodeToCodePage437(g.character).has_value())
        << "U+" << std::hex << static_cast<std::uint32_t>(g.character) << " is on the page";
}

TEST(ToolNearGlyphs, GivesTheNearestGlyphOrNone) {
  const struct {
    const char* text;
    int byte;  // -1: none
  } cases[] = {
      {"▲", 0x1E}, {"▼", 0x1F}, {"►", 0x10}, {"◄", 0x11},  // the page's own
      {"▶", 0x10}, {"◀", 0x11}, {"▸", 0x10}, {"◂", 0x11}, {"▴", 0x1E}, {"▾", 0x1F},
      {"△", 0x1E}, {"▽", 0x1F}, {"▷", 0x10}, {"◁", 0x11},
      {"⇒", 0x1A}, {"⇐", 0x1B}, {"⇑", 0x18}, {"⇓", 0x19}, {"⟶", 0x1A}, {"➜", 0x1A}, {"⬅", 0x1B},
      {"‘", '\''}, {"’", '\''}, {"‚", '\''}, {"“", '"'}, {"”", '"'}, {"„", '"'}, {"‹", '<'}, {"›", '>'},
      {"‐", '-'}, {"–", '-'}, {"—", '-'}, {"−", '-'}, {"\u2009", ' '},
      {"━", 0xC4}, {"┃", 0xB3}, {"┏", 0xDA}, {"┓", 0xBF}, {"┗", 0xC0}, {"┛", 0xD9},
      {"┣", 0xC3}, {"┫", 0xB4}, {"┳", 0xC2}, {"┻", 0xC1}, {"╋", 0xC5}, {"┝", 0xC3}, {"┿", 0xC5},
      {"╭", 0xDA}, {"╮", 0xBF}, {"╯", 0xD9}, {"╰", 0xC0}, {"┄", 0xC4}, {"┊", 0xB3}, {"╴", 0xC4}, {"╻", 0xB3},
      {"╔", 0xC9}, {"╒", 0xD5}, {"╫", 0xD7},  // the page's own double and mixed lines
      {"▁", '_'}, {"▂", 0xDC}, {"▆", 0xDB}, {"▉", 0xDB}, {"▋", 0xDD}, {"▕", 0xDE}, {"▖", 0xDC}, {"▝", 0xDF},
      {"▚", 0xB1}, {"▟", 0xDB}, {"█", 0xDB}, {"░", 0xB0},
      {"ã", 'a'}, {"Ê", 'E'}, {"Ò", 'O'}, {"ő", 'o'}, {"č", 'c'}, {"Ș", 'S'}, {"ł", 'l'}, {"ø", 'o'}, {"ệ", 'e'},
      {"é", 0x82}, {"Ä", 0x8E}, {"ñ", 0xA4},  // accented letters the page has
      {"☃", -1}, {"漢", -1}, {"😀", -1}, {"€", -1},
  };
  for (const auto& c : cases) {
    const slidekit::PlacedText placed = PlaceText(c.text);
    ASSERT_EQ(placed.bytes.size(), 1u) << c.text;
    if (c.byte < 0) {
      EXPECT_EQ(placed.bytes, "?") << c.text;
      EXPECT_EQ(placed.replaced, 1) << c.text;
    } else {
      EXPECT_EQ(static_cast<unsigned char>(placed.bytes[0]), c.byte) << c.text;
      EXPECT_EQ(placed.replaced, 0) << c.text;
    }
  }
}

TEST(ToolNearGlyphs, PlacedTextNamesTheFirstCharacterWithoutAGlyph) {
  const slidekit::PlacedText placed = PlaceText("a—b☃c😀");
  EXPECT_EQ(placed.bytes, "a-b?c?");
  EXPECT_EQ(placed.replaced, 2);
  EXPECT_EQ(placed.firstColumn, 3u);
  EXPECT_EQ(placed.firstCharacter, U'\u2603');

  const slidekit::PlacedText broken = PlaceText("ab\xC3(");
  EXPECT_EQ(broken.bytes, "ab?(");
  EXPECT_EQ(broken.firstColumn, 2u);
  EXPECT_FALSE(broken.firstCharacter.has_value());
  EXPECT_EQ(broken.brokenByte, 0xC3);
}

TEST(ToolNearGlyphs, ALetterAndACombiningMarkAreThePagesAccentedLetter) {
  const struct {
    std::string_view text;  // decomposed, as some programs and file systems write it
    std::string_view bytes;
    int replaced;
  } cases[] = {
      {"e\u0301", "\x82", 0},        // é
      {"E\u0301", "\x90", 0},        // É
      {"n\u0303a\u0308", "\xA4\x84", 0},  // ñ ä
      {"A\u030A C\u0327", "\x8F \x80", 0},  // Å Ç
      {"y\u0308u\u0302", "\x98\x96", 0},  // ÿ û
      {"x\u0301", "x?", 1},           // no such letter on the page
      {"\u0301", "?", 1},             // a mark with nothing before it
  };
  for (const auto& c : cases) {
    const slidekit::PlacedText placed = PlaceText(c.text);
    EXPECT_EQ(placed.bytes, c.bytes) << c.text;
    EXPECT_EQ(placed.replaced, c.replaced) << c.text;
  }
}

}  // namespace
}  // namespace slidaroo
