// The glyph of code page 437 nearest to a character the page lacks: heavy,
// rounded, dashed and half box lines as the light ones, the other triangles
// and arrows as the page's, typographic quotes, dashes and spaces as their
// ASCII forms, block elements as the nearest block or half, accented letters
// as the letter without its accent. Characters the page has keep their own
// byte (the player's table, console/code_page_437.h, decides those).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace slidekit {

struct NearGlyph {
  char32_t character;  // not in code page 437
  std::uint8_t byte;   // the page's byte that stands for it
};

// Every near glyph, sorted by character.
std::span<const NearGlyph> NearGlyphs();

// The byte that shows this character: its own when code page 437 has it, else
// the near glyph's; nothing when neither is there.
std::optional<std::uint8_t> GlyphFor(char32_t character);

// The page's accented letter for `base` (a code page 437 byte) followed by the
// combining mark `mark` (U+0300-U+036F), as a terminal shows "e" and U+0301
// as one "é"; nothing when the page has no such letter.
std::optional<std::uint8_t> GlyphWithMark(std::uint8_t base, char32_t mark);

// UTF-8 text as code page 437 bytes through GlyphFor(), one byte a character;
// a combining mark after a letter makes the accented letter when the page has
// it (GlyphWithMark).
struct PlacedText {
  std::string bytes;   // a character without a glyph, or a broken byte, is "?"
  int replaced = 0;    // how many are
  // The first of them: its column (0-based, one a character) and the
  // character, or nothing for a byte that is not UTF-8 (`brokenByte`).
  std::optional<std::size_t> firstColumn;
  std::optional<char32_t> firstCharacter;
  std::uint8_t brokenByte = 0;
};
PlacedText PlaceText(std::string_view utf8);

}  // namespace slidekit
