/*
 * Converts between code page 437 and UTF-8 in both directions. Glyphs() builds one shared table on
 * first use: GlyphUtf8 reads its half indexed by byte, and UnicodeToCodePage437 searches its half
 * sorted by character. Utf8ToCodePage437 decodes a text and puts its characters through that
 * search, with '?' for what fails. UnfinishedUtf8Tail counts the bytes at the end of a text that
 * still wait for the rest of their character.
 */
#include "console/code_page_437.h"

#include <algorithm>
#include <utility>

namespace slidaroo {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// For a text ending in E2 96 the result is 2, since E2 announces three bytes; once 88 follows,
// back equals length and the result is 0.
std::size_t UnfinishedUtf8Tail(std::string_view bytes) {
  // The last byte that is not a continuation byte, within a character's length.
  for (std::size_t back = 1; back <= std::min<std::size_t>(bytes.size(), 4); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
    return back < length ? back : 0;
  }
  // Empty text, or four continuation bytes in a row, which no later byte could complete.
  return 0;
}

namespace {

struct GlyphTable {
  std::array<std::string, 256> utf8;
  // (character, byte) sorted by character, for the way back.
  std::array<std::pair<char32_t, std::uint8_t>, 256> reverse;
};

const GlyphTable& Glyphs() {
  static const GlyphTable table = [] {
    GlyphTable t;
    for (int b = 0; b < 256; ++b) {
      AppendUtf8(t.utf8[b], kCodePage437[b]);
      t.reverse[b] = {kCodePage437[b], static_cast<std::uint8_t>(b)};
    }
    // 0x00 and 0xFF show as blanks but the blank is 0x20; let 0x20 win.
    t.reverse[0].first = 0xFFFFFFFF;
    t.reverse[0xFF].first = 0xFFFFFFFF;
    // The two 0xFFFFFFFF entries sort to the end, out of the way of real characters.
    std::sort(t.reverse.begin(), t.reverse.end());
    return t;
  }();
  return table;
}

}  // namespace

// The view points into the static table, so it stays valid after the call.
std::string_view GlyphUtf8(std::uint8_t byte) { return Glyphs().utf8[byte]; }

std::optional<std::uint8_t> UnicodeToCodePage437(char32_t c) {
  // Control characters keep their value, so a line feed stays byte 10 instead of being looked up
  // as a glyph.
  if (c < 0x20 || c == 0x7F) return static_cast<std::uint8_t>(c);
  if (c == 0xA0) return 0xFF;  // no-break space, the usual reading of 0xFF
  const auto& rev = Glyphs().reverse;
  // Byte 0 makes this the least pair for c, so the search cannot land behind an entry for c.
  auto it = std::lower_bound(rev.begin(), rev.end(), std::pair<char32_t, std::uint8_t>{c, 0});
  if (it != rev.end() && it->first == c) return it->second;
  return std::nullopt;
}

std::string Utf8ToCodePage437(std::string_view in, int* replaced) {
  std::string out;
  int bad = 0;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = 0;
    // Checked before the continuation bytes are read, so a character cut off at the end never
    // reads past the text.
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= in.size();
    if (valid) {
      c = length == 1 ? lead : lead & (0x7F >> length);
      for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) { valid = false; break; }
        c = (c << 6) | (next & 0x3F);
      }
      // Overlong forms, surrogates and values past Unicode are not valid.
      static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
      // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
      if (valid && (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) valid = false;
    }
    if (!valid) {
      out += '?';
      ++bad;
      // Skips one byte, not the announced length, so a good character after a broken lead
      // survives: E2 41 gives "?A".
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    if (auto b = UnicodeToCodePage437(c)) {
      out += static_cast<char>(*b);
    } else {
      out += '?';
      ++bad;
    }
  }
  if (replaced) *replaced = bad;
  return out;
}

}  // namespace slidaroo
