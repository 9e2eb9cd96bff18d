// The end of a demo run: the one-line end-of-run report.
#pragma once

#include <cstdint>

namespace slidaroo {

// The colours of the user's screen at start (from the cell at row 24, column 80).
extern std::int16_t SavedForeground;
extern std::int16_t SavedBackground;

// Writes the success form (ErrorFlag 0) or the failure form (ErrorFlag -1) of
// the report and ends the program.
[[noreturn]] void FinishRun();

}  // namespace slidaroo
