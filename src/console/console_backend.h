// The small interface between the emulated text adapter and what shows it: a
// terminal for real use, or the headless back end of the tests.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "console/console_event.h"
#include "console/video_memory.h"

namespace slidaroo {

// Clock needs for ConsoleBackend::SetClockNeed, in seconds as ClockSeconds()
// gives them: a plain poll whose caller may look at the clock on every tick,
// and a wait that ends by a key alone.
inline constexpr double kEveryTick = -std::numeric_limits<double>::infinity();
inline constexpr double kNoClockNeed = std::numeric_limits<double>::infinity();

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // True for a monochrome display, false for a colour one. Fixed for the run.
  virtual bool Monochrome() const = 0;

  // True when output starts as a stream of lines at the terminal's cursor;
  // false when the adapter addresses the whole screen from the start.
  virtual bool StartsAsStream() const = 0;

  // Where the cursor stands when the program starts (for a screen-mode start).
  virtual Cursor StartCursor() const { return {}; }

  // What the display shows at start, over the default of light grey blanks.
  virtual void PrepareVideo(VideoMemory&) {}

  // The column where the stream starts (1-based), for a stream start.
  virtual int StreamStartColumn() { return 1; }

  // Stream output: one character in an attribute at the current column, and a
  // move to column 1 of the next line. Buffered until Flush.
  virtual void StreamGlyph(std::uint8_t character, std::uint8_t attribute) = 0;
  virtual void StreamLineEnd() = 0;
  // Whether the stream can move its cursor within the current line (a
  // terminal); plain lines cannot, and the bytes that would move it show as
  // their glyphs there.
  virtual bool StreamMovesCursor() const { return true; }
  // Moves the stream's cursor to this column (1-81) of the current line,
  // writing nothing. Buffered until Flush.
  virtual void StreamColumn(int column) { (void)column; }

  // The bell of byte 7.
  virtual void Bell() = 0;

  // The adapter has left the stream and addresses the whole screen from now on.
  virtual void EnterScreenMode() {}

  // Brings the display up to date: pending stream output, and in screen mode
  // the cells marked touched in video memory (the back end clears the marks)
  // and the cursor. Called at exit, and before a keyboard poll that follows
  // new output when the back end does not hold it (FlushBeforePoll).
  virtual void Flush(VideoMemory& video, Cursor cursor, bool screenMode) = 0;

  // Called in place of Flush before a keyboard poll that follows new output.
  // While a key is already waiting, a back end may hold the update (keep the
  // touched marks) so that it is merged with the next one and a slow display
  // gets the screen the keys lead to, not every screen on the way. Whatever
  // it holds it must send before a PollKey that would block, and at Flush.
  virtual void FlushBeforePoll(VideoMemory& video, Cursor cursor, bool screenMode) {
    Flush(video, cursor, screenMode);
  }

  // Said just before each PollKey: the wait that polls looks at the clock
  // next only to see whether ClockSeconds() has become greater than
  // `seconds`. When no key is ready, that PollKey may block until the first
  // clock tick at which it has (at least until the next tick, when it has
  // already), or until a key, a blink edge, a resize or a signal comes
  // first. kEveryTick: the caller may need every tick (a plain poll);
  // kNoClockNeed: it waits for a key alone. A back end that ignores this
  // keeps working: it blocks no longer than the next tick, or not at all.
  virtual void SetClockNeed(double seconds) { (void)seconds; }

  // A key at once, or empty: one character, or byte 0 and the scan code.
  // When no key is ready, the poll may block as the last SetClockNeed allows
  // (with kEveryTick: until the next clock tick at the most).
  virtual std::string PollKey() = 0;

  // Seconds since midnight.
  virtual double ClockSeconds() = 0;

  // Every console operation, in order; only the headless back end keeps them.
  virtual void Record(const ConsoleEvent&) {}
  // True when Record keeps what it is given; the console builds the events
  // only for a back end that does. Fixed for the run.
  virtual bool KeepsRecord() const { return false; }

  // A run that draws the whole screen needs this many rows and columns: empty
  // when the display has them, otherwise the one line that says what is
  // needed and what there is (the run then ends with status 255, untouched).
  virtual std::string CheckFullScreen(int rows, int columns) { (void)rows; (void)columns; return {}; }

  // Ends the run at once (throws ProgramEnd) when something has asked for
  // its end that no poll has acted on yet: a signal that ends the program, a
  // terminal that is gone. Long work calls it between its steps.
  virtual void EndRunIfAsked() {}

  // The run's last words, in code page 437: the end-of-run report, or the
  // line of an unhandled error (`failure`). They are also on the display; a
  // display that does not stay after the run (a window) hands them on as a
  // plain line when it is closed.
  virtual void KeepFinalLine(std::string_view text, bool failure) {
    (void)text;
    (void)failure;
  }

  // Hands the display back at the end of the run, after the last Flush.
  virtual void Finish() {}
};

}  // namespace slidaroo
