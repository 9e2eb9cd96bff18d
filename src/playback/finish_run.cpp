#include "playback/finish_run.h"

#include <array>
#include <string>
#include <string_view>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "runtime/version.h"
#include "console/console.h"
#include "playback/playback_state.h"

namespace slidaroo {

namespace {

constexpr int kSuccessForeground = 10;  // light green
constexpr int kFailureForeground = 12;  // light red
constexpr int kReportBackground = 0;

const std::string kMakerText = " " + std::string(kMakerName) + " ";

// The texts of a report, one write each, a line end after the last.
void WriteReport(std::string_view outcome) {
  const std::array<std::string_view, 5> texts = {kMakerText, kProgramName, " ", kVersionText, outcome};
  std::string line;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    WriteText(texts[i], i + 1 == texts.size());
    line += texts[i];
  }
  // The run's result, for a display that closes when the run ends.
  KeepFinalLine(line, false);
}

}  // namespace

void FinishRun(bool leftWithEsc) {
  CloseAllFiles();
  Playback.LeftWithEsc = leftWithEsc;
  if (ErrorFlag == 0) {
    // The whole screen back in the user's colours, the report on row 1.
    SetColor(Playback.SavedForeground, Playback.SavedBackground);
    ClearScreen();
    SetColor(kSuccessForeground, kReportBackground);
    WriteReport(" completed successfully.");
  } else {
    // Not cleared: what the run showed, a message included, stays visible.
    SetColor(kFailureForeground, kReportBackground);
    WriteReport(" unable to proceed.");
    if (!leftWithEsc && KeepFinalScreenInSight()) Playback.LeftWithEsc = true;
  }
  EndProgram();
}

}  // namespace slidaroo
