// The colour question at the start of a full-screen run, in a pseudo-terminal
// whose answers the test writes itself, as xterm, a 256-colour terminal, a
// terminal that answers only the device attributes and one that answers
// nothing would: the colours the show then uses, how long the start waits,
// answers split over reads or arriving late (never keys, never left for the
// shell), and the runs that ask nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

const std::string kDemo = SLIDAROO_DEMO_EXE;
const std::string kFence = "\x1b[c";  // the device-attributes request, sent last
const std::string kRenditionQuestion = "\x1bP$qm\x1b\\";

const std::string kXtermRendition = "\x1bP1$r0;48:2::1:2:3m\x1b\\";
const std::string kPaletteColour = "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\";
const std::string kAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A show whose banner is "BROWN" in brown on black, then Esc ends it.
void WriteBrownShow(const TemporaryFolder& folder) {
  std::string bytes;
  const std::string text = "BROWN";
  for (int i = 0; i < 2000; ++i) {
    bytes += i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
    bytes += '\x06';
  }
  std::ofstream(folder / "Banner.scp", std::ios::binary) << bytes;
}

// Screen 0, "GREEN": shown only when a key other than Esc leaves the banner.
void WriteScreenZero(const TemporaryFolder& folder) {
  std::string bytes;
  const std::string text = "GREEN";
  for (int i = 0; i < 2000; ++i) {
    bytes += i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
    bytes += '\x02';
  }
  std::ofstream(folder / "s0.scp", std::ios::binary) << bytes;
}

PtyOptions Xterm(const TemporaryFolder& folder) {
  PtyOptions options;
  options.term = "xterm";  // 8 colours in terminfo, no COLORTERM: an xterm as it comes
  options.workingDirectory = folder.Path();
  options.answerQueries = false;  // the test answers
  return options;
}

bool Asked(const PtySession& s) { return s.Output().find(kFence) != std::string::npos; }

enum class Shown { Exact, Palette, Ansi };

Shown HowBrownShows(const PtySession& s) {
  const VtermCell cell = s.Screen().Cell(0, 0);
  EXPECT_EQ(cell.text, "B");
  if (cell.paletteForeground < 0) {
    EXPECT_EQ(cell.foreground, (Rgb{170, 85, 0}));
    return Shown::Exact;
  }
  return cell.paletteForeground >= 16 ? Shown::Palette : Shown::Ansi;
}

TEST(TerminalColourQuestion, TheAnswersChooseTheColours) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // written one after another, a pause between
    double pause;
    Shown shown;
  };
  const Case cases[] = {
      {"xterm", {kXtermRendition + kPaletteColour + kAttributes}, 0, Shown::Exact},
      {"a 256-colour terminal", {"\x1bP0$r\x1b\\" + kPaletteColour + kAttributes}, 0, Shown::Palette},
      {"the background as a palette index", {"\x1bP1$r0;48;5;16m\x1b\\" + kAttributes}, 0, Shown::Palette},
      {"only the device attributes", {kAttributes}, 0, Shown::Ansi},
      {"split over reads",
       {"\x1bP1$r0;4", "8:2::1:", "2:3m\x1b", "\\\x1b]4;255;rgb:ee", "ee/eeee/eeee\x1b\\\x1b[?6", "4;1c"},
       0.02,
       Shown::Exact},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TemporaryFolder folder;
    WriteBrownShow(folder);
    PtySession s({kDemo}, Xterm(folder));
    ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return Asked(s); }));
    EXPECT_NE(s.Output().find(kRenditionQuestion), std::string::npos);
    for (const auto& piece : k.pieces) {
      s.Send(piece);
      s.Drain(k.pause);
    }
    ASSERT_TRUE(s.WaitForText("BROWN"));
    EXPECT_EQ(HowBrownShows(s), k.shown);
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
}

TEST(TerminalColourQuestion, ATerminalThatAnswersNothingDelaysTheStartByAtMostATenthOfASecond) {
  TemporaryFolder folder;
  WriteBrownShow(folder);
  PtySession s({kDemo}, Xterm(folder));
  ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return Asked(s); }));
  const double asked = Now();
  ASSERT_TRUE(s.WaitForText("BROWN"));
  // 0.1 s of waiting, and the rest is this machine's load.
  EXPECT_LT(Now() - asked, 0.6);
  EXPECT_EQ(HowBrownShows(s), Shown::Ansi);
  s.Send("\x1b");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalColourQuestion, LateAnswersAreNeverKeysAndNeverReachTheShell) {
  TemporaryFolder folder;
  WriteBrownShow(folder);
  {  // answers that come while the show runs: the banner stays, as for no key
    PtySession s({kDemo, "A", "B", "C"}, Xterm(folder));
    ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return Asked(s); }));
    ASSERT_TRUE(s.WaitForText("Slidaroo"));
    s.Send(kXtermRendition);
    s.Drain(0.05);
    s.Send(kPaletteColour + kAttributes + "\x1bP1$r0m\x1b\\\x1b]11;rgb:0000/0000/0000\x07\x1b[?1;2c\x1b[>1;2;3c");
    EXPECT_FALSE(s.WaitForExit(1.0)) << "an answer was taken as a key";
    s.Send("q");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
  {  // answers that come after the page was closed are read before the
     // terminal is handed back: the shell's next read finds nothing
    const std::string script = kDemo +
                               " A B C; stty -icanon -echo min 0 time 10; head -c 100 | od -An -tx1; "
                               "echo END";
    PtySession s({"/bin/sh", "-c", script}, Xterm(folder));
    ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return Asked(s); }));
    ASSERT_TRUE(s.WaitForText("Slidaroo"));
    s.Send("q");
    s.Drain(0.1);
    s.Send(kXtermRendition + kPaletteColour + kAttributes);
    ASSERT_TRUE(s.WaitForText("END"));
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_EQ(s.Output().find(" 1b"), std::string::npos) << "an answer reached the shell: " << s.Output();
  }
}

// Esc typed before the program starts waits in the terminal's input; the
// answers to the colour question come right behind it. It is still the Esc
// key (neither lost nor Alt-Esc), taken in the first pass of the first wait:
// the banner and the information page end at once, and screen 0 never comes.
TEST(TerminalColourQuestion, AnEscTypedAheadOfTheAnswersEndsTheRunAtOnce) {
  TemporaryFolder folder;
  WriteBrownShow(folder);
  WriteScreenZero(folder);
  const struct {
    const char* name;
    std::string words;
  } cases[] = {
      {"the banner", ""},
      {"the information page", " HELP"},
  };
  const std::pair<const char*, std::string> answerSets[] = {
      {"as xterm answers", kXtermRendition + kPaletteColour + kAttributes},
      {"the device attributes alone", kAttributes},
  };
  for (const auto& k : cases) {
    for (const auto& [how, answers] : answerSets) {
      SCOPED_TRACE(std::string(k.name) + ", " + how);
      PtySession s({"/bin/sh", "-c", "sleep 0.3; exec " + kDemo + k.words}, Xterm(folder));
      s.Send("\x1b");  // while the shell sleeps: before the program starts
      ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return Asked(s); }));
      s.Send(answers);  // in one write, as a terminal answers
      EXPECT_EQ(s.WaitForExit(1.5), 0) << "the Esc typed ahead was lost";
      EXPECT_EQ(s.Output().find("GREEN"), std::string::npos) << "the banner was left by another key than Esc";
      EXPECT_TRUE(s.InLineModeWithEcho());
    }
  }
}

// A terminal that floods the program with well-formed answers (every 20 ms
// for 3 s): none is a key, and an Esc typed among them, whichever answer
// follows it at once, still ends the show on the banner.
TEST(TerminalColourQuestion, AnEscAmongAFloodOfAnswersEndsTheShow) {
  TemporaryFolder folder;
  WriteBrownShow(folder);
  WriteScreenZero(folder);
  const std::string answers[] = {kAttributes, kXtermRendition, kPaletteColour, "\x1b[24;80R"};
  constexpr int kRounds = 150;
  for (const int escAt : {40, 41, 42}) {
    SCOPED_TRACE("Esc before answer " + std::to_string(escAt % 4));
    PtySession s({kDemo}, Xterm(folder));
    ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return Asked(s); }));
    s.Send(kXtermRendition + kPaletteColour + kAttributes);
    ASSERT_TRUE(s.WaitForText("BROWN"));
    std::optional<int> status;
    int endedAt = -1;
    for (int i = 0; i < kRounds && !status; ++i) {
      if (i == escAt) s.Send("\x1b");  // an answer follows it at once
      s.Send(answers[i % 4]);
      s.Drain(0.02);
      status = s.WaitForExit(0);
      if (status) endedAt = i;
    }
    if (!status) status = s.WaitForExit(1.0);
    ASSERT_TRUE(status) << "the Esc was lost among the answers";
    EXPECT_EQ(*status, 0);
    EXPECT_GE(endedAt, escAt) << "an answer was taken as a key";
    EXPECT_EQ(s.Output().find("GREEN"), std::string::npos) << "the banner was left by another key than Esc";
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
}

TEST(TerminalColourQuestion, RunsThatNeedNoAnswerAskNothing) {
  TemporaryFolder folder;
  WriteBrownShow(folder);
  struct Case {
    const char* name;
    std::string term;
    std::vector<std::string> environment;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"256 colours in terminfo", "xterm-256color", {}, {}},
      {"COLORTERM says 24-bit", "xterm", {"COLORTERM=truecolor"}, {}},
      {"NO_COLOR", "xterm", {"NO_COLOR=1"}, {}},
      {"the Linux console", "linux", {}, {}},
      {"a stream run", "xterm", {}, {"TIMEOUT"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PtyOptions options = Xterm(folder);
    options.term = k.term;
    options.extraEnvironment = k.environment;
    options.answerQueries = true;
    std::vector<std::string> argv = {kDemo};
    argv.insert(argv.end(), k.words.begin(), k.words.end());
    PtySession s(argv, options);
    if (k.words.empty()) {
      ASSERT_TRUE(s.WaitForText("BROWN"));
      s.Send("\x1b");
    }
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_EQ(s.Output().find(kFence), std::string::npos);
    EXPECT_EQ(s.Output().find(kRenditionQuestion), std::string::npos);
  }
}

}  // namespace
}  // namespace slidaroo::testing
