// A whole back end, as the program's entry chooses one: a terminal or a window
// for real use, or the headless back end of the tests. It is each of the
// console's concerns at once, and is handed back at the end of the run. The
// console itself only depends on each concern alone (ConsoleParts), so a test
// double may implement one and take the others from the headless back end.
#pragma once

#include "console/display.h"
#include "console/key_input.h"
#include "console/seconds_clock.h"
#include "console/text_stream.h"

namespace slidaroo {

class ConsoleBackend : public Display, public TextStream, public KeyInput, public SecondsClock {
 public:
  // Hands the display, the keyboard and the signals back at the end of the
  // run, after the last Flush.
  virtual void Finish() {}
};

}  // namespace slidaroo
