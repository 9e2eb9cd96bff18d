// The settings commands: show or change a setting stored in Demo.exe.
#pragma once

#include <cstdint>
#include <string>

namespace slidaroo {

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
