// The program's frame: start-up, the one run the command line chooses, and
// the end, whatever way the run ends.
#include "app/program.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "runtime/error_trap.h"
#include "console/console.h"
#include "info/information_screen.h"
#include "playback/demo.h"
#include "playback/playback_state.h"
#include "settings/settings_commands.h"
#include "settings/settings_records.h"

namespace slidaroo {

namespace {

constexpr int kUnhandledErrorStatus = 255;

// Every program-wide value as at the start of a run.
void ResetProgramState() {
  ResetErrorTrap();
  ResetCommandLine();
  Playback = {};
}

// The rows and columns a run that draws the whole screen needs; none for a
// run that only writes lines.
struct ScreenNeed {
  int rows = 0;
  int columns = 0;
};

ScreenNeed ScreenNeedOfRun() {
  if (WordCount == 0) return {25, 80};  // the demo
  if (WordCount > 2 || Word(1) == "HELP") return {24, 80};  // the information page
  return {};
}

// The demo, with the screen count taken once for the whole run. A lap of a
// loop after the first reads the settings that Demo.exe holds now, as the
// program started again would.
[[noreturn]] void RunDemoPath(int lap) {
  if (lap == 1) RunDemoToReport(LastScreenNumber());
  const StoredSettings stored = ReadStoredSettings();
  Playback.ScreenTimeoutSource = [timeout = stored.timeoutSeconds] { return timeout; };
  RunDemoToReport(stored.lastScreenNumber);
}

// Start-up up to the run it chooses; every run ends the program by throwing
// ProgramEnd. Returns a status only when the display is too small. A lap of a
// loop after the first finds the display as the first left it, checked.
int StartUp(const std::vector<std::string>& arguments, ConsoleBackend& backend, int lap) {
  ParseCommandLine(TakeCommandLine(arguments));
  if (const ScreenNeed need = ScreenNeedOfRun(); need.rows > 0 && lap == 1) {
    const std::string refusal = backend.CheckFullScreen(need.rows, need.columns);
    if (!refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
      std::fflush(stderr);
      return kUnhandledErrorStatus;
    }
  }
  if (WordCount > 2) ShowInformationScreen();  // the words are not looked at
  if (WordCount > 0) {
    SettingValue = ReadSettingValue(Word(2));
    SettingCommand(Word(1), SettingValue);
  }
  RunDemoPath(lap);
}

// A line end, then the error's name and the rest of its line.
int ReportUnhandledError(const UnhandledError& error) {
  try {
    WriteText("", true);
    WriteText(error.name + error.detail, true);
    KeepFinalLine(error.name + error.detail, true);
  } catch (const ProgramEnd& end) {
    return end.status;  // the terminal is gone
  } catch (const UnhandledError&) {
    // Nothing more can be said.
  }
  return kUnhandledErrorStatus;
}

// Brings the display up to date and hands it back; a terminal that is gone
// ends the run with its own status.
int FinishDisplay(ConsoleBackend& backend, int status) {
  try {
    FlushConsole();
    backend.Finish();
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const UnhandledError&) {
    // Too late to report anything.
  }
  return status;
}

}  // namespace

bool RunDrawsFullScreen(const std::vector<std::string>& arguments) {
  ResetCommandLine();
  ParseCommandLine(TakeCommandLine(arguments));
  const bool fullScreen = ScreenNeedOfRun().rows > 0;
  ResetCommandLine();  // a run splits the words again from the start
  return fullScreen;
}

namespace {

// One run, or one lap of a loop, up to its end; the display is not handed
// back.
int RunLap(const std::vector<std::string>& arguments, ConsoleBackend& backend, ConsoleRecord* record, int lap) {
  ResetProgramState();
  int status = 0;
  try {
    try {
      StartConsole(backend, record);
      status = StartUp(arguments, backend, lap);
    } catch (const std::bad_alloc&) {
      throw UnhandledError{"Out of memory", ""};
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const UnhandledError& error) {
    status = ReportUnhandledError(error);
  } catch (...) {
    // A fault of the program itself: the display is still handed back.
    FinishDisplay(backend, status);
    throw;
  }
  return status;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, ConsoleBackend& backend, ConsoleRecord* record,
               Repetition repetition) {
  int status = 0;
  for (int lap = 1;; ++lap) {
    status = RunLap(arguments, backend, record, lap);
    // Only the demo loops, and only while its laps end on their report with
    // nobody asking for the end.
    const bool again = repetition == Repetition::kLoop && WordCount == 0 && status == 0 && !Playback.LeftWithEsc;
    if (!again) break;
    // The report the lap ended on is shown before the next lap starts anew,
    // for one tick: Esc typed as a lap ends ends the loop, and a show that
    // fails at once (no screens at all) does not spin.
    try {
      FlushConsole();
      if (PollKey() == "\x1B") break;
    } catch (const ProgramEnd& end) {
      status = end.status;  // the terminal is gone
      break;
    } catch (const UnhandledError&) {
      // The next lap draws the whole screen again.
    }
  }
  return FinishDisplay(backend, status);
}

Repetition ReadRepetition(const char* loop) {
  return loop != nullptr && std::string_view(loop) == "1" ? Repetition::kLoop : Repetition::kOnce;
}

}  // namespace slidaroo
