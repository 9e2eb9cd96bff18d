// A terminal too small for a full-screen run at its start, in a
// pseudo-terminal: the one line that says so (rewritten on each resize), the
// run that starts as soon as the terminal is large enough, Esc and Ctrl-C
// while waiting, no terminal on standard input, a terminal whose kernel size
// is 0 x 0, and TERM=dumb; the lines themselves; and the report's clear in
// the terminal's own colours.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "terminal/size_wait.h"

namespace slidaroo::testing {
namespace {

const std::string kDemo = SLIDAROO_DEMO_EXE;

TEST(TerminalSizeLines, SayWhatIsNeededAndWhatThereIsInEightyColumns) {
  struct Case {
    int rows, columns, haveRows, haveColumns, width;
    std::string line;
  };
  const Case cases[] = {
      {25, 80, 24, 80, 80, "Needs 80 columns and 25 rows, has 80 and 24: enlarge the window or press Esc."},
      {24, 80, 1, 1, 80, "Needs 80 columns and 24 rows, has 1 and 1: enlarge the window or press Esc."},
      {25, 80, 24, 999, 999, "Needs 80 columns and 25 rows, has 999 and 24: enlarge the window or press Esc."},
      {25, 80, 9999, 79, 78, "Needs 80x25, has 79x9999: enlarge the window or press Esc."},
      {25, 80, 24, 40, 39, "Needs 80x25, has 40x24: enlarge the"},
      {25, 80, 24, 10, 9, "Needs"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    const std::string line = TooSmallLine(k.rows, k.columns, k.haveRows, k.haveColumns, k.width);
    EXPECT_EQ(line, k.line);
    EXPECT_LE(line.size(), 80u);
    EXPECT_LE(line.size(), static_cast<std::size_t>(k.width));
  }
  EXPECT_LE(TooSmallLine(25, 80, 65535, 65535 - 1, 65535).size(), 80u);
  EXPECT_LE(DumbTerminalLine().size(), 80u);
  EXPECT_LE(NoTerminalLine().size(), 80u);
}

void WriteBanner(const TemporaryFolder& folder) {
  std::string bytes;
  const std::string text = "THE BANNER";
  for (int i = 0; i < 2000; ++i) {
    bytes += i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
    bytes += '\x1e';
  }
  std::ofstream(folder / "Banner.scp", std::ios::binary) << bytes;
}

PtyOptions Small(const TemporaryFolder& folder, int rows = 24, int columns = 80) {
  PtyOptions options;
  options.rows = rows;
  options.columns = columns;
  options.workingDirectory = folder.Path();
  return options;
}

TEST(TerminalSizeWait, AShowStartedTooSmallPlaysOnceTheTerminalGrows) {
  TemporaryFolder folder;
  WriteBanner(folder);
  PtySession s({kDemo}, Small(folder));  // 80 x 24, as most terminals start
  ASSERT_TRUE(s.WaitForText("Needs 80 columns and 25 rows, has 80 and 24: enlarge the window or press Esc."));
  EXPECT_FALSE(s.WaitForExit(0.3)) << "the run waits";
  EXPECT_FALSE(s.InLineModeWithEcho()) << "keys are read while it waits";
  s.Resize(24, 70);  // still too small: the line says so anew, on one line
  ASSERT_TRUE(s.WaitForText("Needs 80x25, has 70x24: enlarge the window or press Esc."));
  EXPECT_FALSE(s.Screen().Contains("has 80 and 24")) << "the old line was rewritten, not added to";
  s.Send("x");  // other keys change nothing
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText("THE BANNER"));
  EXPECT_FALSE(s.Screen().Contains("Needs 80 columns")) << "the line is gone";
  s.Send("\x1b");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.Screen().Contains("completed successfully"));
  EXPECT_TRUE(s.InLineModeWithEcho());
}

TEST(TerminalSizeWait, EscOrASignalEndsTheWait) {
  TemporaryFolder folder;
  WriteBanner(folder);
  for (const auto& [keys, status] : {std::pair<std::string, int>{"\x1b", 255}, {"\x03", 128 + SIGINT}}) {
    SCOPED_TRACE(status);
    PtySession s({kDemo}, Small(folder, 24, 80));
    ASSERT_TRUE(s.WaitForText("Needs 80 columns and 25 rows"));
    s.Send(keys);
    EXPECT_EQ(s.WaitForExit(), status);
    EXPECT_TRUE(s.InLineModeWithEcho());
    EXPECT_TRUE(s.Screen().Contains("Needs 80 columns and 25 rows")) << "the line stays";
    EXPECT_EQ(s.Screen().CursorColumn(), 0) << "the shell's prompt goes below it";
    EXPECT_FALSE(s.Screen().Contains("THE BANNER"));
  }
}

TEST(TerminalSizeWait, WithoutATerminalOnInputTheRunIsRefusedAtOnce) {
  TemporaryFolder folder;
  WriteBanner(folder);
  PtySession s({"/bin/sh", "-c", kDemo + " </dev/null"}, Small(folder));
  EXPECT_EQ(s.WaitForExit(3), 255);
  EXPECT_TRUE(s.Screen().Contains("Slidaroo needs a terminal on standard input and output."));
  EXPECT_FALSE(s.Screen().Contains("THE BANNER"));
}

TEST(TerminalSizeWait, ATerminalWithoutAKernelSizeIsAskedNotGuessed) {
  TemporaryFolder folder;
  WriteBanner(folder);
  {  // it answers: 25 x 80 is enough, whatever terminfo's default size says
    PtyOptions options = Small(folder, 25, 80);
    options.sizeUnknown = true;
    PtySession s({kDemo}, options);
    ASSERT_TRUE(s.WaitForText("THE BANNER"));
    EXPECT_NE(s.Output().find("\x1b[999;999H"), std::string::npos) << "the size was asked for";
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
  {  // it answers 24 x 80: the run waits, and says what there is
    PtyOptions options = Small(folder, 24, 80);
    options.sizeUnknown = true;
    PtySession s({kDemo}, options);
    ASSERT_TRUE(s.WaitForText("Needs 80 columns and 25 rows, has 80 and 24"));
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 255);
  }
  {  // it does not answer: the size is not known, and the show runs
    PtyOptions options = Small(folder, 25, 80);
    options.sizeUnknown = true;
    options.answerQueries = false;
    PtySession s({kDemo}, options);
    ASSERT_TRUE(s.WaitForText("THE BANNER"));
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

TEST(TerminalSizeWait, TermDumbIsToldWhatIsWrong) {
  PtyOptions options;
  options.term = "dumb";
  PtySession s({kDemo, "HELP"}, options);
  EXPECT_EQ(s.WaitForExit(), 255);
  EXPECT_TRUE(s.Screen().Contains("TERM=dumb says this terminal cannot move its cursor: set TERM to its real type."));
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace slidaroo::testing

namespace slidaroo::testing {
namespace {

// The success report clears the screen in the colours found at start, which
// stand for the terminal's own: a light terminal gets its own background
// back, in the 80 x 25 and beside it, and the report keeps its light green
// on black.
TEST(TerminalUserColours, TheReportsClearIsInTheTerminalsDefaultColours) {
  TemporaryFolder folder;
  WriteBanner(folder);
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    SCOPED_TRACE(columns);
    for (const char* term : {"xterm-256color", "xterm"}) {
      SCOPED_TRACE(term);
      PtyOptions options = Small(folder, rows, columns);
      options.term = term;
      PtySession s({kDemo}, options);
      ASSERT_TRUE(s.WaitForText("THE BANNER"));
      s.Send("\x1b");
      EXPECT_EQ(s.WaitForExit(), 0);
      const VtermScreen& t = s.Screen();
      ASSERT_TRUE(t.RowText(0).rfind(" Tovik Slidaroo 1.00 completed successfully.", 0) == 0) << t.RowText(0);
      const VtermCell report = t.Cell(0, 1);
      EXPECT_FALSE(report.defaultForeground || report.defaultBackground);
      if (std::string(term) == "xterm") {
        EXPECT_EQ(report.foreground, kPcPalette[10]) << "24-bit, as the answers showed";
      }
      for (const auto& [r, c] : {std::pair{0, 60}, std::pair{5, 10}, std::pair{24, 79}, std::pair{rows - 1, columns - 1}}) {
        const VtermCell cell = t.Cell(r, c);
        EXPECT_EQ(cell.text, " ");
        EXPECT_TRUE(cell.defaultBackground) << "row " << r << " column " << c << " is not the terminal's own";
      }
    }
  }
}

}  // namespace
}  // namespace slidaroo::testing
