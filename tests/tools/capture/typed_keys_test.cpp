// The user's keys as the recorded program gets them: read by the player's
// decoder and sent as the program's terminal sends them in the modes the
// program set, whatever form the user's terminal sent them in.
#include <gtest/gtest.h>

#include <string>

#include "capture/typed_keys.h"
#include "capture/vterm_screen.h"

namespace slidekit {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

// What the program gets for `typed`, its terminal in the modes `modes` set:
// the keys decided once a quiet time has passed.
std::string Passed(std::string_view modes, std::string_view typed, int* presses = nullptr) {
  VtermScreen screen(25, 80);
  screen.Feed(modes);
  TypedKeys keys(12, {});
  keys.Feed(typed, 100.0);
  int saved = 0;
  std::string out = keys.TakeForProgram(screen, saved);
  keys.Decide(101.0);
  int later = 0;
  out += keys.TakeForProgram(screen, later);
  if (presses != nullptr) *presses = saved + later;
  return out;
}

constexpr std::string_view kApplication = "\x1b[?1h\x1b=\x1b[?2004h";  // cursor keys, keypad, bracketed paste

TEST(TypedKeys, EachKeyGoesAsTheProgramsTerminalSendsItInTheModesTheProgramSet) {
  const struct {
    const char* what;
    std::string typed;
    std::string normal;       // the program set no mode
    std::string application;  // the program set kApplication
  } cases[] = {
      {"Down", "\x1b[B", "\x1b[B", "\x1bOB"},
      {"Down, sent in application form", "\x1bOB", "\x1b[B", "\x1bOB"},
      {"Up, Right, Left", "\x1b[A\x1b[C\x1b[D", "\x1b[A\x1b[C\x1b[D", "\x1bOA\x1bOC\x1bOD"},
      {"Home, End (vt220's)", "\x1b[1~\x1b[4~", "\x1b[H\x1b[F", "\x1bOH\x1bOF"},
      {"PgUp, PgDn, Insert, Delete", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       "\x1b[5~\x1b[6~\x1b[2~\x1b[3~"},
      {"F1 as vt220 and the Linux console send it", "\x1b[11~\x1b[[A", "\x1bOP\x1bOP", "\x1bOP\x1bOP"},
      {"F5, F11", "\x1b[15~\x1b[23~", "\x1b[15~\x1b[23~", "\x1b[15~\x1b[23~"},
      {"Ctrl-Up, also rxvt's", "\x1b[1;5A\x1bOa", "\x1b[1;5A\x1b[1;5A", "\x1b[1;5A\x1b[1;5A"},
      {"Alt-Down as rxvt sends it", "\x1b\x1b[B", "\x1b[1;3B", "\x1b[1;3B"},
      {"Shift-F1, Ctrl-F12", "\x1b[1;2P\x1b[24;5~", "\x1b[1;2P\x1b[24;5~", "\x1b[1;2P\x1b[24;5~"},
      {"Shift-Tab", "\x1b[Z", "\x1b[Z", "\x1b[Z"},
      {"Shift-Up, which the PC has no code for, as typed", "\x1b[1;2A", "\x1b[1;2A", "\x1b[1;2A"},
      {"keypad 8, Enter, minus", "\x1bOx\x1bOM\x1bOm", "8\r-", "\x1bOx\x1bOM\x1bOm"},
      {"Enter, Tab, Backspace, Ctrl-H, line feed", "\r\t\x7f\b\n", "\r\t\x7f\b\n", "\r\t\x7f\b\n"},
      {"Esc alone, after a quiet time", "\x1b", "\x1b", "\x1b"},
      {"Alt-x, Alt-Enter", "\x1bx\x1b\r", "\x1bx\x1b\r", "\x1bx\x1b\r"},
      {"text, UTF-8 and a character the PC lacks", "a\xc3\xa9\xe2\x82\xac!", "a\xc3\xa9\xe2\x82\xac!",
       "a\xc3\xa9\xe2\x82\xac!"},
      {"a byte that is no UTF-8", "\xff", "\xff", "\xff"},
      {"a sequence the decoder has no name for", "\x1b[99~\x1b[1;5;7x", "\x1b[99~\x1b[1;5;7x", "\x1b[99~\x1b[1;5;7x"},
      {"a paste", "\x1b[200~ls\r\x1b[201~", "ls\r", "\x1b[200~ls\r\x1b[201~"},
      {"Ctrl-Space", std::string("\0", 1), std::string("\0", 1), std::string("\0", 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Passed("", c.typed)), Hex(c.normal)) << c.what;
    EXPECT_EQ(Hex(Passed(kApplication, c.typed)), Hex(c.application)) << c.what << ", in application modes";
  }
  // Newline mode: Enter as carriage return and line feed.
  EXPECT_EQ(Passed("\x1b[20h", "\r"), "\r\n");
}

TEST(TypedKeys, TheSaveKeyIsCountedAndNeverPassed) {
  int presses = 0;
  // F12 between other keys, twice; Shift-F12 is the program's. F1 in two of
  // the forms terminals send it.
  EXPECT_EQ(Hex(Passed("", "a\x1b[24~b\x1b[24~\x1b[24;2~", &presses)), Hex("ab\x1b[24;2~"));
  EXPECT_EQ(presses, 2);
  VtermScreen screen(25, 80);
  TypedKeys f1(1, {});
  f1.Feed("\x1bOPx\x1b[11~", 5.0);
  EXPECT_EQ(f1.TakeForProgram(screen, presses), "x");
  EXPECT_EQ(presses, 2);
}

// A sequence cut between reads is one key; a lone Esc waits for the quiet
// time, and the key after a pause is a key of its own.
TEST(TypedKeys, ASequenceCutBetweenReadsIsOneKeyAndAnEscWaitsForTheQuiet) {
  VtermScreen screen(25, 80);
  screen.Feed("\x1b[?1h");
  TypedKeys keys(12, {});
  int presses = 0;
  keys.Feed("\x1b", 1.0);
  keys.Feed("[", 1.01);
  EXPECT_EQ(keys.TakeForProgram(screen, presses), "");
  keys.Feed("B", 1.02);
  EXPECT_EQ(keys.TakeForProgram(screen, presses), "\x1bOB");
  keys.Feed("\x1b", 2.0);
  ASSERT_TRUE(keys.DecisionTime().has_value());
  keys.Decide(2.01);
  EXPECT_EQ(keys.TakeForProgram(screen, presses), "");
  keys.Decide(*keys.DecisionTime());
  EXPECT_EQ(keys.TakeForProgram(screen, presses), "\x1b");
  keys.Feed("\x1b", 3.0);
  keys.Feed("[B", 3.5);  // after a pause: Esc, then what was typed
  keys.Decide(4.0);
  EXPECT_EQ(Hex(keys.TakeForProgram(screen, presses)), Hex("\x1b[B"));
}

// What the user's terminal answers is never a key: keys typed before and
// after an answer go on in their order, the answers are handed out apart.
TEST(TypedKeys, AnswersOfTheTerminalAreNeverKeys) {
  VtermScreen screen(25, 80);
  TypedKeys keys(12, {});
  keys.Expect(slidaroo::AnswerKind::kDeviceAttributes, 10.0);
  keys.Feed("a\x1bP1$r48:2:1:2:3m\x1b\\b\x1b]4;255;rgb:ee/ee/ee\x07\x1b[?62;22c\x1b[Bc", 1.0);
  keys.Decide(5.0);
  int presses = 0;
  EXPECT_EQ(Hex(keys.TakeForProgram(screen, presses)), Hex("ab\x1b[Bc"));
  std::vector<slidaroo::AnswerKind> kinds;
  while (const auto answer = keys.NextAnswer()) kinds.push_back(answer->kind);
  EXPECT_EQ(kinds, (std::vector<slidaroo::AnswerKind>{slidaroo::AnswerKind::kControlString,
                                                       slidaroo::AnswerKind::kControlString,
                                                       slidaroo::AnswerKind::kDeviceAttributes}));
  EXPECT_EQ(keys.Awaited(slidaroo::AnswerKind::kDeviceAttributes, 2.0), 0);
}

}  // namespace
}  // namespace slidekit
