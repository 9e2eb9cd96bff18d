// What shows the adapter: a terminal, a window, or the headless back end of
// the tests. The console hands it the one video memory once, at start, and
// then asks it to bring itself up to date when output has changed.
#pragma once

#include <string>
#include <string_view>

#include "console/video_memory.h"

namespace slidaroo {

class Display {
 public:
  virtual ~Display() = default;

  // True for a monochrome display, false for a colour one. Fixed for the run.
  virtual bool Monochrome() const = 0;

  // True when output starts as a stream of lines at the terminal's cursor;
  // false when the adapter addresses the whole screen from the start.
  virtual bool StartsAsStream() const = 0;

  // Where the cursor stands when the program starts (for a screen-mode start).
  virtual Cursor StartCursor() const { return {}; }

  // A run that draws the whole screen needs this many rows and columns: empty
  // when the display has them, otherwise the one line that says what is
  // needed and what there is (the run then ends with status 255, untouched).
  virtual std::string CheckFullScreen(int rows, int columns) {
    (void)rows;
    (void)columns;
    return {};
  }

  // The adapter's video memory, given once at start, filled with light grey
  // blanks: the display may write into it what it shows at start, and keeps
  // it for every update of the run.
  virtual void Attach(VideoMemory& video) = 0;

  // The adapter has left the stream and addresses the whole screen from now on.
  virtual void EnterScreenMode() {}

  // Brings the display up to date: pending stream output, and in screen mode
  // the cells marked touched in video memory (the display clears the marks)
  // and the cursor. Called at exit, and before a keyboard poll that follows
  // new output when the display does not hold it (FlushBeforePoll).
  virtual void Flush(Cursor cursor, bool screenMode) = 0;

  // Called in place of Flush before a keyboard poll that follows new output.
  // While a key is already waiting, a display may hold the update (keep the
  // touched marks) so that it is merged with the next one and a slow display
  // gets the screen the keys lead to, not every screen on the way. Whatever
  // it holds it must send before a poll that would block, and at Flush.
  virtual void FlushBeforePoll(Cursor cursor, bool screenMode) { Flush(cursor, screenMode); }

  // The run's last words, in code page 437: the end-of-run report, or the
  // line of an unhandled error (`failure`). They are also on the display; a
  // display that does not stay after the run (a window) hands them on as a
  // plain line when it is closed.
  virtual void KeepFinalLine(std::string_view text, bool failure) {
    (void)text;
    (void)failure;
  }
  // The run ends on a screen that says why it could not go on (the failure
  // report of a show that was not left with Esc). A display that closes when
  // the run ends (a window) brings itself up to date and keeps it in sight
  // until the viewer has seen it: a key, a click, a close, or a minute. True
  // when the viewer asked for the end with Esc or the close; a display that
  // stays after the run returns false at once.
  virtual bool KeepFinalScreenInSight(Cursor cursor) {
    (void)cursor;
    return false;
  }
};

}  // namespace slidaroo
