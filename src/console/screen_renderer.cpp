#include "console/screen_renderer.h"

#include <algorithm>

#include "console/code_page_437.h"

namespace slidaroo {

namespace {

Pen TerminalDefaultPen() {
  Pen pen;
  pen.terminalDefault = true;
  return pen;
}

// A cell that a viewer would not tell from an empty one: a blank glyph on
// black, without effects.
bool ShowsNothing(const CellLook& look) {
  const bool blankGlyph = look.glyph == 0x00 || look.glyph == 0x20 || look.glyph == 0xFF;
  return blankGlyph && !look.pen.reverse && !look.pen.underline && (look.pen.terminalDefault || look.pen.background == 0);
}

std::string Number(int n) { return std::to_string(n); }

}  // namespace

ScreenRenderer::ScreenRenderer(ColourDepth depth, int rows, int columns)
    : depth_(depth), rows_(rows), columns_(columns) {}

void ScreenRenderer::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  repaint_ = true;
}

// CUP - ECMA-48 8.3.21; the shorter forms leave out parameters of 1.
std::string ScreenRenderer::MoveTo(int row, int column) {
  at_ = std::pair{row, column};
  if (column == 0) return row == 0 ? "\x1b[H" : "\x1b[" + Number(row + 1) + "H";
  return "\x1b[" + Number(row + 1) + ";" + Number(column + 1) + "H";
}

// What lies outside the top-left 80x25 of a larger terminal, blanked in the
// terminal's default colours.
std::string ScreenRenderer::ClearOutside() {
  std::string s;
  if (columns_ > kScreenColumns)
    for (int r = 0; r < std::min(rows_, kScreenRows); ++r) s += MoveTo(r, kScreenColumns) + "\x1b[K";  // EL
  if (rows_ > kScreenRows) s += MoveTo(kScreenRows, 0) + "\x1b[J";                                    // ED
  if (s.empty()) return s;
  const Pen plain = TerminalDefaultPen();
  s = PenChange(pen_, plain, depth_) + s;
  pen_ = plain;
  return s;
}

void ScreenRenderer::Put(std::string& out, int row, int column, const CellLook& look) {
  out += PenChange(pen_, look.pen, depth_);
  pen_ = look.pen;
  // Autowrap off around the bottom-right cell, so that no terminal scrolls.
  const bool corner = row == rows_ - 1 && column == columns_ - 1;
  if (corner) out += "\x1b[?7l";
  out += GlyphUtf8(look.glyph);
  if (corner) out += "\x1b[?7h";
  front_[static_cast<std::size_t>(row * kScreenColumns + column)] = look;
  if (column + 1 < columns_)
    at_ = std::pair{row, column + 1};
  else
    at_.reset();
}

std::string ScreenRenderer::Update(VideoMemory& video, Cursor cursor, bool blinkVisible) {
  std::string out;
  const bool everything = repaint_;
  if (repaint_) {
    pen_.reset();
    out += PenChange(pen_, TerminalDefaultPen(), depth_) + "\x1b[H\x1b[2J";  // ED 2: the whole terminal
    pen_ = TerminalDefaultPen();
    at_ = std::pair{0, 0};
    front_.fill(std::nullopt);
    repaint_ = false;
    outsideCleared_ = true;
  }
  const bool wholeScreen = video.touched.all();
  written_ |= video.touched;
  if (!everything && (wholeScreen || (!outsideCleared_ && written_.all()))) {
    out += ClearOutside();
    outsideCleared_ = true;
  }

  const int rows = std::min(rows_, kScreenRows), columns = std::min(columns_, kScreenColumns);
  blinking_ = false;
  for (int r = 0; r < rows; ++r) {
    int last = -1;  // the column drawn last in this row
    for (int c = 0; c < columns; ++c) {
      const auto index = static_cast<std::size_t>(r * kScreenColumns + c);
      const std::uint8_t character = video.Character(r, c), attribute = video.Attribute(r, c);
      const CellLook look = LookOf(character, attribute, depth_, blinkVisible);
      if ((attribute & 0x80) && !blinking_)
        blinking_ = LookOf(character, attribute, depth_, true) != LookOf(character, attribute, depth_, false);
      const auto& shown = front_[index];
      if (!(everything || (shown ? *shown != look : video.touched[index]))) continue;
      if (last < 0) {
        out += MoveTo(r, c);  // every row's update starts with an absolute move
      } else if (c != last + 1) {
        // A short gap of cells already shown in the current rendition costs
        // fewer bytes written again than skipped.
        const std::string skip = "\x1b[" + Number(c + 1) + "G";  // CHA - ECMA-48 8.3.9
        std::string again;
        for (int g = last + 1; g < c && again.size() < skip.size(); ++g) {
          const auto& cell = front_[static_cast<std::size_t>(r * kScreenColumns + g)];
          if (!cell || !pen_ || cell->pen != *pen_) {
            again = skip;
            break;
          }
          again += GlyphUtf8(cell->glyph);
        }
        if (again.size() < skip.size()) {
          out += again;
        } else {
          out += skip;
          at_ = std::pair{r, c};
        }
      }
      Put(out, r, c, look);
      last = c;
    }
  }
  video.touched.reset();

  // The terminal's cursor where the adapter's is; one waiting after column 80
  // stands at the start of the next row while there is one.
  int row = cursor.row - 1, column = cursor.column - 1;
  if (column >= kScreenColumns) {
    if (row + 1 < rows) {
      ++row;
      column = 0;
    } else {
      column = kScreenColumns - 1;
    }
  }
  row = std::clamp(row, 0, rows_ - 1);
  column = std::clamp(column, 0, columns_ - 1);
  if (!at_ || *at_ != std::pair{row, column}) out += MoveTo(row, column);
  return out;
}

std::string ScreenRenderer::PlaceAt(int row, int column) const {
  std::string s = "\x1b[0m";
  if (row <= rows_) {
    const int c = std::min(column, columns_);
    s += "\x1b[" + Number(row) + ";" + Number(c) + "H";
  } else {
    s += "\x1b[" + Number(rows_) + ";1H\r\n";  // the one scroll
  }
  return s;
}

std::string ScreenRenderer::EndAtCursor(Cursor cursor) const {
  if (cursor.column > kScreenColumns) return PlaceAt(cursor.row + 1, 1);
  return PlaceAt(cursor.row, cursor.column);
}

std::string ScreenRenderer::EndBelowDrawing() const {
  int lowest = 0;  // 1-based; 0 when nothing shows
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const auto& cell = front_[static_cast<std::size_t>(r * kScreenColumns + c)];
      if (cell && !ShowsNothing(*cell)) lowest = r + 1;
    }
  return PlaceAt(std::min(lowest, rows_) + 1, 1);
}

}  // namespace slidaroo
