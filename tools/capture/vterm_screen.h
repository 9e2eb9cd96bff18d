// A real terminal emulator (libvterm) that a program's output is fed into, and
// its cells read back as the cells of a PC screen: each colour (16, 256 or
// 24-bit) to the nearest PC colour, each character to its code page 437 byte.
// What a program erased keeps the background it was erased in, so a screen
// read here holds every cell as the program drew it.
#pragma once

#include <string>
#include <string_view>

#include "kit/screen_file.h"

struct VTerm;
struct VTermScreen;

namespace slidekit {

class VtermScreen {
 public:
  // An emulator of this size, in light grey on black, as a PC screen starts.
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Bytes as the program wrote them, in pieces of any size: a character
  // whose end has not come yet waits for it.
  void Feed(std::string_view bytes);
  // What the emulator answered the program (device attributes, cursor
  // position reports ...), taken once.
  std::string TakeReplies();

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int CursorRow() const;     // 0-based
  int CursorColumn() const;  // 0-based
  bool CursorVisible() const { return cursorVisible_; }

  // The cells of the rectangle of `rows` x `columns` from (top, left), 0-based,
  // as the top-left of a screen; the rest of the screen, and any part of the
  // rectangle outside the emulator, light grey blanks. A character without a
  // code page 437 glyph becomes "?" (the right half of a wide one a blank),
  // and `replaced` counts them.
  Image Cells(int top, int left, int rows, int columns, int* replaced = nullptr) const;
  // The top-left 80 x 25.
  Image Cells(int* replaced = nullptr) const {
    return Cells(0, 0, slidaroo::kImageRows, slidaroo::kImageColumns, replaced);
  }

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, columns_;
  bool cursorVisible_ = true;
  std::string replies_;
  std::string unfinished_;  // the start of a character whose end is still to come
};

}  // namespace slidekit
