// The settings commands: show or change a setting stored in Demo.exe.
#pragma once

#include <cstdint>
#include <string>

namespace slidaroo {

// Writes the title line and runs the command word (TIMEOUT, SCREENS, HELP or
// an unknown word) with the second word's value; ends the program.
[[noreturn]] void SettingCommand(const std::string& word, std::int16_t value);

}  // namespace slidaroo
