// The harness itself, against programs whose behaviour is known.
#include <gtest/gtest.h>

#include <csignal>

#include "support/pty_session.h"
#include "support/virtual_terminal.h"

namespace slidaroo::testing {
namespace {

TEST(PtySession, ShowsWhatAProgramWritesInItsColours) {
  PtySession s({"/bin/sh", "-c", "printf 'hi \\033[31mred\\033[0m'; read x; exit 3"});
  ASSERT_TRUE(s.WaitForText("hi red"));
  EXPECT_EQ(s.Screen().Cell(0, 3).foreground, kPcPalette[4]);
  s.Send("\r");
  EXPECT_EQ(s.WaitForExit(), 3);
  EXPECT_TRUE(s.InLineModeWithEcho());
}

TEST(PtySession, ReportsTheSignalThatEndedTheProgram) {
  PtySession s({"/bin/sh", "-c", "stty raw -echo; echo ready; sleep 30"});
  ASSERT_TRUE(s.WaitForText("ready"));
  EXPECT_FALSE(s.InLineModeWithEcho());
  s.Signal(SIGTERM);
  EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
}

TEST(PtySession, AnswersACursorPositionReport) {
  PtySession s({"/bin/sh", "-c", "stty raw -echo; printf '\\033[3;7H\\033[6n'; dd bs=1 count=6 2>/dev/null | od -c"});
  EXPECT_TRUE(s.WaitForText("[   3   ;   7   R"));
}

// A reader gets a program's output in pieces of any size: a character cut
// between two of them (after other text, or at the start) shows whole, and
// only once its last byte has come.
TEST(VirtualTerminal, ShowsACharacterCutBetweenTwoFeedsWhole) {
  const std::string bytes = "watching  \u263A \x1b[2;1H\u2551\u00E9\U0001F600x";
  VirtualTerminal whole(25, 80);
  whole.Feed(bytes);
  ASSERT_EQ(whole.Cell(0, 10).text, "\u263A");
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    VirtualTerminal split(25, 80);
    split.Feed(bytes.substr(0, cut));
    split.Feed(bytes.substr(cut));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(split.RowText(row), whole.RowText(row)) << "cut at " << cut;
  }
  VirtualTerminal bytewise(25, 80);
  for (char byte : bytes) bytewise.Feed(std::string(1, byte));
  for (int row = 0; row < 2; ++row) EXPECT_EQ(bytewise.RowText(row), whole.RowText(row));
  VirtualTerminal waiting(25, 80);
  waiting.Feed("ab\xE2\x98");
  EXPECT_EQ(waiting.RowText(0).substr(0, 3), "ab ");
  EXPECT_EQ(waiting.CursorColumn(), 2);
  waiting.Feed("\xBA");
  EXPECT_EQ(waiting.Cell(0, 2).text, "\u263A");
}

}  // namespace
}  // namespace slidaroo::testing
