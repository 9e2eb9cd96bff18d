/*
 * Prices a screen update as a shortest path, where a state is the cursor's column and the current
 * pen and a step costs the bytes it sends. LeastUpdateBytes reduces both screens to looks and runs
 * a Search on them, then again from an erased screen, and keeps the least. Search::Run hands the
 * table of costs from one changed row to the next, and Row fills it from left to right. Rows and
 * columns are 0-based here, while the escape sequences and Frame's cursor count from 1.
 */
#include "lower_bound.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "console/code_page_437.h"
#include "console/cell_look.h"

namespace slidaroo::bench {

namespace {

// A quarter of the largest int, so that adding a step's cost to an unreachable state cannot
// overflow.
constexpr int kInf = std::numeric_limits<int>::max() / 4;
constexpr int kPens = 16 * 8;  // foreground 0-15 by background 0-7
constexpr int kColumns = kScreenColumns;

// A cell as a viewer sees it: a blank (glyph 0x20) has no foreground.
struct Look {
  int glyph = 0x20;
  int foreground = -1;
  int background = 0;
  int bytes = 1;
  bool Blank() const { return foreground < 0; }
  bool operator==(const Look&) const = default;
};

// A blank returns before its foreground is stored, so two blanks on the same background compare
// equal whatever their attributes say.
Look LookAt(const Frame& frame, int row, int column) {
  const std::size_t at = VideoMemory::Offset(row, column);
  const CellLook look = LookOf(frame.video[at], frame.video[at + 1], ColourDepth::Palette256, true);
  Look out;
  out.background = look.pen.background;
  if (IsBlankGlyph(look.glyph)) return out;
  out.glyph = look.glyph;
  out.foreground = look.pen.foreground;
  out.bytes = static_cast<int>(GlyphUtf8(look.glyph).size());
  return out;
}

int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// Foreground 7 on background 1 is pen 57, and 57 / 8 and 57 % 8 give the two back.
int Pen(int foreground, int background) { return foreground * 8 + background; }
int PenForeground(int pen) { return pen / 8; }
int PenBackground(int pen) { return pen % 8; }

// ESC [ parts m, with "38;5;N" and "48;5;N" for the parts that change.
int ColourChange(int from, int to) {
  if (from == to) return 0;
  // The 3 is ESC, [ and m, and the 5 added for a part is "38;5;" or "48;5;". Changing only the
  // foreground to colour 15 costs 3 + 5 + 2 = 10 bytes. With both parts, the final parts - 1 adds
  // the semicolon between them.
  int parts = 0, length = 3;
  if (PenForeground(from) != PenForeground(to)) {
    ++parts;
    length += 5 + Digits(PcColour256(PenForeground(to)));
  }
  if (PenBackground(from) != PenBackground(to)) {
    ++parts;
    length += 5 + Digits(PcColour256(PenBackground(to)));
  }
  return length + parts - 1;
}

// ESC [ n X/b/C/G: the parameter left out where it is 1.
int WithCount(int n) { return n == 1 ? 3 : 3 + Digits(n); }
int Cha(int column) { return WithCount(column + 1); }
int Cup(int row, int column) {
  if (column == 0) return row == 0 ? 3 : 3 + Digits(row + 1);
  // ESC, [, the semicolon and H make 4, so row 4, column 9 costs 4 + 1 + 2 = 7 bytes, for ESC
  // [5;10H.
  return 4 + Digits(row + 1) + Digits(column + 1);
}
// Forward within a row, from column `from` (80: after the last column).
int Forward(int from, int to) {
  // After the last column there is no positive distance to count forward, so the absolute move is
  // used.
  if (from >= kColumns) return Cha(to);
  return std::min(Cha(to), WithCount(to - from));
}
// From column `from` to column `to` of the same row.
int WithinRow(int from, int to) {
  if (from == to) return 0;
  return to > from ? Forward(from, to) : Cha(to);
}

struct CursorState {
  bool known = false;
  int row = 0;
};

// From column `from` of row `state.row` to (row, column).
int Enter(const CursorState& state, int from, int row, int column) {
  // The absolute move works from anywhere and is the only choice while the cursor's place is
  // unknown. From row 3, column 10 to row 4, column 12 it costs 7, VPA and a step right 8, CR LF
  // and a step 7, and LF with a step 1 + 4 = 5, which wins. For LF, a cursor after the last column
  // counts as standing on it.
  int best = Cup(row, column);
  if (!state.known) return best;
  if (row == state.row) return std::min(best, WithinRow(from, column));
  best = std::min(best, 3 + Digits(row + 1) + WithinRow(from, column));  // VPA
  if (row == state.row + 1) {
    best = std::min(best, 2 + (column == 0 ? 0 : Forward(0, column)));  // CR LF
    best = std::min(best, 1 + WithinRow(std::min(from, kColumns - 1), column));  // LF
  }
  return best;
}

using PenCosts = std::array<int, kPens>;
using RowState = std::array<PenCosts, kColumns + 1>;  // [cursor column][pen]

void Relax(int& slot, int value) { slot = std::min(slot, value); }

// Keeps references to both screens, so the arrays must outlive the object.
class Search {
 public:
  Search(const std::array<Look, kScreenCells>& before, const std::array<Look, kScreenCells>& after)
      : before_(before), after_(after) {}

  // The least cost from `start` (cursor at `startColumn` of `cursor.row`) to
  // every cell drawn and the cursor at (row, column).
  int Run(const PenCosts& start, CursorState cursor, int startColumn, Cursor target) {
    RowState in;
    for (auto& p : in) p.fill(kInf);
    in[static_cast<std::size_t>(startColumn)] = start;
    for (int r = 0; r < kScreenRows; ++r) {
      // Skipped rows leave the cursor on the last row drawn, so Enter prices the jump over them.
      // If no row changes, only the final cursor move is paid for.
      if (!RowChanges(r)) continue;
      in = Row(r, in, cursor);
      cursor = {true, r};
    }
    const auto [row, column] = ShownCursorCell(target, kScreenRows);
    int best = kInf;
    for (int g = 0; g <= kColumns; ++g)
      for (int pen = 0; pen < kPens; ++pen)
        if (in[static_cast<std::size_t>(g)][static_cast<std::size_t>(pen)] < kInf) {
          const bool there = cursor.known && cursor.row == row && g == column;
          Relax(best, in[static_cast<std::size_t>(g)][static_cast<std::size_t>(pen)] +
                          (there ? 0 : Enter(cursor, g, row, column)));
        }
    return best;
  }

 private:
  const Look& New(int r, int c) const { return after_[static_cast<std::size_t>(r * kColumns + c)]; }
  bool Changed(int r, int c) const {
    const auto i = static_cast<std::size_t>(r * kColumns + c);
    return !(before_[i] == after_[i]);
  }
  bool RowChanges(int r) const {
    for (int c = 0; c < kColumns; ++c)
      if (Changed(r, c)) return true;
    return false;
  }

  // Takes the cheapest costs of arriving from the previous row and returns those of having
  // finished row r. In dp the cells left of the cursor are done and the rest are open; a state
  // moves to out once nothing is left to draw. The caller passes only rows with a change.
  RowState Row(int r, const RowState& in, const CursorState& cursor) const {
    std::array<bool, kColumns + 1> restSame{};  // no change from this column on
    restSame[kColumns] = true;
    for (int c = kColumns - 1; c >= 0; --c) restSame[static_cast<std::size_t>(c)] = restSame[static_cast<std::size_t>(c + 1)] && !Changed(r, c);
    std::array<int, kColumns + 1> nextChange{};
    nextChange[kColumns] = kColumns;
    for (int c = kColumns - 1; c >= 0; --c) nextChange[static_cast<std::size_t>(c)] = Changed(r, c) ? c : nextChange[static_cast<std::size_t>(c + 1)];
    // Up to two foregrounds that cells still to draw need, worth setting early.
    std::array<std::array<int, 2>, kColumns + 1> laterForegrounds{};
    std::array<int, 2> seen{-1, -1};
    for (int c = kColumns; c >= 0; --c) {
      // Stored before cell c itself is looked at, so the entry holds foregrounds needed to the
      // right of c, the nearest first.
      laterForegrounds[static_cast<std::size_t>(c)] = seen;
      if (c < kColumns && Changed(r, c) && !New(r, c).Blank() && New(r, c).foreground != seen[0]) {
        seen[1] = seen[0];
        seen[0] = New(r, c).foreground;
      }
    }
    const int firstChange = nextChange[0];

    RowState dp;
    for (auto& p : dp) p.fill(kInf);
    RowState out;
    for (auto& p : out) p.fill(kInf);
    for (int g = 0; g <= kColumns; ++g)
      for (int pen = 0; pen < kPens; ++pen) {
        const int v = in[static_cast<std::size_t>(g)][static_cast<std::size_t>(pen)];
        if (v >= kInf) continue;
        // Entering left of the first change is allowed, since redrawing a few unchanged cells can
        // be cheaper than a longer move. Entering right of it would leave that change undrawn.
        for (int c = 0; c <= firstChange && c < kColumns; ++c)
          Relax(dp[static_cast<std::size_t>(c)][static_cast<std::size_t>(pen)], v + Enter(cursor, g, r, c));
      }

    // Steps within dp lead to a higher column, so the costs at column g are final when the loop
    // reaches it.
    for (int g = 0; g <= kColumns; ++g)
      for (int pen = 0; pen < kPens; ++pen) {
        const int v = dp[static_cast<std::size_t>(g)][static_cast<std::size_t>(pen)];
        if (v >= kInf) continue;
        if (restSame[static_cast<std::size_t>(g)]) Relax(out[static_cast<std::size_t>(g)][static_cast<std::size_t>(pen)], v);
        if (g == kColumns) continue;
        // Skip cells that already show what they should.
        for (int c = g + 1; c < kColumns && !Changed(r, c - 1); ++c)
          Relax(dp[static_cast<std::size_t>(c)][static_cast<std::size_t>(pen)], v + Forward(g, c));

        const Look& look = New(r, g);
        std::array<int, 3> targets{-1, -1, -1};
        if (!look.Blank()) {
          targets[0] = Pen(look.foreground, look.background);
        } else {
          // A blank can keep the present foreground, or take a later one in the same sequence as
          // its background, which costs two bytes less than two separate sequences.
          targets[0] = Pen(PenForeground(pen), look.background);
          for (std::size_t k = 0; k < 2; ++k)
            if (laterForegrounds[static_cast<std::size_t>(g)][k] >= 0)
              targets[k + 1] = Pen(laterForegrounds[static_cast<std::size_t>(g)][k], look.background);
        }
        for (int q : targets) {
          if (q < 0) continue;
          const int base = v + ColourChange(pen, q);
          // The glyph, then as many more of it as follow by REP.
          Relax(dp[static_cast<std::size_t>(g + 1)][static_cast<std::size_t>(q)], base + look.bytes);
          // The run may cover cells that already look right. Ten equal one-byte cells cost 1 + 4 =
          // 5 bytes, the glyph and ESC [9b, instead of 10.
          for (int n = 2; g + n - 1 < kColumns && New(r, g + n - 1) == look; ++n)
            Relax(dp[static_cast<std::size_t>(g + n)][static_cast<std::size_t>(q)], base + look.bytes + WithCount(n - 1));
          if (!look.Blank()) continue;
          // Erases leave the cursor where it is.
          bool blankToEnd = true;
          for (int c = g; c < kColumns && blankToEnd; ++c) blankToEnd = New(r, c) == look;
          if (blankToEnd) Relax(out[static_cast<std::size_t>(g)][static_cast<std::size_t>(q)], base + 3);  // EL
          for (int m = 1; g + m - 1 < kColumns && New(r, g + m - 1) == look; ++m) {
            const int erased = base + WithCount(m);  // ECH
            // Cells between the erased ones and the next change are already right, so the cursor
            // goes straight to that change, or the row is finished if there is none. The move
            // starts from g, as the erase did not advance it.
            const int next = nextChange[static_cast<std::size_t>(g + m)];
            if (next >= kColumns)
              Relax(out[static_cast<std::size_t>(g)][static_cast<std::size_t>(q)], erased);
            else
              Relax(dp[static_cast<std::size_t>(next)][static_cast<std::size_t>(q)], erased + Forward(g, next));
          }
        }
      }
    return out;
  }

  const std::array<Look, kScreenCells>& before_;
  const std::array<Look, kScreenCells>& after_;
};

}  // namespace

std::size_t LeastUpdateBytes(const Frame* before, const Frame& after) {
  std::array<Look, kScreenCells> was{}, now{};
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      now[static_cast<std::size_t>(r * kColumns + c)] = LookAt(after, r, c);
      // A look no cell has, for a terminal whose cells are not known.
      was[static_cast<std::size_t>(r * kColumns + c)] = before ? LookAt(*before, r, c) : Look{-1, -1, -1, 0};
    }
  CursorState cursor;
  int startColumn = 0;
  if (before) {
    // The cursor is capped to the screen before use, so row 26 of 25 becomes index 24.
    cursor = {true, std::min(before->cursor.row, kScreenRows) - 1};
    startColumn = std::min(before->cursor.column - 1, kColumns - 1);
  }
  PenCosts anyPen;
  anyPen.fill(0);
  int best = Search(was, now).Run(anyPen, cursor, startColumn, after.cursor);

  // Or first the whole screen erased (ED 2) in one of the backgrounds.
  std::array<bool, 8> blankBackground{};
  // Only backgrounds that some blank of the new screen has are tried, as the erase then draws at
  // least one cell.
  for (const Look& l : now)
    if (l.Blank()) blankBackground[static_cast<std::size_t>(l.background)] = true;
  for (int b = 0; b < 8; ++b) {
    if (!blankBackground[static_cast<std::size_t>(b)]) continue;
    std::array<Look, kScreenCells> erased{};
    for (auto& l : erased) l.background = b;
    PenCosts pens;
    pens.fill(kInf);
    // ESC [2J is 4 bytes. The pen must have background b at that moment, but the foreground stays
    // free. The erase does not move the cursor, so the search starts from the same place.
    for (int f = 0; f < 16; ++f) pens[static_cast<std::size_t>(Pen(f, b))] = 4;
    best = std::min(best, Search(erased, now).Run(pens, cursor, startColumn, after.cursor));
  }
  return static_cast<std::size_t>(best);
}

}  // namespace slidaroo::bench
