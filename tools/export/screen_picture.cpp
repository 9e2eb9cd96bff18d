/*
 * Paints text-mode screens into pictures, from a single cell up to a whole contact sheet. DrawShow
 * places each screen, DrawScreen walks its cells, and DrawScreenCell resolves each through PaintOf
 * to a glyph and colours before DrawGlyph sets the dots. ShowOrder stands apart and sorts file
 * paths by the place their names give them. Apart from DrawLabel's stop at the right edge nothing
 * is clipped, so the picture must already have room for what is drawn.
 */
#include "export/screen_picture.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "console/cell_look.h"
#include "console/screen_pixels.h"

namespace slidekit {

namespace {

using slidaroo::Rgb;

constexpr Rgb kMonoBlack{0x00, 0x00, 0x00};

void DrawGlyph(const CodePageFont& font, std::uint8_t glyph, Rgb fg, Rgb bg, bool underline, Picture& picture, int x,
               int y, int cellWidth) {
  const auto& rows = font.glyphs[glyph];
  // The mask of the leftmost dot: 0x80 in a cell of 8 dots, 0x100 in one of 9. Shifting it right
  // by dx walks the scan line from left to right.
  const int left = 1 << (cellWidth - 1);
  for (int dy = 0; dy < kGlyphHeight; ++dy) {
    // The underline replaces the glyph's own dots on its line, before CellScanLine fits them to
    // the cell's width.
    const int glyphBits = underline && dy == kUnderlineRow ? 0xFF : rows[static_cast<std::size_t>(dy)];
    const int bits = slidaroo::CellScanLine(glyph, glyphBits, cellWidth);
    for (int dx = 0; dx < cellWidth; ++dx) picture.At(x + dx, y + dy) = (bits & (left >> dx)) ? fg : bg;
  }
}

// Position in the show of a file name: 0 the banner, n + 1 screen n, nothing
// for other names.
std::optional<long> ShowPosition(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // Case is ignored, so S3.SCP counts as s3.scp. The unsigned char matters because tolower is
  // undefined for negative values other than EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "banner.scp") return 0;
  // The bounds allow one to five digits between the s and .scp, which also keeps stol from
  // overflowing.
  if (name.size() < 6 || name.size() > 10 || name[0] != 's' || !name.ends_with(".scp")) return std::nullopt;
  const std::string digits = name.substr(1, name.size() - 5);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  // A leading zero is refused, so no two spellings share a number: s07.scp has no position, while
  // s0.scp has position 1.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  return std::stol(digits) + 1;
}

}  // namespace

CellPaint PaintOf(std::uint8_t character, std::uint8_t attribute, bool mono, bool blinkVisible) {
  const slidaroo::ColourDepth depth = mono ? slidaroo::ColourDepth::Monochrome : slidaroo::ColourDepth::TrueColour;
  const slidaroo::CellLook look = slidaroo::LookOf(character, attribute, depth, blinkVisible);
  // The colours as the window draws them too.
  const slidaroo::CellColours colours = slidaroo::ColoursOfLook(look, mono);
  return CellPaint{look.glyph, colours.foreground, colours.background, look.pen.underline};
}

void DrawScreenCell(std::uint8_t character, std::uint8_t attribute, const CodePageFont& font, bool mono,
                    bool blinkVisible, Picture& picture, int x, int y, int cellWidth) {
  const CellPaint paint = PaintOf(character, attribute, mono, blinkVisible);
  DrawGlyph(font, paint.glyph, paint.foreground, paint.background, paint.underline, picture, x, y, cellWidth);
}

void DrawScreen(const Image& image, const CodePageFont& font, bool mono, Picture& picture, int x, int y,
                bool blinkVisible, int cellWidth) {
  for (int row = 0; row < slidaroo::kImageRows; ++row)
    for (int column = 0; column < slidaroo::kImageColumns; ++column) {
      // A cell is two bytes, the character and then its attribute.
      const auto at = static_cast<std::size_t>(slidaroo::ImageOffset(row, column));
      DrawScreenCell(image[at], image[at + 1], font, mono, blinkVisible, picture, x + column * cellWidth,
                     y + row * kGlyphHeight, cellWidth);
    }
}

void DrawLabel(const std::string& text, const CodePageFont& font, Rgb colour, Picture& picture, int x, int y) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = x + static_cast<int>(i) * kGlyphWidth;
    // Cuts a long label at a whole glyph: from x = 16 in a picture 640 wide, 78 glyphs fit.
    if (left + kGlyphWidth > picture.width) break;
    const auto& rows = font.glyphs[static_cast<std::uint8_t>(text[i])];
    for (int dy = 0; dy < kGlyphHeight; ++dy)
      for (int dx = 0; dx < kGlyphWidth; ++dx)
        if (rows[static_cast<std::size_t>(dy)] & (0x80 >> dx)) picture.At(left + dx, y + dy) = colour;
  }
}

Picture DrawShow(const std::vector<NamedScreen>& screens, const CodePageFont& font, bool mono, int cellWidth) {
  // An empty list goes on to the sheet, which is then a bare 16 x 16 square of background.
  if (screens.size() == 1) {
    Picture picture(slidaroo::ScreenPixelWidth(cellWidth), kScreenPixelHeight, kMonoBlack);
    DrawScreen(screens[0].image, font, mono, picture, 0, 0, true, cellWidth);
    return picture;
  }
  // Four screens of 640 dots give three columns and two rows, a sheet of 1984 x 888.
  const SheetLayout layout{static_cast<int>(screens.size()), slidaroo::ScreenPixelWidth(cellWidth)};
  Picture sheet(layout.Width(), layout.Height(), kSheetBackground);
  for (int k = 0; k < layout.count; ++k) {
    const NamedScreen& s = screens[static_cast<std::size_t>(k)];
    DrawLabel(s.name.substr(0, slidaroo::kImageColumns), font, kLabelColour, sheet, layout.TileX(k), layout.TileY(k));
    DrawScreen(s.image, font, mono, sheet, layout.TileX(k), layout.TileY(k) + SheetLayout::kLabelHeight, true,
               cellWidth);
  }
  return sheet;
}

std::vector<std::string> ShowOrder(std::vector<std::string> paths) {
  // Positions compare as numbers, so s2.scp comes before s10.scp. Names without a position count
  // as equal to each other, and the stable sort then keeps their given order, as it does for files
  // with the same position.
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    const std::optional<long> pa = ShowPosition(a), pb = ShowPosition(b);
    if (pa && pb) return *pa < *pb;
    return pa.has_value() && !pb.has_value();
  });
  return paths;
}

}  // namespace slidekit
