// The command line: taken from the arguments the shell passes, split into
// words, and the second word read as the value for the settings commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slidaroo {

inline constexpr int kWordSlots = 10;

// Slots 1 to 10 (WordTable[slot - 1]): the first ten words, empty when absent.
extern std::array<std::string, kWordSlots> WordTable;
// Every word of the command line, also those past the tenth.
extern std::int16_t WordCount;
// Word 2 read as a number and rounded; 0 when there is no word 2.
extern std::int16_t SettingValue;

// The command line as the program works with it: the arguments joined by
// single blanks, converted from UTF-8 to code page 437, leading blanks
// dropped, cut before the first carriage return or NUL, a-z in upper case.
std::string TakeCommandLine(const std::vector<std::string>& arguments);

// Fills WordTable and sets WordCount. Blanks, commas, hyphens, slashes and
// tabs separate words; runs of them count as one.
void ParseCommandLine(std::string_view commandLine);

// Word `slot` (1-based) of WordTable; empty for a slot outside 1-10.
const std::string& Word(int slot);

// The value of a word as the settings commands take it: the number at its
// start, rounded half to even into 16 bits (an "Overflow" failure outside
// -32768..32767).
std::int16_t ReadSettingValue(std::string_view word);

// Back to the state at start: no words, SettingValue 0.
void ResetCommandLine();

}  // namespace slidaroo
