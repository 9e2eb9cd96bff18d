// The harness itself, against programs whose behaviour is known.
#include <gtest/gtest.h>

#include <csignal>

#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

TEST(PtySession, ShowsWhatAProgramWritesInItsColours) {
  PtySession s({"/bin/sh", "-c", "printf 'hi \\033[31mred\\033[0m'; read x; exit 3"});
  ASSERT_TRUE(s.WaitForText("hi red"));
  // Column 3 is the r of "red", after the three cells of "hi "; ANSI red is colour 4 in the PC's
  // order.
  EXPECT_EQ(s.Screen().Cell(0, 3).foreground, kPcPalette[4]);
  // The terminal's line mode turns the return into the newline that read waits for.
  s.Send("\r");
  EXPECT_EQ(s.WaitForExit(), 3);
  EXPECT_TRUE(s.InLineModeWithEcho());
}

TEST(PtySession, ReportsTheSignalThatEndedTheProgram) {
  // "ready" comes after stty, so once it shows, the mode is already raw.
  PtySession s({"/bin/sh", "-c", "stty raw -echo; echo ready; sleep 30"});
  ASSERT_TRUE(s.WaitForText("ready"));
  EXPECT_FALSE(s.InLineModeWithEcho());
  s.Signal(SIGTERM);
  EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
}

TEST(PtySession, AnswersACursorPositionReport) {
  // The answer ESC [ 3 ; 7 R is six bytes, hence count=6.
  PtySession s({"/bin/sh", "-c", "stty raw -echo; printf '\\033[3;7H\\033[6n'; dd bs=1 count=6 2>/dev/null | od -c"});
  EXPECT_TRUE(s.WaitForText("[   3   ;   7   R"));
}

}  // namespace
}  // namespace slidaroo::testing
