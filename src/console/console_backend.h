// The small interface between the emulated text adapter and what shows it: a
// terminal for real use, or the headless back end of the tests.
#pragma once

#include <cstdint>
#include <string>

#include "console/console_event.h"
#include "console/video_memory.h"

namespace slidaroo {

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

  // The bell of byte 7.
  virtual void Bell() = 0;

  // The adapter has left the stream and addresses the whole screen from now on.
  virtual void EnterScreenMode() {}

  // Brings the display up to date: pending stream output, and in screen mode
  // the cells marked touched in video memory (the back end clears the marks)
  // and the cursor. Called before a keyboard poll that follows new output, and
  // at exit.
  virtual void Flush(VideoMemory& video, Cursor cursor, bool screenMode) = 0;

  // A key at once, or empty: one character, or byte 0 and the scan code.
  // A terminal may block until the next clock tick when no key is ready.
  virtual std::string PollKey() = 0;

  // Seconds since midnight.
  virtual double ClockSeconds() = 0;

  // Every console operation, in order; only the headless back end keeps them.
  virtual void Record(const ConsoleEvent&) {}

  // A run that draws the whole screen needs this many rows and columns: empty
  // when the display has them, otherwise the one line that says what is
  // needed and what there is (the run then ends with status 255, untouched).
  virtual std::string CheckFullScreen(int rows, int columns) { (void)rows; (void)columns; return {}; }

  // Hands the display back at the end of the run, after the last Flush.
  virtual void Finish() {}
};

}  // namespace slidaroo
