// A real terminal emulator (libvterm) that tests feed with the bytes a program
// writes, and then read back glyph by glyph and colour by colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/pc_palette.h"

struct VTerm;
struct VTermScreen;

namespace slidaroo::testing {

struct ScreenCell {
  std::string text;  // UTF-8 of the glyph; " " for an empty cell
  Rgb foreground{};  // after palette lookup; reverse video not applied
  Rgb background{};
  bool defaultForeground = false;
  bool defaultBackground = false;
  int paletteForeground = -1;  // the palette index when the colour came by index
  int paletteBackground = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

class VirtualTerminal {
 public:
  // The palette's first 16 entries are set so that the ANSI colour of each PC
  // colour shows that PC colour (ANSI 1 red = PC 4, ANSI 3 yellow = PC brown,
  // ...), as a terminal set up with the PC palette shows it. Default colours:
  // light grey on black.
  VirtualTerminal(int rows, int columns);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // Bytes as a program wrote them, in pieces of any size: a character whose
  // end has not come yet waits for it.
  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // 0-based row and column.
  ScreenCell Cell(int row, int column) const;
  // The glyphs of a row as UTF-8, trailing blanks kept.
  std::string RowText(int row) const;
  bool Contains(std::string_view utf8) const;
  int CursorRow() const;     // 0-based
  int CursorColumn() const;  // 0-based
  bool CursorVisible() const { return cursorVisible_; }
  // The cursor's shape as the program last set it (DECSCUSR): a block, an
  // underline or a bar, blinking or steady.
  enum class CursorShape { Block, Underline, Bar };
  CursorShape Shape() const { return cursorShape_; }
  bool CursorBlinks() const { return cursorBlink_; }
  int Bells() const { return bells_; }

  // What the terminal answered (cursor-position reports and the like), taken
  // once: a session passes it on to the program.
  std::string TakeReplies();

 private:
  static int OnBell(void* self);
  static int OnTermProp(int prop, const void* value, void* self);
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, columns_;
  int bells_ = 0;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::Block;
  bool cursorBlink_ = true;
  std::string replies_;
  std::string unfinished_;  // the start of a character whose end is still to come
};

}  // namespace slidaroo::testing
