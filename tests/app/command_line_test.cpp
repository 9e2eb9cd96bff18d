// Taking the command line from the shell's arguments, and splitting it into
// words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "runtime/error_trap.h"

namespace slidaroo {
namespace {

using namespace std::string_literals;

// The shell's arguments and the single line they must become.
struct TakeCase {
  std::vector<std::string> arguments;
  std::string line;  // code page 437
};

// Leading blanks are dropped from the joined line, not from the first argument alone: " " and "a"
// join to two blanks and a letter, and give "A". An empty argument still brings its joining blank,
// hence the two blanks in "X  Y".
TEST(CommandLine, TakesTheArgumentsInUpperCaseCodePage437) {
  const std::vector<TakeCase> cases = {
      {{}, ""},
      {{"timeout", "45"}, "TIMEOUT 45"},
      {{"Screens"}, "SCREENS"},
      {{"  help", "x "}, "HELP X "},             // leading blanks dropped, trailing kept
      {{" ", "a"}, "A"},
      {{"x", "", "y"}, "X  Y"},                    // joined by single blanks
      {{"a b,c"}, "A B,C"},
      {{"ab\rcd", "ef"}, "AB"},                    // ends before a carriage return
      {{"\xC3\xA4\xC3\xA9"}, "\x84\x82"},          // a-umlaut, e-acute: code page 437, not upper-cased
      {{"\xC3\x84"}, "\x8E"},                      // A-umlaut
      {{"\xE2\x82\xAC", "z"}, "? Z"},              // no glyph in the character set
      {{"\xFF" "a"}, "?A"},                        // not UTF-8
      {{"\xE2\x96\x88"}, "\xDB"},                  // full block
      {{"a\tb\x01"}, "A\tB\x01"},                  // control bytes stay
      {{"{~}@[`]"}, "{~}@[`]"},                    // only a-z change
  };
  // The brackets show in a failure message where one argument ends and the next begins.
  for (const TakeCase& tc : cases) {
    std::string shown;
    for (const auto& a : tc.arguments) shown += "[" + a + "]";
    EXPECT_EQ(TakeCommandLine(tc.arguments), tc.line) << shown;
  }
}

// `count` may exceed the number of `words`: the line of twelve words counts 12 but stores only the
// first ten.
struct ParseCase {
  std::string line;
  int count;
  std::vector<std::string> words;  // the stored slots, in order
};

// Blank, tab, comma, hyphen and slash separate words. A run of them, even a mixed one, counts
// once, and at either end of the line it makes no empty word.
TEST(CommandLine, SplitsIntoWordsAtEverySeparatorRun) {
  const std::vector<ParseCase> cases = {
      {"", 0, {}},
      {" , - / ", 0, {}},
      {"\t\t", 0, {}},
      {"TIMEOUT", 1, {"TIMEOUT"}},
      {"TIMEOUT,45", 2, {"TIMEOUT", "45"}},
      {"TIMEOUT/45", 2, {"TIMEOUT", "45"}},
      {"TIMEOUT -45", 2, {"TIMEOUT", "45"}},
      {"TIMEOUT\t45", 2, {"TIMEOUT", "45"}},
      {"/HELP", 1, {"HELP"}},
      {"TIMEOUT=45", 1, {"TIMEOUT=45"}},
      {"  A ,, B//C--  ", 3, {"A", "B", "C"}},
      {"A;B.C", 1, {"A;B.C"}},
      {"A\x0B" "B\x01" "C\rD", 1, {"A\x0B" "B\x01" "C\rD"}},  // other control bytes belong to the word
      {"TIMEOUT 45 X", 3, {"TIMEOUT", "45", "X"}},
      {"1 2 3 4 5 6 7 8 9 10 11 12", 12, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const ParseCase& pc : cases) {
    ParseCommandLine(pc.line);
    EXPECT_EQ(WordCount, pc.count) << '"' << pc.line << '"';
    // Slots past the last word are checked as well and must be empty, so a word left over from the
    // case before would show: "/HELP" follows a line that filled slot 2.
    for (int slot = 1; slot <= kWordSlots; ++slot) {
      const std::string expected = slot <= static_cast<int>(pc.words.size()) ? pc.words[slot - 1] : "";
      EXPECT_EQ(Word(slot), expected) << '"' << pc.line << "\" slot " << slot;
    }
  }
}

TEST(CommandLine, SplittingAgainForgetsTheWordsBefore) {
  ParseCommandLine("A B C D");
  ParseCommandLine("E");
  EXPECT_EQ(WordCount, 1);
  EXPECT_EQ(Word(1), "E");
  EXPECT_EQ(Word(2), "");
  // Slots on either side of the ten stored ones read as empty.
  EXPECT_EQ(Word(0), "");
  EXPECT_EQ(Word(11), "");
}

// With 40,000 words the count must stop at 32767, the largest signed 16-bit value, and not wrap
// round to a negative one. The slots still hold the first words.
TEST(CommandLine, CountsWordsPastAnyLimitAsMoreThanTwo) {
  std::string line;
  for (int i = 0; i < 40000; ++i) line += "W ";
  ParseCommandLine(line);
  EXPECT_EQ(WordCount, 32767);
  EXPECT_EQ(Word(10), "W");
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Text after a
// leading number is ignored, text without one gives 0, and &HFFFF is read as a signed 16-bit
// number, so -1.
TEST(CommandLine, SettingValueIsWordTwoRounded) {
  const std::vector<std::pair<std::string, std::int16_t>> cases = {
      {"45", 45}, {"", 0}, {"2.5", 2}, {"3.5", 4}, {"0.5", 0}, {"0.4", 0}, {"ABC", 0}, {"12X", 12},
      {"&HFFFF", -1}, {"1E2", 100}, {"32767", 32767},
  };
  ResetErrorTrap();
  for (const auto& [word, value] : cases) EXPECT_EQ(ReadSettingValue(word), value) << word;
  // 32768 is the first value past the range, and &H10000 the first hexadecimal one that needs more
  // than 16 bits.
  for (const char* word : {"40000", "32768", "&H10000", "1E5"}) {
    // ADD_FAILURE is reached only when nothing was thrown; it records the failure and lets the
    // remaining words be tried.
    try {
      ReadSettingValue(word);
      ADD_FAILURE() << word << " did not overflow";
    } catch (const UnhandledError& error) {
      EXPECT_EQ(error.name, "Overflow") << word;
    }
  }
}

}  // namespace
}  // namespace slidaroo
