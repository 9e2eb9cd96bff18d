// The end of a demo run: the one-line end-of-run report.
#pragma once

namespace slidaroo {

// Writes the success form (ErrorFlag 0) or the failure form (ErrorFlag -1) of
// the report and ends the program. The failure report of a show that the
// viewer did not leave with Esc is kept in sight on a display that closes at
// the end (a window), so that it is seen.
[[noreturn]] void FinishRun(bool leftWithEsc = false);

}  // namespace slidaroo
