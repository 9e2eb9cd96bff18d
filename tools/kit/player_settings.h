// The settings of a show's Demo.exe shown and changed by the player's own
// settings commands (the same search, lock, checks and atomic replace), run
// on the headless console in the show's folder; what they write there is
// read back and told as an outcome the tool's commands can report in a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slidekit {

enum class SettingOutcome {
  Shown,         // the stored value was written
  Changed,       // ... and the new one stored
  NoExecutable,  // no Demo.exe in the folder (or not one that opens)
  NotWritable,   // Demo.exe could not be rewritten: nothing was changed
  NoRecord,      // Demo.exe holds no record of the key: not the player
  OutOfRange,    // the value cannot be stored: nothing was changed
  Other,         // something the commands never write
};

struct SettingResult {
  SettingOutcome outcome = SettingOutcome::Other;
  int stored = 0;     // the value stored before, when it was shown
  int changedTo = 0;  // for Changed
  std::string said;   // what the commands wrote, line by line
};

// The player's keys of the two settings, from its records ("TIMEOUT", "SCREENS").
std::string TimeoutKey();
std::string ScreensKey();

// Runs the player's command that shows (`ShowStoredSetting`) or changes the
// setting of `key` in the Demo.exe of `folder`. Throws ToolError when the
// folder cannot be entered.
SettingResult ShowStoredSetting(const std::string& folder, const std::string& key);
SettingResult ChangeStoredSetting(const std::string& folder, const std::string& key, int value);

// The tool's one-line message for a result other than Shown or Changed
// (`asked`: the value asked for, as given), naming Demo.exe in `folder`.
std::string SettingRefusal(const SettingResult& result, const std::string& folder, const std::string& key,
                           std::string_view asked);

// After screens were added to `folder`: when it holds a Demo.exe whose SCREENS
// is below the highest screen now there (at most 999), raises SCREENS to that
// screen by the player's own change, so that the show plays the new screens.
// Returns the line that tells what was done or why it could not be; empty
// when there was nothing to do (no Demo.exe, or SCREENS already high enough).
// `raised` is set when SCREENS was changed.
std::string RaiseScreensToHighest(const std::string& folder, bool& raised);

}  // namespace slidekit
