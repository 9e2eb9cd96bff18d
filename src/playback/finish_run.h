// The end of a demo run: the one-line end-of-run report.
#pragma once

namespace slidaroo {

// Writes the success form (ErrorFlag 0) or the failure form (ErrorFlag -1) of
// the report and ends the program.
[[noreturn]] void FinishRun();

}  // namespace slidaroo
