// The one video memory of the emulated text adapter: 25 rows of 80 cells, each a
// character byte and an attribute byte, in the layout of the PC text buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/bit_set.h"

namespace slidaroo {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;
inline constexpr int kVideoBytes = kScreenCells * 2;

// A cursor position, 1-based. Column 81 means "waiting after column 80": the
// next character goes to column 1 of the next row.
struct Cursor {
  int row = 1;
  int column = 1;
  bool operator==(const Cursor&) const = default;
};

// The cell where a terminal of `rows` rows shows the cursor, 0-based: the
// cursor's own cell, or for one waiting after column 80 the start of the next
// row while there is one and the last column where there is not.
struct CursorCell {
  int row = 0;
  int column = 0;
};
constexpr CursorCell ShownCursorCell(Cursor cursor, int rows) {
  CursorCell cell{cursor.row - 1, cursor.column - 1};
  if (cell.column >= kScreenColumns) {
    if (cell.row + 1 < rows) {
      ++cell.row;
      cell.column = 0;
    } else {
      cell.column = kScreenColumns - 1;
    }
  }
  return cell;
}

struct VideoMemory {
  std::array<std::uint8_t, kVideoBytes> bytes{};
  // Cells stored into since the display was last brought up to date, even
  // when the new value equals the old one (the terminal may show other text).
  BitSet<kScreenCells> touched;
  // Cells the adapter's own text rules last wrote or cleared in the colours
  // found on the user's screen at start: they stand for the terminal's own
  // default colours, which a back end draws them in. A store clears the mark.
  BitSet<kScreenCells> userColours;

  // Pre: 0 <= row < 25, 0 <= column < 80 (0-based).
  static constexpr std::size_t Offset(int row, int column) {
    return static_cast<std::size_t>(row * kScreenColumns * 2 + column * 2);
  }
  std::uint8_t Character(int row, int column) const { return bytes[Offset(row, column)]; }
  std::uint8_t Attribute(int row, int column) const { return bytes[Offset(row, column) + 1]; }
  void Store(std::size_t offset, std::uint8_t value) {
    bytes[offset] = value;
    touched.set(offset / 2);
    userColours.reset(offset / 2);
  }
  void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    Store(Offset(row, column), character);
    Store(Offset(row, column) + 1, attribute);
  }
};

}  // namespace slidaroo
