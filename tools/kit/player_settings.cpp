/*
 * Shows or changes a setting by running the player's own command in the show's folder on a
 * headless console, then judging the outcome by what the command wrote. RunSettingCommand carries
 * each run from the reset through to the outcome, and ReadBack gathers the text and numbers it
 * judges by. SettingRefusal words a failed outcome afterwards, looking at the disk again for the
 * likely reason. RaiseScreensToHighest chains these steps: read, compare with the screens in the
 * folder, change, report.
 */
#include "kit/player_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/headless_backend.h"
#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "settings/settings_commands.h"
#include "settings/settings_records.h"
#include "kit/player_run.h"
#include "kit/show_folder.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// The text the commands wrote ("\n" at each line end) and the numbers in it,
// in order.
struct Said {
  std::string text;
  std::vector<double> numbers;
};

// Joins the text and number events in the order they were written and skips the others. A number
// goes into both the text and the list, so it can be quoted as well as counted.
Said ReadBack(const slidaroo::HeadlessBackend& backend) {
  Said said;
  for (const slidaroo::ConsoleEvent& e : backend.Events()) {
    if (e.op != slidaroo::ConsoleOp::WriteText && e.op != slidaroo::ConsoleOp::WriteNumber) continue;
    if (e.op == slidaroo::ConsoleOp::WriteNumber) said.numbers.push_back(e.value);
    said.text += e.text;
    if (e.a) said.text += '\n';
  }
  return said;
}

// A line written whole, at a line's end (a failure may follow a value on the
// same line).
bool Holds(const Said& said, std::string_view line) {
  return said.text.find(std::string(line) + "\n") != std::string::npos;
}

// Each line is looked for on its own, so neither their order nor text between them matters.
bool HoldsMessage(const Said& said, const slidaroo::SettingsMessage& message) {
  return std::all_of(message.begin(), message.end(), [&](std::string_view line) { return Holds(said, line); });
}

// Runs one of the commands on a fresh headless console in `folder`.
template <typename Command>
SettingResult RunSettingCommand(const std::string& folder, bool change, Command command) {
  // Declared first so that it is undone last: the command and the reading back both happen inside
  // the folder.
  const InFolder here(folder);
  ResetRunState();
  slidaroo::HeadlessBackend backend(slidaroo::HeadlessBackend::Options{.stream = true, .plainStream = true});
  slidaroo::StartConsole(backend);
  try {
    command();
  } catch (const slidaroo::ProgramEnd&) {
    // Asked to end meanwhile: told below by what was written.
  }
  slidaroo::CloseAllFiles();
  ResetRunState();

  const Said said = ReadBack(backend);
  SettingResult result;
  result.said = said.text;
  // The failure messages are tested before the numbers are counted, because a command may write
  // the stored value and then fail. Counting first could take a refused change for something else.
  if (HoldsMessage(said, slidaroo::kLocateMessage)) {
    result.outcome = SettingOutcome::NoExecutable;
  } else if (HoldsMessage(said, slidaroo::kReadOnlyMessage)) {
    result.outcome = SettingOutcome::NotWritable;
  } else if (Holds(said, slidaroo::kOutOfRangeLine)) {
    result.outcome = SettingOutcome::OutOfRange;
  } else if (said.text.empty()) {
    // A command that wrote nothing at all is taken to have found no record under the key.
    result.outcome = SettingOutcome::NoRecord;
  } else if (said.numbers.size() == (change ? 2u : 1u)) {
    // A show writes one number, a change two: the old value, then the new. With 12 and 15 written,
    // stored is 12 and changedTo is 15. Any other count leaves the outcome as SettingResult starts
    // it.
    result.outcome = change ? SettingOutcome::Changed : SettingOutcome::Shown;
    result.stored = static_cast<int>(said.numbers[0]);
    if (change) result.changedTo = static_cast<int>(said.numbers[1]);
  }
  // A refused write may still have told the stored value first, so it is kept for the caller.
  if (result.outcome == SettingOutcome::NotWritable && !said.numbers.empty())
    result.stored = static_cast<int>(said.numbers[0]);
  return result;
}

std::string ExecutableIn(const std::string& folder) { return folder + "/Demo.exe"; }

}  // namespace

std::string TimeoutKey() { return slidaroo::RecordKey(slidaroo::TimeoutRecord()); }
std::string ScreensKey() { return slidaroo::RecordKey(slidaroo::ScreensRecord()); }

SettingResult ShowStoredSetting(const std::string& folder, const std::string& key) {
  return RunSettingCommand(folder, false, [&] { slidaroo::ShowSetting(key); });
}

// Clamping keeps a large value large: 70000 goes in as 32767, where a bare cast would wrap it to
// 4464, a different number that could pass for a valid one.
SettingResult ChangeStoredSetting(const std::string& folder, const std::string& key, int value) {
  // A value outside 16 bits is as far out of the range as its end.
  const auto shortValue = static_cast<std::int16_t>(
      std::clamp(value, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()}));
  return RunSettingCommand(folder, true, [&] { slidaroo::ChangeSetting(key, shortValue); });
}

std::string SettingRefusal(const SettingResult& result, const std::string& folder, const std::string& key,
                           std::string_view asked) {
  // The run has already gone back to its starting folder by now, so a relative folder name
  // resolves from there again.
  const std::string executable = ExecutableIn(folder);
  struct stat st {};
  switch (result.outcome) {
    case SettingOutcome::NoExecutable:
      // The file is there after all, so the message tells why it could not be opened instead of
      // calling it missing.
      if (::stat(executable.c_str(), &st) == 0)
        return Shown(executable) + " cannot be opened (" + (S_ISREG(st.st_mode) ? "no read access" : "not a file") +
               ")";
      return "no Demo.exe in " + Shown(folder) + " (slidekit new " + ShownAsShellWord(folder) + " makes a show there)";
    case SettingOutcome::NotWritable:
      // Tests for a file with no write bit for anyone: mode 0444 gives 0, mode 0644 gives 0200. It
      // comes before access(), which can grant root writing whatever the bits say.
      if (slidaroo::FileCalls().stat(executable.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
        return Shown(executable) + " is marked read-only: nothing was changed";
      if (slidaroo::FileCalls().access(executable.c_str(), W_OK) != 0)
        return Shown(executable) + " is not writable: nothing was changed";
      if (slidaroo::FileCalls().access(folder.c_str(), W_OK) != 0)
        return "the folder " + Shown(folder) + " is read-only (a change writes a new Demo.exe there): nothing was changed";
      return Shown(executable) + " could not be rewritten: nothing was changed";
    case SettingOutcome::NoRecord:
      return Shown(executable) + " holds no " + key + " record, so it is not the player";
    case SettingOutcome::OutOfRange:
      return key + " " + Shown(asked) + " refused: Demo.exe stores values from " +
             std::to_string(slidaroo::kLowestStorable) + " to " + std::to_string(slidaroo::kHighestStorable) +
             " only, nothing was changed";
    // No refusal of their own to word, so the command's output is quoted below.
    case SettingOutcome::Shown:
    case SettingOutcome::Changed:
    case SettingOutcome::Other:
      break;
  }
  return Shown(executable) + ": the settings command of the player said " + Shown(result.said);
}

// Only ever raises: with 12 stored and 15 the highest screen, 15 is written; with 20 stored
// nothing changes. An empty answer means there was nothing to do or the value could not be read. A
// text with raised still false tells why the change failed.
std::string RaiseScreensToHighest(const std::string& folder, bool& raised) {
  raised = false;
  const SettingResult stored = ShowStoredSetting(folder, ScreensKey());
  if (stored.outcome != SettingOutcome::Shown) return {};
  const std::optional<int> highest = HighestScreen(folder);
  if (!highest || *highest <= stored.stored) return {};
  const std::string asked = std::to_string(*highest);
  const SettingResult changed = ChangeStoredSetting(folder, ScreensKey(), *highest);
  if (changed.outcome != SettingOutcome::Changed)
    return "SCREENS was left at " + std::to_string(stored.stored) + ", so screens above it do not play: " +
           SettingRefusal(changed, folder, ScreensKey(), asked);
  raised = true;
  return "SCREENS of " + Shown(ExecutableIn(folder)) + " raised from " + std::to_string(stored.stored) + " to " +
         asked + ", so the show plays every screen there";
}

}  // namespace slidekit
