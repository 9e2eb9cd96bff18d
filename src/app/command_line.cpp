/*
 * Turns the shell's arguments into one normalised line, then splits that line into the
 * program-wide WordTable and WordCount, which Word reads back by slot. ReadSettingValue only
 * returns its number; the caller stores it in SettingValue.
 */
#include "app/command_line.h"

#include <algorithm>
#include <limits>

#include "runtime/number_reading.h"
#include "console/code_page_437.h"

namespace slidaroo {

std::array<std::string, kWordSlots> WordTable;
std::int16_t WordCount = 0;
std::int16_t SettingValue = 0;

namespace {

constexpr char kBlank = ' ';

constexpr bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '-' || c == '/' || c == '\t'; }

constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string TakeCommandLine(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += kBlank;
    joined += arguments[i];
  }
  std::string line = Utf8ToCodePage437(joined);
  // A line of blanks only finds npos, which min turns into the full length, so everything is
  // erased.
  line.erase(0, std::min(line.find_first_not_of(kBlank), line.size()));
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  line.resize(std::min(line.find_first_of(std::string_view("\r\0", 2)), line.size()));
  std::transform(line.begin(), line.end(), line.begin(), ToUpperAscii);
  return line;
}

void ParseCommandLine(std::string_view commandLine) {
  std::string text(commandLine);
  // With every separator now a blank, "A,-B" becomes "A  B" and yields two words.
  std::replace_if(text.begin(), text.end(), IsSeparator, kBlank);
  WordTable = {};
  WordCount = 0;
  std::string_view rest = TrimBlanks(text);
  while (!rest.empty()) {
    // A count past 32767 stays there: it still means "more than two words".
    if (WordCount < std::numeric_limits<std::int16_t>::max()) ++WordCount;
    const auto blank = rest.find(kBlank);
    const std::string_view word = rest.substr(0, blank);
    // Words past the tenth are counted but not stored.
    if (WordCount <= kWordSlots) WordTable[static_cast<std::size_t>(WordCount - 1)] = std::string(word);
    // Trimming again skips a run of blanks, so no empty word is ever counted.
    rest = blank == std::string_view::npos ? std::string_view{} : TrimBlanks(rest.substr(blank + 1));
  }
}

const std::string& Word(int slot) {
  // Static, so the returned reference outlives the call.
  static const std::string kNoWord;
  if (slot < 1 || slot > kWordSlots) return kNoWord;
  return WordTable[static_cast<std::size_t>(slot - 1)];
}

std::int16_t ReadSettingValue(std::string_view word) { return RoundToInt16(ReadNumber(word)); }

void ResetCommandLine() {
  WordTable = {};
  WordCount = 0;
  SettingValue = 0;
}

}  // namespace slidaroo
