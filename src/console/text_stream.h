// Output as a stream of lines at the terminal's cursor, before the adapter
// addresses the whole screen, and the bell. What is written is buffered until
// the display's next Flush.
#pragma once

#include <cstdint>

namespace slidaroo {

class TextStream {
 public:
  virtual ~TextStream() = default;

  // The column where the stream starts (1-based), asked for when the first
  // text is written to it.
  virtual int StreamStartColumn() { return 1; }

  // One character in an attribute at the current column.
  virtual void StreamGlyph(std::uint8_t character, std::uint8_t attribute) = 0;
  // A move to column 1 of the next line.
  virtual void StreamLineEnd() = 0;

  // Whether the stream can move its cursor within the current line (a
  // terminal); plain lines cannot, and the bytes that would move it show as
  // their glyphs there.
  virtual bool StreamMovesCursor() const { return true; }
  // Moves the stream's cursor to this column (1-81) of the current line,
  // writing nothing.
  virtual void StreamColumn(int column) { (void)column; }

  // The bell of byte 7, in the stream or on the screen.
  virtual void Bell() = 0;
};

}  // namespace slidaroo
