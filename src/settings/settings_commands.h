// The settings commands: show or change a setting stored in Demo.exe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace slidaroo {

// A record holds three digits: the values a change can store.
inline constexpr std::int16_t kLowestStorable = 1;
inline constexpr std::int16_t kHighestStorable = 999;
constexpr bool IsStorableSetting(int value) { return value >= kLowestStorable && value <= kHighestStorable; }

// What the commands write when they refuse, line by line (in yellow on black):
// no Demo.exe in the current folder, a Demo.exe that cannot be rewritten, and
// a value that cannot be stored.
using SettingsMessage = std::array<std::string_view, 2>;
inline constexpr SettingsMessage kLocateMessage = {
    "Tovik Slidaroo was not able to locate DEMO.exe.  Please change",
    "to the correct directory and try your command again.",
};
inline constexpr SettingsMessage kReadOnlyMessage = {
    "Tovik Slidaroo was not able to process DEMO.exe.  Please make ",
    "sure that the file is not marked READ-ONLY.",
};
inline constexpr std::string_view kOutOfRangeLine =
    "Tovik Slidaroo can store values from 1 to 999 only.  Nothing was changed.";

// The settings as Demo.exe in the current folder holds them now, which a run
// started again would read: each is the loaded copy's where the file cannot
// be read or holds no such record. Leaves ErrorFlag and the trap as they were.
struct StoredSettings {
  std::int16_t lastScreenNumber = 0;
  double timeoutSeconds = 0;
};
StoredSettings ReadStoredSettings();

// Writes the title line and runs the command word (TIMEOUT, SCREENS, HELP or
// an unknown word) with the second word's value; ends the program.
[[noreturn]] void SettingCommand(const std::string& word, std::int16_t value);

// Shows the value stored in Demo.exe for the record with this key. Needs read
// access only.
void ShowSetting(const std::string& key);

// Shows the stored value and changes it in Demo.exe to a value from 1 to 999;
// any other value is refused and nothing is changed.
void ChangeSetting(const std::string& key, std::int16_t value);

}  // namespace slidaroo
