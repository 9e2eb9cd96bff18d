/*
 * Writes a screen image out as terminal text, row by row. With a depth, each cell goes through
 * LookOf and PenChange, which is given the pen of the cell before, while blinking is tracked apart
 * from the pen. Without one, only the glyphs are kept.
 */
#include "kit/screen_text.h"

#include "console/code_page_437.h"

namespace slidekit {

namespace {

using slidaroo::ImageOffset;

constexpr std::uint8_t kBlinkBit = 0x80;

bool ResetsRendition(const std::string& change) {
  return change.rfind("\x1b[0;", 0) == 0 || change == "\x1b[0m";
}

}  // namespace

std::string ScreenAsText(const Image& image, std::optional<slidaroo::ColourDepth> depth) {
  std::string text;
  for (int row = 0; row < slidaroo::kImageRows; ++row) {
    std::string line;
    std::optional<slidaroo::Pen> pen;  // unknown at the start of each line
    bool blinking = false;
    for (int column = 0; column < slidaroo::kImageColumns; ++column) {
      const std::uint8_t character = image[static_cast<std::size_t>(ImageOffset(row, column))];
      const std::uint8_t attribute = image[static_cast<std::size_t>(ImageOffset(row, column)) + 1];
      if (!depth) {
        line += slidaroo::GlyphUtf8(character);
        continue;
      }
      const slidaroo::CellLook look = slidaroo::LookOf(character, attribute, *depth, true);
      const std::string change = slidaroo::PenChange(pen, look.pen, *depth);
      // A reset ends blinking in the terminal too. Without clearing the flag first, a blinking
      // cell after a blinking one would get no new blink sequence and stand still.
      if (ResetsRendition(change)) blinking = false;
      line += change;
      pen = look.pen;
      // The look shows a blinking cell in its visible phase; the terminal
      // blinks it, where it can.
      const bool blink = (attribute & kBlinkBit) != 0;
      if (blink != blinking) line += blink ? "\x1b[5m" : "\x1b[25m";
      blinking = blink;
      line += slidaroo::GlyphUtf8(look.glyph);
    }
    if (depth) {
      line += "\x1b[0m";
    } else {
      // On a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
      // line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace slidekit
