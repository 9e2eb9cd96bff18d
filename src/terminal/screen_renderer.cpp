#include "terminal/screen_renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "console/code_page_437.h"
#include "terminal/colour_sequences.h"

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

// A number's decimal digits added to the end of `out`.
void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// CSI, a number and the final byte, as ECH, REP and CHA are written.
void AppendSequence(std::string& out, int n, char final) {
  out += "\x1b[";
  AppendNumber(out, n);
  out += final;
}

// A blank that an erase in this look's background draws exactly.
bool Erasable(const CellLook& look) {
  const bool blankGlyph = look.glyph == 0x00 || look.glyph == 0x20 || look.glyph == 0xFF;
  return blankGlyph && !look.pen.reverse && !look.pen.underline && !look.pen.terminalDefault;
}

// How many decimal digits a count of cells or a row or column number has.
int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : static_cast<int>(std::to_string(n).size()); }

// The UTF-8 of every glyph, looked up once: the renderer asks for one a cell.
const std::array<std::string_view, 256> kGlyphUtf8 = [] {
  std::array<std::string_view, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = GlyphUtf8(static_cast<std::uint8_t>(b));
  return table;
}();

std::string_view Utf8Of(std::uint8_t glyph) { return kGlyphUtf8[glyph]; }

// Two looks a viewer cannot tell apart: the same, or blanks on the same
// background (a blank shows no foreground).
// On a monochrome display even a blank's brightness is kept exact.
// The bytes of a look taken together, so that two looks compare at once.
static_assert(sizeof(CellLook) <= sizeof(std::uint64_t) && std::is_trivially_copyable_v<CellLook>);
// Its seven bytes come in two overlapping four-byte loads.
static_assert(sizeof(CellLook) == 7);
inline std::uint64_t Packed(const CellLook& look) {
  std::uint32_t low = 0, high = 0;
  std::memcpy(&low, &look, 4);
  std::memcpy(&high, reinterpret_cast<const char*>(&look) + 3, 4);
  return low | static_cast<std::uint64_t>(high) << 24;
}

inline bool SameSight(const CellLook& a, const CellLook& b, ColourDepth depth) {
  if (Packed(a) == Packed(b)) return true;
  if (depth == ColourDepth::Monochrome) return false;
  return a.pen.background == b.pen.background && Erasable(a) && Erasable(b);
}

}  // namespace

ScreenRenderer::ScreenRenderer(ColourDepth depth, int rows, int columns, RendererFeatures features)
    : depth_(depth), features_(features), rows_(rows), columns_(columns) {
  // A look's glyph is the cell's character or a blank, by its attribute
  // alone: one look per attribute and phase tells both.
  for (int phase = 0; phase < 2; ++phase)
    for (int a = 0; a < 256; ++a) {
      const CellLook look = LookOf('A', static_cast<std::uint8_t>(a), depth_, phase == 1);
      attributePens_[static_cast<std::size_t>(phase)][static_cast<std::size_t>(a)] = look.pen;
      attributeBlanks_[static_cast<std::size_t>(phase)][static_cast<std::size_t>(a)] = look.glyph != 'A';
    }
}

void ScreenRenderer::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  repaint_ = true;
}

// CUP - ECMA-48 8.3.21; the shorter forms leave out parameters of 1.
void ScreenRenderer::MoveTo(std::string& out, int row, int column) {
  at_ = std::pair{row, column};
  out += "\x1b[";
  if (row != 0 || column != 0) AppendNumber(out, row + 1);
  if (column != 0) {
    out += ';';
    AppendNumber(out, column + 1);
  }
  out += 'H';
}

// What lies outside the top-left 80x25 of a larger terminal, blanked in the
// terminal's default colours.
std::string ScreenRenderer::ClearOutside() {
  std::string s;
  if (columns_ > kScreenColumns)
    for (int r = 0; r < std::min(rows_, kScreenRows); ++r) {
      MoveTo(s, r, kScreenColumns);
      s += "\x1b[K";  // EL
    }
  if (rows_ > kScreenRows) {
    MoveTo(s, kScreenRows, 0);
    s += "\x1b[J";  // ED
  }
  if (s.empty()) return s;
  const Pen plain = TerminalDefaultPen();
  s = PenChange(pen_, plain, depth_) + s;
  pen_ = plain;
  return s;
}

void ScreenRenderer::Put(std::string& out, int row, int column, const CellLook& look) {
  if (!pen_ || *pen_ != look.pen) {
    AppendPenChange(out, pen_, look.pen, depth_);
    pen_ = look.pen;
  }
  // Autowrap off around the bottom-right cell, so that no terminal scrolls.
  const bool corner = row == rows_ - 1 && column == columns_ - 1;
  if (corner) out += "\x1b[?7l";
  out += Utf8Of(look.glyph);
  if (corner) out += "\x1b[?7h";
  front_[static_cast<std::size_t>(row * kScreenColumns + column)] = look;
  if (column + 1 < columns_)
    at_ = std::pair{row, column + 1};
  else
    at_.reset();
}

void ScreenRenderer::TakeRowLooks(const VideoMemory& video, int row) {
  if (looksTaken_[static_cast<std::size_t>(row)]) return;
  looksTaken_.set(static_cast<std::size_t>(row));
  const auto& pens = attributePens_[blinkVisible_ ? 1 : 0];
  const auto& blanks = attributeBlanks_[blinkVisible_ ? 1 : 0];
  for (int c = 0; c < kScreenColumns; ++c) {
    const auto index = static_cast<std::size_t>(row * kScreenColumns + c);
    const std::uint8_t character = video.Character(row, c), attribute = video.Attribute(row, c);
    // The look of the cell (LookOf, from the tables); one in the user's own
    // colours is drawn in the terminal's default colours (SGR 0), so a light
    // terminal keeps its light background where the program cleared in the
    // colours it found.
    CellLook& look = looks_[index];
    look.glyph = blanks[attribute] ? std::uint8_t{0x20} : character;
    look.pen = video.userColours[index] ? TerminalDefaultPen() : pens[attribute];
    // A blink changes the cell where the two phases' looks differ.
    phased_[index] = (attribute & 0x80) && (attributePens_[0][attribute] != attributePens_[1][attribute] ||
                                            (attributeBlanks_[0][attribute] != attributeBlanks_[1][attribute] &&
                                             character != 0x20));
  }
}

std::string ScreenRenderer::Update(VideoMemory& video, Cursor cursor, bool blinkVisible) {
  std::string out;
  blinkVisible_ = blinkVisible;
  looksTaken_.reset();
  const bool everything = repaint_;
  if (repaint_) {
    pen_.reset();
    AppendPenChange(out, pen_, TerminalDefaultPen(), depth_);
    out += "\x1b[H\x1b[2J";  // ED 2: the whole terminal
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

  // Most of the screen turning into blanks of one background: erasing the
  // whole terminal in that background first (ED 2 - ECMA-48 8.3.39) is tried
  // beside drawing without it, and the shorter kept.
  if (const auto blank = ErasePen(video, everything)) {
    const auto front = front_;
    const auto pen = pen_;
    const auto at = at_;
    const auto blinkRows = blinkRows_;
    std::string drawn = DrawRows(video, everything, everything);
    auto drawnFront = front_;
    const auto drawnPen = pen_;
    const auto drawnAt = at_;
    const auto drawnBlinkRows = blinkRows_;
    front_ = front;
    pen_ = pen;
    at_ = at;
    blinkRows_ = blinkRows;
    std::string erased;
    AppendPenChange(erased, pen_, *blank, depth_);
    erased += "\x1b[2J";
    pen_ = *blank;
    front_.fill(CellLook{0x20, *blank});
    if (rows_ > kScreenRows || columns_ > kScreenColumns) erased += ClearOutside();
    // Once it is as long as the drawing without the erase, it cannot be the
    // shorter: its drawing stops there.
    if (erased.size() < drawn.size()) erased += DrawRows(video, everything, true, drawn.size() - erased.size());
    if (erased.size() < drawn.size()) {
      out += erased;
    } else {
      front_ = std::move(drawnFront);
      pen_ = drawnPen;
      at_ = drawnAt;
      blinkRows_ = drawnBlinkRows;
      blinking_ = blinkRows_.any();
      out += drawn;
    }
  } else {
    out += DrawRows(video, everything, everything);
  }
  video.touched.reset();

  // The terminal's cursor where the adapter's is; one waiting after column 80
  // stands at the start of the next row while there is one.
  const int rows = std::min(rows_, kScreenRows);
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
  if (!at_ || *at_ != std::pair{row, column}) MoveTo(out, row, column);
  return out;
}

std::optional<Pen> ScreenRenderer::ErasePen(const VideoMemory& video, bool everything) {
  if (!features_.eraseInColour || everything || !written_.all() || video.touched.count() < kScreenCells / 4)
    return std::nullopt;
  for (int r = 0; r < kScreenRows; ++r) TakeRowLooks(video, r);
  {
    std::array<int, 8> blanks{};
    std::array<std::optional<Pen>, 8> pens;
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) {
        const CellLook& look = looks_[static_cast<std::size_t>(r * kScreenColumns + c)];
        const auto& shown = front_[static_cast<std::size_t>(r * kScreenColumns + c)];
        if (!Erasable(look) || (shown && SameSight(*shown, look, depth_))) continue;
        ++blanks[look.pen.background & 7];
        pens[look.pen.background & 7] = look.pen;
      }
    const auto most = static_cast<std::size_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    if (blanks[most] >= kScreenCells / 4) return pens[most];
  }
  return std::nullopt;
}


std::string ScreenRenderer::DrawRows(const VideoMemory& video, bool everything, bool scanAll, std::size_t budget) {
  std::string out;
  const int rows = std::min(rows_, kScreenRows), columns = std::min(columns_, kScreenColumns);
  for (int r = 0; r < rows && out.size() < budget; ++r) {
    // A row without stores and without blinking cells shows what it showed:
    // a blink edge costs only the rows that blink.
    if (!scanAll && !blinkRows_[static_cast<std::size_t>(r)]) {
      // The first stored cell from the row's start on, found a word at a
      // time: at a blink edge nothing is stored and every row is passed over.
      const auto start = static_cast<std::size_t>(r * kScreenColumns);
      const std::size_t stored = start == 0 ? video.touched._Find_first() : video.touched._Find_next(start - 1);
      if (stored >= start + static_cast<std::size_t>(columns)) continue;
    }
    TakeRowLooks(video, r);
    bool rowBlinks = false;
    std::array<CellLook, kScreenColumns> looks;
    std::array<bool, kScreenColumns> needed{};
    for (int c = 0; c < columns; ++c) {
      const auto index = static_cast<std::size_t>(r * kScreenColumns + c);
      looks[static_cast<std::size_t>(c)] = looks_[index];
      rowBlinks = rowBlinks || phased_[index];
      const auto& shown = front_[index];
      needed[static_cast<std::size_t>(c)] =
          everything || (shown ? !SameSight(*shown, looks[static_cast<std::size_t>(c)], depth_) : video.touched[index]);
    }
    blinkRows_[static_cast<std::size_t>(r)] = rowBlinks;
    int next = -1;  // the column the terminal's cursor stands at in this row
    for (int c = 0; c < columns; ++c) {
      if (!needed[static_cast<std::size_t>(c)]) continue;
      CellLook& look = looks[static_cast<std::size_t>(c)];
      // A blank keeps the rendition in force where only its foreground differs.
      if (pen_ && SameSight(look, CellLook{look.glyph, *pen_}, depth_)) look.pen = *pen_;
      if (next < 0) {
        MoveTo(out, r, c);  // every row's update starts with an absolute move
      } else if (c != next) {
        // A short gap of cells already shown in the current rendition costs
        // fewer bytes written again than skipped.
        const std::size_t skip = 3 + static_cast<std::size_t>(Digits(c + 1));  // CHA - ECMA-48 8.3.9
        std::size_t again = 0;
        for (int g = next; g < c && again < skip; ++g) {
          const auto& cell = front_[static_cast<std::size_t>(r * kScreenColumns + g)];
          if (!cell || !pen_ || cell->pen != *pen_) {
            again = skip;
            break;
          }
          again += Utf8Of(cell->glyph).size();
        }
        if (again < skip) {
          for (int g = next; g < c; ++g) out += Utf8Of(front_[static_cast<std::size_t>(r * kScreenColumns + g)]->glyph);
        } else {
          AppendSequence(out, c + 1, 'G');
          at_ = std::pair{r, c};
        }
      }
      // A run of one look: the glyph and a repeat, or an erase, where the
      // terminal has them and they are shorter.
      const int n = RunLength(r, c, looks.data(), needed.data());
      const int glyphBytes = static_cast<int>(Utf8Of(look.glyph).size());
      const int plain = n * glyphBytes;
      const int repeat = features_.repeat && n > 1 ? glyphBytes + 3 + Digits(n - 1) : plain;
      int erase = plain + 1;
      if (features_.eraseInColour && Erasable(look)) {
        bool moreAfter = false;
        for (int k = c + n; k < columns && !moreAfter; ++k) moreAfter = needed[static_cast<std::size_t>(k)];
        erase = 3 + Digits(n) + (moreAfter ? 3 + Digits(c + n + 1) : 0);
      }
      if (erase < std::min(plain, repeat)) {
        AppendPenChange(out, pen_, look.pen, depth_);
        pen_ = look.pen;
        AppendSequence(out, n, 'X');  // ECH - ECMA-48 8.3.38; the cursor stays
        for (int k = c; k < c + n; ++k) front_[static_cast<std::size_t>(r * kScreenColumns + k)] = look;
        at_ = std::pair{r, c};
        next = c;
      } else if (repeat < plain) {
        Put(out, r, c, look);
        AppendSequence(out, n - 1, 'b');  // REP - ECMA-48 8.3.103
        for (int k = c + 1; k < c + n; ++k) front_[static_cast<std::size_t>(r * kScreenColumns + k)] = look;
        if (c + n < columns_)
          at_ = std::pair{r, c + n};
        else
          at_.reset();
        next = c + n;
      } else {
        Put(out, r, c, look);
        next = c + 1;
        continue;
      }
      c += n - 1;
    }
  }
  blinking_ = blinkRows_.any();
  return out;
}

int ScreenRenderer::RunLength(int row, int column, const CellLook* looks, const bool* needed) const {
  if (!features_.repeat && !features_.eraseInColour) return 1;
  const int columns = std::min(columns_, kScreenColumns);
  int n = 1;
  for (int k = column + 1; k < columns; ++k, ++n) {
    const auto& shown = front_[static_cast<std::size_t>(row * kScreenColumns + k)];
    const bool same = SameSight(looks[k], looks[column], depth_);
    // Cells already showing this look may be drawn again; the bottom-right
    // cell is left to Put, which keeps the terminal from scrolling.
    const bool corner = row == rows_ - 1 && k == columns_ - 1;
    if (!same || corner || !(needed[k] || (shown && SameSight(*shown, looks[column], depth_)))) break;
  }
  // Terminals built on libvterm take a repeat that stops just before the last
  // column as reaching it, and wrap the next glyph: such a run ends one sooner.
  if (features_.repeat && n > 1 && column + n == columns_ - 1) --n;
  return n;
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
