#include "settings/settings_commands.h"

#include <array>
#include <span>
#include <string_view>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "runtime/number_reading.h"
#include "runtime/version.h"
#include "console/console.h"
#include "info/information_screen.h"
#include "settings/executable_lock.h"
#include "settings/executable_rewrite.h"
#include "settings/find_settings_record.h"
#include "settings/settings_records.h"

namespace slidaroo {

namespace {

// The settings commands work on the file of exactly this name in the current
// directory, wherever the running program was loaded from.
constexpr const char* kExecutableName = "Demo.exe";

void WriteFailure(std::span<const std::string_view> lines) {
  SetColor(14, 0);
  for (auto line : lines) WriteText(line, true);
}

// Failure messages end the operation: every file is closed.
void FailWith(const SettingsMessage& message) {
  WriteFailure(message);
  CloseAllFiles();
}

void WriteTitleLine() {
  SetColor(15, 1);
  for (std::string_view part : {std::string_view(" Tovik "), kProgramName, std::string_view(" v"), kVersionText,
                                std::string_view(" ")})
    WriteText(part, false);
  SetColor(11, 0);
  WriteText(" working . . . ", true);
  // On the screen before the search, which can take long in a large file.
  FlushConsole();
}

// "Current TIMEOUT setting is 30 ": the value read from the record's digits.
void WriteStoredValue(const std::string& key, const SettingsRecordMatch& match, bool lineEnd) {
  SetColor(10, 0);
  WriteText("Current ", false);
  WriteText(key, false);
  WriteText(" setting is", false);
  SetColor(15, 0);
  WriteNumber(ReadNumber(match.Digits()), lineEnd);
}

// Opens Demo.exe for reading, under the trap; the locate message when it
// cannot be opened.
int OpenExecutable() {
  ErrorFlag = 0;
  const int file = OpenFile(kExecutableName, FileMode::Read);
  if (ErrorFlag != 0) {
    FailWith(kLocateMessage);
    return kNoFile;
  }
  return file;
}

std::string UpperCase(std::string word) {
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return word;
}

}  // namespace

void ShowSetting(const std::string& key) {
  ScopedErrorTrap trap;
  const int file = OpenExecutable();
  if (file == kNoFile) return;
  // The file stays open until the program ends.
  if (auto match = FindSettingsRecord(file, key, EndRunIfAsked)) WriteStoredValue(key, *match, true);
}

void ChangeSetting(const std::string& key, std::int16_t value) {
  // A record holds three digits; other values would be stored as something else.
  if (!IsStorableSetting(value)) {
    SetColor(14, 0);
    WriteText(kOutOfRangeLine, true);
    return;
  }

  ScopedErrorTrap trap;
  int file = OpenExecutable();
  if (file == kNoFile) return;
  // Held from the search to the rename: a change that another run makes
  // meanwhile is read here, not overwritten with the old digits.
  bool locked = false;
  if (!LockExecutable(kExecutableName, file, locked, EndRunIfAsked)) return FailWith(kReadOnlyMessage);
  if (!CheckFileWritable(kExecutableName, file)) return FailWith(kReadOnlyMessage);
  if (locked) RemoveLeftoverCopies(kExecutableName);

  auto match = FindSettingsRecord(file, key, EndRunIfAsked);
  if (!match) return;
  WriteStoredValue(key, *match, false);

  // A window that could not be read may have hidden an earlier record:
  // nothing is written then.
  if (ErrorFlag != 0) return FailWith(kReadOnlyMessage);

  const std::string digits = EncodeSettingValue(value);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size());
  if (!ReplaceFileBytes(kExecutableName, file, match->DigitsPosition() - 1, bytes) || ErrorFlag != 0) {
    // A signal that ends the program stopped the copy: the run ends now,
    // with the file as it was.
    EndRunIfAsked();
    return FailWith(kReadOnlyMessage);
  }

  SetColor(10, 0);
  WriteText(". . . changed to", false);
  SetColor(14, 0);
  WriteNumber(value, true);
  SetColor(15, 0);
  CloseAllFiles();
}

StoredSettings ReadStoredSettings() {
  StoredSettings settings{LastScreenNumber(), TimeoutSeconds()};
  const ScopedErrorTrap trap;
  const auto flag = ErrorFlag;
  ErrorFlag = 0;
  int file = OpenFile(kExecutableName, FileMode::Read);
  if (ErrorFlag == 0) {
    if (const auto match = FindSettingsRecord(file, RecordKey(ScreensRecord()), EndRunIfAsked))
      settings.lastScreenNumber = RoundToInt16(ReadNumber(match->Digits()));
    if (const auto match = FindSettingsRecord(file, RecordKey(TimeoutRecord()), EndRunIfAsked))
      settings.timeoutSeconds = ReadNumber(match->Digits());
    CloseFile(file);
  }
  ErrorFlag = flag;
  return settings;
}

void SettingCommand(const std::string& word, std::int16_t value) {
  WriteTitleLine();
  // The keys come from the records themselves, so the program's code holds no
  // copy of them ahead of the records.
  const std::string key = UpperCase(word);
  if (key == RecordKey(TimeoutRecord()) || key == RecordKey(ScreensRecord())) {
    if (value != 0)
      ChangeSetting(key, value);
    else
      ShowSetting(key);
  } else if (key == "HELP") {
    ShowInformationScreen();
  } else {
    SetColor(14, 0);
    WriteText("I don't understand the command {", false);
    WriteText(word, false);
    WriteText("}.  Try DEMO HELP.", true);
  }
  EndProgram();
}

}  // namespace slidaroo
