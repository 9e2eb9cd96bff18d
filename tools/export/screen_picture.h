// Screens drawn as pictures: 8 x 16 pixels a cell (or 9 x 16, as the VGA's
// text mode shows it) in the exact PC palette, and the contact sheet of a
// whole show.
#pragma once

#include <string>
#include <vector>

#include "kit/console_font.h"
#include "export/png_file.h"
#include "kit/screen_file.h"

namespace slidekit {

using slidaroo::kScreenPixelHeight;  // 400
using slidaroo::kScreenPixelWidth;   // 640

// Draws the screen with its top-left corner at (x, y): each cell's glyph in
// its foreground over its background, blinking cells in their visible phase
// (or hidden, as blanks, with `blinkVisible` false). With `mono`, as a
// monochrome display shows the attributes: light grey or white (bright) text,
// underlined, reversed or blank.
// Each cell is `cellWidth` dots wide: 8, or 9 (slidaroo::CellScanLine).
void DrawScreen(const Image& image, const CodePageFont& font, bool mono, Picture& picture, int x, int y,
                bool blinkVisible = true, int cellWidth = kGlyphWidth);

// How DrawScreen paints a cell: the glyph (a blank where nothing of the text
// shows), its colours, and the underline of a monochrome display, drawn on
// scan line kUnderlineRow.
struct CellPaint {
  std::uint8_t glyph;
  slidaroo::Rgb foreground, background;
  bool underline;
};
// The scan line a monochrome adapter underlines with, near the cell's foot.
inline constexpr int kUnderlineRow = kGlyphHeight - 2;
CellPaint PaintOf(std::uint8_t character, std::uint8_t attribute, bool mono, bool blinkVisible);

// One cell of a screen, drawn as DrawScreen draws it, at (x, y).
void DrawScreenCell(std::uint8_t character, std::uint8_t attribute, const CodePageFont& font, bool mono,
                    bool blinkVisible, Picture& picture, int x, int y, int cellWidth = kGlyphWidth);

// Text in the font, one glyph per byte (code page 437), in one colour over the
// picture as it is.
void DrawLabel(const std::string& text, const CodePageFont& font, slidaroo::Rgb colour, Picture& picture, int x,
               int y);

// Where things lie on a contact sheet of `count` screens: tiles in rows of up
// to kSheetColumns, each a label line over the screen, with a margin around.
struct SheetLayout {
  static constexpr int kSheetColumns = 3;
  static constexpr int kMargin = 16;
  static constexpr int kLabelHeight = kGlyphHeight + 4;  // the label, then a small gap

  int count;
  int screenWidth = kScreenPixelWidth;  // 720 with nine-dot cells
  int Columns() const { return count < kSheetColumns ? count : kSheetColumns; }
  int Rows() const { return (count + kSheetColumns - 1) / kSheetColumns; }
  int Width() const { return kMargin + Columns() * (screenWidth + kMargin); }
  int Height() const { return kMargin + Rows() * (kLabelHeight + kScreenPixelHeight + kMargin); }
  // The top-left corner of tile k's label; its screen lies kLabelHeight below.
  int TileX(int k) const { return kMargin + k % kSheetColumns * (screenWidth + kMargin); }
  int TileY(int k) const { return kMargin + k / kSheetColumns * (kLabelHeight + kScreenPixelHeight + kMargin); }
};

inline constexpr slidaroo::Rgb kSheetBackground{0x30, 0x30, 0x30};
inline constexpr slidaroo::Rgb kLabelColour{0xFF, 0xFF, 0xFF};

struct NamedScreen {
  std::string name;
  Image image;  // the screen as the show has it after this file
};

// One screen alone: the bare 640 x 400 picture (720 x 400 in nine-dot
// cells). Several: the contact sheet.
Picture DrawShow(const std::vector<NamedScreen>& screens, const CodePageFont& font, bool mono,
                 int cellWidth = kGlyphWidth);

// The order a show plays these files in: the banner first, then the numbered
// screens by number; other names after them, as given.
std::vector<std::string> ShowOrder(std::vector<std::string> paths);

}  // namespace slidekit
