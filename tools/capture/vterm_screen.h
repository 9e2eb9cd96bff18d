// A real terminal emulator (libvterm) that a program's output is fed into, in
// pieces of any size, and read back two ways: as the cells of a PC screen
// (each colour, 16, 256 or 24-bit, to the nearest PC colour, each character to
// its code page 437 byte), as `record` and `grab` save them; or cell by cell
// as the emulator holds it (the glyph as UTF-8, the colours in RGB, the
// renditions), with the cursor, its shape and the bells, as the tests and the
// benchmarks check what a program drew. What a program erased keeps the
// background it was erased in, so a screen read here holds every cell as the
// program drew it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/pc_palette.h"
#include "kit/screen_file.h"

struct VTerm;
struct VTermScreen;

namespace slidekit {

// What stands between a program's bytes and the emulator: it passes them on
// as they come, less what libvterm (0.1.4) cannot take. A control sequence's
// parameters past its 16th are dropped, as a terminal drops those it has no
// room for (libvterm writes them past its array); a parameter takes no digit
// that would carry it past 65535 (libvterm's number would overflow); what is
// no UTF-8 character, and a C1 control written in UTF-8, becomes U+FFFD
// (libvterm gives a C1 control the width -1, which moves the cursor off the
// screen); a device control string that is
// not a status request libvterm answers well loses its body, and a control
// between the ESC that may end a string and what follows it is dropped; a
// repeat of the last glyph (REP) is written out here, at most a row's width
// of copies (libvterm's never ends on a glyph of no width); ASCII right after
// a character past ASCII comes after a NUL, which libvterm passes over (else
// libvterm reads it by where the bytes were cut in the set designated or as
// it is); the old alternate screen mode 47, which libvterm passes over, is
// set and reset as 1047, and a list of DEC modes that holds it goes on as a
// sequence for each mode (libvterm sets or resets only the first mode of a
// list). Its state carries over from one
// piece to the next, so the bytes may be cut anywhere: a sequence goes on
// whole once it is complete.
// Whether libvterm reads this character (UTF-8, past ASCII) as a mark on the
// glyph before it.
bool CombinesInLibvterm(std::string_view utf8);

class VtermInputGuard {
 public:
  std::string Clean(std::string_view bytes);
  // The same, appended to `out`.
  void Clean(std::string_view bytes, std::string& out);
  // The bytes at the end of what was cleaned so far that are the last glyph
  // written as text and the marks that libvterm combines with it, 5 at most
  // (0 when it ended otherwise).
  std::size_t TrailingGlyph() const { return trailingGlyph_; }
  // The emulator's row width, which bounds a repeat.
  void SetRowWidth(int columns) { mostRepeats_ = std::max(columns, 1); }

 private:
  enum class State { Text, Escape, Parameters, Intermediates, String };
  State state_ = State::Text;
  int separators_ = 0;
  int value_ = 0;              // the parameter so far
  bool parameters_ = false;    // a digit or a separator came
  bool dropping_ = false;      // past the last parameter kept
  std::string character_;      // a character whose end is still to come
  int missing_ = 0;            // its bytes still to come
  std::uint32_t codePoint_ = 0;
  std::string held_;           // the sequence so far, to go on whole
  bool leader_ = false;        // a private marker came
  bool decModes_ = false;      // the marker is one '?': DEC private modes, set or reset when 'h' or 'l' ends it
  static constexpr std::size_t kNoDigit = std::string::npos;
  std::size_t significantAt_ = kNoDigit;  // where in held_ the parameter's first digit past its zeros is
  struct ModeMark {
    std::size_t at;  // in held_
    bool separator;  // a ';' between two modes, else the first digit of a 47
  };
  std::array<ModeMark, 31> modeMarks_{};  // 16 parameters and the separators between them
  std::size_t modeMarkCount_ = 0;
  std::string lastGlyph_;      // the last glyph written, for a repeat
  static constexpr int kCellCharacters = 6;  // libvterm's most in a cell
  int trailUnits_ = 0;                       // the characters of the trail: a glyph and its marks
  std::size_t trailingGlyph_ = 0;
  void StartTrail(std::size_t bytes);
  void ExtendTrail(std::size_t bytes);
  void EndTrail();
  bool stringEscape_ = false;  // the escape began inside a string
  bool body_ = false;          // in a device control string's body
  std::string bodyBytes_;      // its start
  bool afterWide_ = false;     // the last byte written was a character past ASCII
  int mostRepeats_ = 80;
};

// One cell as the emulator holds it.
struct VtermCell {
  std::string text;  // UTF-8 of the glyph; " " for an empty cell
  slidaroo::Rgb foreground{};  // after palette lookup; reverse video not applied
  slidaroo::Rgb background{};
  bool defaultForeground = false;
  bool defaultBackground = false;
  int paletteForeground = -1;  // the palette index when the colour came by index
  int paletteBackground = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

// The keys beyond characters that the program's terminal encodes for it.
enum class ProgramKey {
  Enter, Tab, Backspace, Escape,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Function,  // F1, F2 ... by number
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadMultiply, KeypadPlus, KeypadComma, KeypadMinus, KeypadPeriod, KeypadDivide, KeypadEnter, KeypadEqual,
};

class VtermScreen {
 public:
  // An emulator of this size, in light grey on black, as a PC screen starts.
  // The palette's first 16 entries are set so that the ANSI colour of each PC
  // colour shows that PC colour (ANSI 1 red = PC 4, ANSI 3 yellow = PC brown,
  // ...), as a terminal set up with the PC palette shows it.
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Bytes as the program wrote them, in pieces of any size: a character
  // whose end has not come yet waits for it.
  void Feed(std::string_view bytes);
  // What the emulator answered the program (device attributes, cursor
  // position reports ...), taken once: whoever runs the program passes it on.
  std::string TakeReplies();
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int CursorRow() const;     // 0-based
  int CursorColumn() const;  // 0-based
  bool CursorVisible() const { return cursorVisible_; }
  // The cursor's shape as the program last set it (DECSCUSR): a block, an
  // underline or a bar, blinking or steady.
  enum class CursorShape { Block, Underline, Bar };
  CursorShape Shape() const { return cursorShape_; }
  bool CursorBlinks() const { return cursorBlink_; }
  int Bells() const { return bells_; }
  // A count that grows with every change of the cells, the cursor or a mode:
  // the same count as before, nothing to draw again.
  std::uint64_t Changes() const;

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

  // One cell, 0-based, as the emulator holds it.
  VtermCell Cell(int row, int column) const;
  // The glyphs of a row as UTF-8, trailing blanks kept.
  std::string RowText(int row) const;
  bool Contains(std::string_view utf8) const;

  // ---- The program's keyboard ----
  // The bytes this terminal sends the program for a key, in the modes the
  // program set: application or normal cursor keys, the keypad's mode,
  // newline mode. `modifiers` are the bits of an xterm modifier parameter
  // (Shift 1, Alt 2, Ctrl 4); `function` numbers a function key.
  std::string KeyBytes(ProgramKey key, unsigned modifiers = 0, int function = 0);
  // What goes before and after pasted text: the bracketed paste marks when
  // the program asked for them, else nothing.
  std::string PasteBytes(bool start);

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, columns_;
  int bells_ = 0;
  std::uint64_t changes_ = 0;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::Block;
  bool cursorBlink_ = true;
  std::string replies_;
  VtermInputGuard guard_;
  mutable std::string glyphHeld_;  // the last glyph fed, until more comes or the screen is read
  std::string written_;            // what goes to libvterm of the piece fed last
  void Flush() const;  // gives libvterm the glyph held
  void FeedPiece(std::string_view bytes);
};

}  // namespace slidekit
