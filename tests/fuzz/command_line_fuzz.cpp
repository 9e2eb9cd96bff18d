// The command line and the number reading on any bytes. Holds when the line is
// taken as the program takes it (no lower case, nothing from a carriage return
// or NUL on, no leading blank), the words are the separated runs of the line,
// the setting value is the rounded number or an overflow, a number's value
// ignores leading blanks and any byte that cannot continue it, and the whole
// program, run with those words where there is no Demo.exe and no screen file,
// ends with status 0 or 255 and creates nothing.
//
// Input: the arguments, separated by byte 0 (which no argument can hold).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "runtime/error_trap.h"
#include "runtime/number_reading.h"
#include "app/program.h"
#include "console/headless_backend.h"
#include "fuzz_support.h"

using namespace slidaroo;

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '-' || c == '/' || c == '\t'; }

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (!IsSeparator(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckNumberReading(const std::string& text) {
  const double value = ReadNumber(text);
  FUZZ_CHECK(!std::isnan(value), "a number read as NaN");
  FUZZ_CHECK(SameNumber(ReadNumber("  " + text), value), "leading blanks changed a number");
  FUZZ_CHECK(SameNumber(ReadNumber(text + "Z"), value), "a byte that fits no number changed it");
  if (std::isfinite(value) && std::fabs(value) < 1e15) {
    const double rounded = RoundHalfEven(value);
    FUZZ_CHECK(rounded == std::nearbyint(rounded) && std::fabs(rounded - value) <= 0.5, "rounding went astray");
    if (std::fabs(rounded - value) == 0.5)
      FUZZ_CHECK(std::fmod(rounded, 2.0) == 0, "a half did not go to the even neighbour");
  }

  ResetErrorTrap();
  PutErrorTrapInForce();
  ErrorFlag = 0;
  const std::int16_t setting = ReadSettingValue(text);
  const double exact = std::isfinite(value) ? RoundHalfEven(value) : value;
  const bool fits = std::isfinite(exact) && exact >= -32768 && exact <= 32767;
  if (fits) {
    FUZZ_CHECK(ErrorFlag == 0 && setting == exact, "a value in range was not taken as it is");
  } else {
    FUZZ_CHECK(ErrorFlag == -1, "a value out of range did not overflow");
  }
  ResetErrorTrap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) arguments.emplace_back();
    else arguments.back() += static_cast<char>(data[i]);
  }

  const std::string line = TakeCommandLine(arguments);
  FUZZ_CHECK(line.find_first_of(std::string("\r\0", 2)) == std::string::npos, "a CR or NUL kept in the line");
  FUZZ_CHECK(line.empty() || line[0] != ' ', "a leading blank kept");
  for (char c : line) FUZZ_CHECK(c < 'a' || c > 'z', "lower case kept");

  ParseCommandLine(line);
  const auto words = SplitWords(line);
  const auto count = std::min<std::size_t>(words.size(), std::numeric_limits<std::int16_t>::max());
  FUZZ_CHECK(static_cast<std::size_t>(WordCount) == count, "the word count differs");
  for (int slot = 1; slot <= kWordSlots; ++slot) {
    const std::string expected = static_cast<std::size_t>(slot) <= words.size() ? words[static_cast<std::size_t>(slot - 1)] : "";
    FUZZ_CHECK(Word(slot) == expected, "word " + std::to_string(slot) + " differs");
  }
  CheckNumberReading(Word(2));
  for (const auto& argument : arguments) CheckNumberReading(argument);

  HeadlessBackend::Options options;
  options.stream = true;
  options.maxPolls = 200'000;
  HeadlessBackend backend(options);
  for (int i = 0; i < 4; ++i) backend.PushKey("\x1b");
  const int status = RunProgram(arguments, backend, &backend);
  FUZZ_CHECK(status == 0 || status == 255, "exit status " + std::to_string(status));
  FUZZ_CHECK(fuzz::ListWorkingDirectory().empty(), "the run left files: " + fuzz::ListWorkingDirectory());
  return 0;
}
