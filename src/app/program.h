// The whole program as one call: start-up, the one run the command line
// chooses, and the end, on the given console.
#pragma once

#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/console_event.h"

namespace slidaroo {

// Runs the program with these command-line arguments (as the shell passes
// them, UTF-8) and returns its exit status. Every program-wide value starts
// afresh, so tests may call it many times. With a record (a test's), every
// console operation of the run is handed to it.
// kLoop (SLIDAROO_LOOP=1) plays the demo again from the banner after each
// report, on the same display, until a lap is left with Esc or ends some other
// way than on its report; every other run is played once.
enum class Repetition { kOnce, kLoop };
int RunProgram(const std::vector<std::string>& arguments, ConsoleBackend& backend, ConsoleRecord* record = nullptr,
               Repetition repetition = Repetition::kOnce);

// Pre: the value of SLIDAROO_LOOP, null when unset.
Repetition ReadRepetition(const char* loop);

// True when these arguments start a run that draws the whole screen (the
// demo, the information page); false for the settings commands and error
// lines, which only write lines.
bool RunDrawsFullScreen(const std::vector<std::string>& arguments);

}  // namespace slidaroo
