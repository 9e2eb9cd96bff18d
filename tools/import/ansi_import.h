// Terminal text with ANSI colour sequences, as `tmux capture-pane -e -p`
// writes it or as text art (.ANS) is drawn, turned into the cells of a screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/screen_file.h"

namespace slidekit {

enum class TextEncoding { Utf8, CodePage437 };

struct ImportOptions {
  TextEncoding encoding = TextEncoding::Utf8;
  bool crop = false;  // keep the top-left 80 x 25 of a larger picture
  bool art = false;   // text art (.ANS): lines wrap at 80; code page 437 bytes unless UTF-8 throughout
  bool tall = false;  // art of any height (up to kMaxArtRows): every row kept, in `cells`
};

// Tall art has at most this many rows (400 screens).
inline constexpr int kMaxArtRows = 10000;

struct ImportResult {
  Image image{};                  // blanks in light grey on black where the text has none
  int replaced = 0;               // characters without a code page 437 glyph or a near one, now "?"
  bool sauce = false;             // the text ended in a SAUCE record, taken off
  bool iceColours = false;        // the record (or ESC [ ? 33 h) says blinking means a bright background
  bool underlineDropped = false;  // underlined text, shown without its underline
  std::string error;              // "line 3: ..." when the text cannot be a screen
  // With `tall`: the art's height, down to its last row drawn (or erased)
  // on, or as its SAUCE record gives it when that is more; and its cells,
  // 160 bytes a row. `image` is then its first 25 rows.
  int rows = 0;
  std::vector<std::uint8_t> cells;
};

// Up to 25 lines of up to 80 columns; blank columns or rows past that are
// dropped, and other text past them is refused unless `crop` is set.
// Understood:
//  - SGR colours and renditions: 16 colours, 256 colours and 24-bit colours,
//    each taken to the nearest PC colour, but for the 256-colour indices
//    0-15, which are the sixteen as 30-37 and 90-97 (40-47 and 100-107) give
//    them; bold brightens; reverse; blink;
//    underline, which a colour screen cannot show, is noted and left out;
//  - cursor moves: CUP and HVP (ESC [ row ; column H or f), CUU, CUD, CUF,
//    CUB (A B C D), CNL, CPL (E F), CHA and HPA (G `), VPA (d), and saving and
//    restoring the cursor (ESC 7 and ESC 8, which keep the rendition too, and
//    ESC [ s and ESC [ u);
//  - erasing in the current rendition: in display (ESC [ 0-2 J; 2 also takes
//    the cursor home, as PC text art expects; 3 has nothing to erase) and in
//    line (ESC [ 0-2 K);
//  - ESC [ ? 7 h and l turn wrapping at the line's end on and off; ESC [ ? 25
//    h and l (the cursor shown or hidden) change nothing; ESC [ ? 33 h says
//    that blinking means a bright background (iCE colours); ESC [ 0 or 1 ; R ;
//    G ; B t sets the background or foreground to a 24-bit colour, as
//    text-art editors write them;
//  - a byte-order mark at the start of UTF-8 text is passed over;
//  - tabs, carriage returns and line feeds; OSC strings are passed over; a
//    0x1A byte ends the text, as it ends a DOS text file.
// Tall art (`tall`) takes up to kMaxArtRows rows; erasing in display then
// covers the 25 rows down to the lowest drawn on, as a terminal's screen.
// A SAUCE record at the end (with its comments and the 0x1A before it) is
// taken off; the text is then code page 437 bytes, as text art is, and lines
// wrap at the record's width (80 when it gives none). A character drawn two
// columns wide stands for two cells ("?" and a blank); a combining mark after
// a letter makes the page's accented letter when it has one; other marks and
// other zero-width characters add nothing. Any other control byte or sequence
// is an error, and so is broken UTF-8.
ImportResult ImportAnsiText(std::span<const std::uint8_t> text, const ImportOptions& options);
ImportResult ImportAnsiText(std::span<const std::uint8_t> text, TextEncoding encoding);

// The 25 rows of tall art from `firstRow` (0-based) on; rows past its end are
// blanks in light grey on black, as the cells it never draws on.
Image ArtScreen(const ImportResult& art, int firstRow);

}  // namespace slidekit
