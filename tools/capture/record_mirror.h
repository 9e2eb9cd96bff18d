// What `record` shows of the program's screen on the user's terminal: the
// emulator's cells drawn through the player's own renderer, so that only the
// cells that changed are sent, in the player's colour handling for the
// terminal's depth, and the status line of the recording where the terminal
// has a row for it. A terminal of fewer than 25 rows shows the rows that fit,
// the status line over the last of them; every row is recorded all the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "capture/vterm_screen.h"
#include "console/cell_look.h"
#include "terminal/screen_renderer.h"

namespace slidekit {

// Where the program's screen and the status line go in a terminal of `rows`.
struct MirrorLayout {
  int screenRows = 0;  // the program's rows shown, from the top (at most 25)
  int statusRow = -1;  // 0-based; -1: no row for it (a terminal of exactly 25 rows)
  bool Hides() const { return screenRows < slidaroo::kScreenRows; }
};
MirrorLayout LayoutOfMirror(int rows);

// "Rows 24-25 hidden but saved." for a layout that hides rows, to go before
// the status line; empty for one that does not.
std::string HiddenRowsNote(const MirrorLayout& layout);

class RecordMirror {
 public:
  RecordMirror(slidaroo::ColourDepth depth, slidaroo::RendererFeatures features, int rows, int columns);

  // The terminal has this size now: the next draw clears it and repaints.
  void Resize(int rows, int columns);
  // The bytes that bring the terminal up to date with the screen and the
  // status line: the cells that changed since the last draw, the status line
  // when it changed or was erased, and the cursor where the program's is
  // (hidden when the program hid it or its row is not shown); nothing when
  // none of them changed, without reading the screen.
  std::string Draw(const VtermScreen& screen, const std::string& status);

  const MirrorLayout& Layout() const { return layout_; }

  // Blinking cells blink as the player blinks them: visible for a phase from
  // the mirror's start, then hidden as long. The time of the next change of
  // phase while the terminal shows a cell that blinks, and whether one has
  // come since the last draw (a draw is then due).
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> NextBlinkEdge(Clock::time_point now) const;
  bool BlinkDue(Clock::time_point now) const;
  // Whether a draw is worth making now: always when no more output is
  // waiting, else once a frame has passed since the last draw (the screens
  // between would never be seen); and when the next frame begins. After a
  // draw that brought in most rows anew, the next waits a longer frame
  // (1/15 s) even when the output paused: a flood is drawn 15 times a second.
  bool FrameDue(Clock::time_point now, bool outputWaiting) const;
  Clock::time_point NextFrameAt() const;

 private:
  int rows_, columns_;
  MirrorLayout layout_;
  slidaroo::ScreenRenderer renderer_;
  std::optional<Image> shown_;  // the cells at the last draw; none before the first
  std::optional<std::string> status_;  // the status line as shown; none when not known
  bool cursorShown_ = true;
  Clock::time_point start_ = Clock::now();
  bool blinkVisible_ = true;  // the phase of the last draw
  Clock::time_point lastDraw_{};
  std::uint64_t drawnChanges_ = 0;  // the screen's count of changes at the last draw
  bool resized_ = false;            // since the last draw
  bool flooded_ = false;            // the last draw brought in most rows anew
  bool BlinkVisible(Clock::time_point now) const;
};

}  // namespace slidekit
