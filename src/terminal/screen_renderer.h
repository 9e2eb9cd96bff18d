// Turns the video memory into the bytes that bring a terminal up to date: a
// front buffer of what the terminal shows, and a diff that sends only the cells
// that changed, each row's update starting with an absolute cursor move, the
// rendition only where it changes. No terminal and no file here: the bytes go
// back to the caller, which writes them at once.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/bit_set.h"
#include "console/video_memory.h"
#include "terminal/colour_sequences.h"
#include "terminal/update_bytes.h"

namespace slidaroo {

// What the terminal offers beyond cursor moves and colours, from its terminfo
// entry; both off unless the entry says so.
struct RendererFeatures {
  bool repeat = false;         // REP ("rep"): the glyph just written, n times more
  bool eraseInColour = false;  // ECH ("ech") fills with the current background ("bce")
  // Nothing but absolute cursor moves (CUP), renditions (SGR) and glyphs, for
  // the simplest of players: a gap in a row is crossed by an absolute move,
  // not CHA, and the bottom-right cell is written with autowrap left on (the
  // wrap it holds is cancelled by the next move). Off for a real terminal.
  bool onlyMovesAndRenditions = false;
  bool operator==(const RendererFeatures&) const = default;
};

class ScreenRenderer {
 public:
  // A terminal of this size whose cells show something not yet known.
  explicit ScreenRenderer(ColourDepth depth, int rows = kScreenRows, int columns = kScreenColumns,
                          RendererFeatures features = {});

  // The terminal has this size now; the next update clears it and repaints
  // everything from video memory.
  void Resize(int rows, int columns);
  // What the terminal shows is no longer known (another program drew on it):
  // the next update clears it and repaints everything.
  void Invalidate() { repaint_ = true; }
  // Something else was written to the terminal outside the screen's cells
  // (a line below them): the rendition and the cursor are no longer known,
  // and the next update sets each before it relies on it.
  void ForgetPenAndCursor() {
    SetPen(std::nullopt);
    drawn_.at.reset();
  }

  // The top rows the renderer draws (all of its terminal's, at most 25)
  // scroll up by `count` within a scroll region of their own, so that a line
  // below them stays: the bytes that do it, and the cells known shifted with
  // them; the rows brought in are the PC's blanks where the terminal erases
  // in colour, else not known. Nothing for a count outside 1
  // to the rows less one.
  std::string ScrollUp(int count);

  // The bytes of one update: the cells touched since the last one and the
  // cells whose look changed (blink phase), then the cursor where the
  // adapter's cursor is. Clears the touched marks.
  std::string Update(VideoMemory& video, Cursor cursor, bool blinkVisible);

  // Draws every update that may start with an erase both with and without
  // it and keeps the shorter, however far apart their lower bounds are: the
  // choice the bounds must never change, for tests. Each such update's
  // lengths and bounds are kept.
  void DrawBothAlways() { drawBothAlways_ = true; }
  struct EraseChoice {
    std::size_t plain = 0, erased = 0;  // the drawings' lengths, the erase's own bytes included
    std::size_t erasedLeast = 0;        // the lower bound of the length with the erase
    bool operator==(const EraseChoice&) const = default;
  };
  // The last update's, when it may have started with an erase.
  const std::optional<EraseChoice>& LastEraseChoice() const { return lastChoice_; }

  // True when the video memory at the last update held a cell that blinks
  // visibly, so that a blink edge is worth an update.
  bool HasBlinkingCells() const { return drawn_.blinkRows.any(); }

  // At a normal end: the rendition reset and the cursor where the adapter's
  // cursor is; a cursor waiting after column 80 goes to column 1 of the next
  // row, and a terminal without that row scrolls once.
  std::string EndAtCursor(Cursor cursor) const;
  // At an interruption: the rendition reset and the cursor at column 1 of the
  // row below the lowest row that shows something the program drew.
  std::string EndBelowDrawing() const;

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // Two renderers in the same state: given the same video memory, cursor and
  // phase, they send the same bytes and stay alike.
  bool operator==(const ScreenRenderer&) const = default;

  // All that an update depends on besides its video memory, cursor and
  // phase, and all that it changes: two renderers that hold the same State
  // send the same bytes for the same update and hold the same State after
  // it. An update made once can so be written again, and the renderer put
  // where it left it, without drawing it again (UpdateMemo).
  class State;
  // False while the next update repaints everything or draws both ways for
  // tests: it is then not a function of the State alone.
  bool Keepable() const { return !repaint_ && !drawBothAlways_; }
  State Saved() const;
  bool Holds(const State& state) const;
  // A number that two equal States share (and unequal ones rarely do).
  std::uint64_t StatePrint() const;
  // The State an update left, as if that update were made now with
  // `blinkVisible` from `video`: its stored marks are cleared, as Update
  // clears them.
  void Restore(const State& state, VideoMemory& video, bool blinkVisible);

 private:
  // A cell's look in one word: its glyph and pen packed, and whether it is
  // known and how a blank of it may be drawn. Two words compare in one
  // instruction, and a viewer's view of one (Sight) in a few.
  using LookWord = std::uint32_t;
  // The cells of one row, a bit a column.
  using RowBits = BitSet<kScreenColumns>;

  // What the terminal shows and the state it is left in, as far as the
  // renderer knows: everything that drawing changes. A drawing tried and not
  // kept is undone by putting back a copy of this.
  struct Drawn {
    std::array<LookWord, kScreenCells> front{};  // each cell's look (0: not known)
    std::optional<Pen> pen;                     // the rendition, when known
    LookWord penWord = 0;  // the rendition as a blank's word without its glyph, 0 when not known
    // The cursor (0-based), when known; unknown after a glyph in its last
    // column (the pending wrap differs between terminals).
    std::optional<std::pair<int, int>> at;
    std::bitset<kScreenRows> blinkRows;  // rows whose look depends on the blink phase
    bool operator==(const Drawn&) const = default;
  };

  // The end of the last run of one sight measured in a row: a later cell
  // inside it with that sight ends at the same place (cells drawn since lie
  // before it).
  struct Run {
    int end = -1;
    LookWord sight = 0;
  };

  LookWord WordOf(const CellLook& look) const;
  // The terminal's rendition from now on (nothing: not known), and its word.
  void SetPen(const std::optional<Pen>& pen);

  void MoveTo(UpdateBytes& out, int row, int column);  // 0-based, added to `out`
  // What lies outside the top-left 80x25 of a larger terminal, blanked in the
  // terminal's default colours.
  void ClearOutside(UpdateBytes& out);
  // The rendition change to `pen`, and `pen` the rendition from then on.
  void ChangePen(UpdateBytes& out, const Pen& pen);
  std::string PlaceAt(int row, int column) const;  // 1-based, a row past the end scrolls
  void Put(UpdateBytes& out, int row, int column, LookWord look);
  // The pen whose background most of the cells to draw turn blank in, when
  // erasing the whole terminal in it is worth trying first.
  std::optional<Pen> ErasePen(const VideoMemory& video, bool everything);
  // The update's cells drawn into `out` both without and after erasing the
  // terminal in `blank`'s background, and the shorter kept (without the
  // erase when they are as long); the other drawing is made only where a
  // lower bound of its length does not decide.
  void DrawShorter(UpdateBytes& out, const VideoMemory& video, const Pen& blank, std::size_t room);
  // A lower bound of the bytes DrawRows writes for the rows' changed cells
  // once every cell shows `erasedWord` with its rendition in force (the
  // erase's own bytes left out), made in one pass over the looks: each
  // row's first move, the rendition changes exactly, for each stretch of
  // cells of one sight that a run may cover its glyphs or the least run,
  // and the skips over the cells that stop a run.
  std::size_t ErasedLeastBytes(LookWord erasedWord);
  // The rows' changed cells added to `out`, each row from an absolute move;
  // `scanAll` looks at rows without stores or blinking cells too. Stops after
  // the row that brings `out` to `limit` bytes (what it leaves is then not to
  // be used, but for its length); true when it went through every row.
  bool DrawRows(UpdateBytes& out, const VideoMemory& video, bool everything, bool scanAll,
                std::size_t limit = std::string::npos);
  // How the cells of a row look in this update's blink phase, and whether a
  // blink changes any of them: taken once an update, for the rows it looks at.
  void TakeRowLooks(const VideoMemory& video, int row);
  // The cells of a row whose look on the terminal is not what it should be,
  // or not known where the program stored into them; every cell when
  // `everything`.
  RowBits CellsToDraw(const VideoMemory& video, int row, bool everything) const;
  // The cells of `needed` drawn, from an absolute move to the first.
  void DrawRow(UpdateBytes& out, int row, const RowBits& needed);
  // From the cursor at `from` to `to`, further along the row.
  void Skip(UpdateBytes& out, int row, int from, int to);
  // The look to draw where a blank keeps the rendition in force: one whose
  // only difference is its foreground is drawn in the current rendition.
  LookWord KeepingPen(LookWord look) const;
  // How many cells from `column` on show `look`'s sight once drawn: cells
  // that need it or already show it, up to the end of the row.
  int RunLength(int row, int column, LookWord look, const RowBits& needed, Run& run) const;
  // The cells from `column` on drawn in `look`: one glyph, or a run as a
  // glyph and a repeat or as an erase, whichever is shortest. Returns how
  // many cells it drew and the column the cursor stands at after them.
  std::pair<int, int> DrawFrom(UpdateBytes& out, int row, int column, LookWord look, const RowBits& needed, Run& run);

  ColourDepth depth_;
  // Per blink phase (0 hidden, 1 visible) and attribute: the look's word
  // without its glyph, for a blank glyph and for any other; whether the glyph
  // shows as a blank whatever the character; and whether a blink changes a
  // cell of it (always, or unless its character is a space).
  std::array<std::array<LookWord, 256>, 2> blankWords_{}, glyphWords_{};
  std::array<std::array<bool, 256>, 2> attributeBlanks_{};
  std::array<std::uint8_t, 256> phasedAlways_{}, phasedUnlessSpace_{};  // 0 or 1
  LookWord userColoursWord_ = 0;  // the terminal's default colours, without a glyph
  RendererFeatures features_;
  int rows_, columns_;
  Drawn drawn_;
  std::array<LookWord, kScreenCells> looks_{};
  std::bitset<kScreenRows> looksTaken_;
  std::bitset<kScreenRows> rowPhased_;  // rows of the looks taken that a blink changes
  bool blinkVisible_ = true;
  BitSet<kScreenCells> written_;  // stored into since screen mode began
  bool outsideCleared_ = false;
  bool repaint_ = false;
  bool drawBothAlways_ = false;
  std::optional<EraseChoice> lastChoice_;
};

class ScreenRenderer::State {
 public:
  bool operator==(const State&) const = default;

 private:
  friend class ScreenRenderer;
  Drawn drawn;
  BitSet<kScreenCells> written;
  bool outsideCleared = false;
  int rows = 0, columns = 0;
};

}  // namespace slidaroo
