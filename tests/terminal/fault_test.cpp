// Terminal faults in a pseudo-terminal: input or output lost in the middle of a
// show (status 129, the terminal that remains handed back), a burst of resizes,
// a hundred keys in one read, and a terminal that never answers the cursor
// position report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "capture/child_process.h"
#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

// A second pseudo-terminal of 25 x 80, for a run whose input or output is
// another terminal than the session's; its output is read and dropped.
class SecondTerminal {
 public:
  SecondTerminal() {
    // Its master is not inherited by the program: its hang-up must be the
    // last close. The program opens the slave by its name.
    const slidekit::PseudoTerminal terminal = slidekit::OpenPseudoTerminal(25, 80);
    master_ = terminal.master;
    name_ = terminal.slaveName;
    close(terminal.slave);
  }
  ~SecondTerminal() { HangUp(); }
  SecondTerminal(const SecondTerminal&) = delete;
  SecondTerminal& operator=(const SecondTerminal&) = delete;

  const std::string& Name() const { return name_; }
  std::size_t Drain() {
    char buffer[4096];
    pollfd fd{master_, POLLIN, 0};
    while (master_ >= 0 && poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      drained_ += static_cast<std::size_t>(n);
    }
    return drained_;
  }
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string name_;
  std::size_t drained_ = 0;
};

// A show of ten raw screens, each naming itself on its first row, in a folder.
void WriteShow(const TemporaryFolder& folder) {
  auto screen = [&](const std::string& name, const std::string& text) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) {
      bytes += i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
      bytes += '\x1e';
    }
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  screen("Banner.scp", "THE-BANNER");
  for (int n = 0; n <= 9; ++n) screen("s" + std::to_string(n) + ".scp", "SCREEN-" + std::to_string(n) + "-SHOWN");
}

PtyOptions InFolder(const TemporaryFolder& folder) {
  PtyOptions options;
  options.workingDirectory = folder.Path();
  return options;
}

const std::string kDemo = SLIDAROO_DEMO_EXE;

TEST(TerminalFaults, LostInputOrOutputMidShowEndsWith129AndHandsBackWhatRemains) {
  TemporaryFolder folder;
  WriteShow(folder);
  {  // the terminal hangs up while a screen waits
    PtySession s({kDemo}, InFolder(folder));
    ASSERT_TRUE(s.WaitForText("THE-BANNER"));
    s.HangUp();
    EXPECT_EQ(s.WaitForExit(5), 129);
  }
  {  // input ends (its terminal is gone) while the output terminal remains
    SecondTerminal input;
    PtySession s({"/bin/sh", "-c", "exec " + kDemo + " <" + input.Name()}, InFolder(folder));
    ASSERT_TRUE(s.WaitForText("THE-BANNER"));
    input.HangUp();
    EXPECT_EQ(s.WaitForExit(5), 129);
    EXPECT_TRUE(s.Screen().Contains("THE-BANNER")) << "what was drawn stays";
    EXPECT_TRUE(s.Screen().CursorVisible());
  }
  {  // output fails (its terminal is gone) while the input terminal remains
    SecondTerminal output;
    PtySession s({"/bin/sh", "-c", "exec " + kDemo + " >" + output.Name()}, InFolder(folder));
    bool drawn = false;
    for (int i = 0; i < 100 && !drawn; ++i) {
      s.Drain(0.05);
      drawn = output.Drain() > 0;  // the banner, in one write
    }
    ASSERT_TRUE(drawn) << "the banner went to the second terminal";
    output.HangUp();
    s.Send("x");  // the next screen is written to a terminal that is gone
    EXPECT_EQ(s.WaitForExit(5), 129);
    EXPECT_TRUE(s.InLineModeWithEcho()) << "the input terminal is handed back in line mode";
  }
}

TEST(TerminalFaults, ABurstOfResizesEndsInOneRepaintOfVideoMemory) {
  PtySession s({kDemo, "A", "B", "C"});
  ASSERT_TRUE(s.WaitForText("\u2588\u2584\u2584\u2584"));
  std::vector<std::string> page;
  for (int r = 0; r < 25; ++r) page.push_back(s.Screen().RowText(r));

  const std::size_t before = s.Output().size();
  const int sizes[][2] = {{20, 50}, {40, 132}, {10, 30}, {25, 81}, {60, 200}, {24, 79}, {1, 1}};
  for (int i = 0; i < 30; ++i) s.Resize(sizes[i % 7][0], sizes[i % 7][1]);
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitFor([&](const VtermScreen& t) {
    for (int r = 0; r < 25; ++r)
      if (t.RowText(r) != page[static_cast<std::size_t>(r)]) return false;
    return true;
  })) << "the last repaint shows video memory";
  s.Drain(0.5);
  const std::size_t settled = s.Output().size();
  s.Drain(0.5);
  EXPECT_EQ(s.Output().size(), settled) << "the repaints stop once the size holds";
  const std::string burst = s.Output().substr(before);
  std::size_t clears = 0;
  for (auto at = burst.find("\x1b[2J"); at != std::string::npos; at = burst.find("\x1b[2J", at + 1)) ++clears;
  EXPECT_GE(clears, 1u);
  EXPECT_LE(clears, 31u) << "no more repaints than resizes";
  s.Send("x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalFaults, AHundredKeysInOneReadAreActedOnInOrder) {
  TemporaryFolder folder;
  WriteShow(folder);
  PtySession s({kDemo}, InFolder(folder));
  ASSERT_TRUE(s.WaitForText("THE-BANNER"));

  // Next ("x"), back one page (PgUp) and rewind (Home), as xterm sends them;
  // the first key leaves the banner for screen 0.
  std::string keys = "x";
  int screen = 0;
  for (int k = 1; k < 100; ++k) {
    const int pick = (k * 7 + k / 3) % 10;
    if (pick == 0 && screen > 0) {
      keys += "\x1b[H";
      screen = 0;
    } else if (pick < 4 || screen == 9) {
      keys += "\x1b[5~";
      screen = screen > 0 ? screen - 1 : 0;
    } else {
      keys += "x";
      ++screen;
    }
  }
  s.Send(keys);
  const std::string expected = "SCREEN-" + std::to_string(screen) + "-SHOWN";
  EXPECT_TRUE(s.WaitFor([&](const VtermScreen& t) { return t.RowText(0).rfind(expected, 0) == 0; }, 20));
  s.Drain(1.0);
  EXPECT_EQ(s.Screen().RowText(0).rfind(expected, 0), 0u) << "the show stays on the screen the keys lead to";
  s.Send("\x1b");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalFaults, ATerminalThatNeverAnswersGetsColumnOneAtOnce) {
  TemporaryFolder folder;
  PtyOptions options = InFolder(folder);
  options.answerQueries = false;
  // The cursor stands at column 61; without an answer the program takes it
  // to be column 1, so the title line starts right there.
  PtySession s({"/bin/sh", "-c", "printf '%060d' 0; exec " + kDemo + " FOO"}, options);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s.WaitForExit(5), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0) << "the wait for an answer is short";
  EXPECT_NE(s.Output().find("\x1b[6n"), std::string::npos) << "the position was asked for";
  EXPECT_EQ(s.Screen().RowText(0).rfind(std::string(60, '0').substr(1) + "0 Tovik", 0), 0u) << s.Screen().RowText(0);
  EXPECT_TRUE(s.Screen().Contains("I don't understand the command {FOO}."));
  EXPECT_TRUE(s.InLineModeWithEcho());
}

}  // namespace
}  // namespace slidaroo::testing

namespace slidaroo::testing {
namespace {

// A slow link: the position report comes after the program stopped waiting
// for it. It is read before the terminal is handed back, so the shell's next
// read finds nothing of it, whatever row it names (row 1 is also Ctrl-F3).
TEST(TerminalFaults, ALateCursorReportIsDrainedBeforeTheTerminalIsHandedBack) {
  for (const std::string report : {"\x1b[12;5R", "\x1b[1;5R"}) {
    SCOPED_TRACE(report.substr(1));
    TemporaryFolder folder;
    PtyOptions options = InFolder(folder);
    options.answerQueries = false;
    const std::string script =
        kDemo + " TIMEOUT; stty -icanon -echo min 0 time 10; head -c 100 | od -An -tx1; echo END";
    PtySession s({"/bin/sh", "-c", script}, options);
    ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return s.Output().find("\x1b[6n") != std::string::npos; }));
    s.Drain(0.2);  // past the 0.1 s the start waits
    s.Send(report.substr(0, 4));
    s.Drain(0.03);
    s.Send(report.substr(4));
    ASSERT_TRUE(s.WaitForText("END"));
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.Screen().Contains("was not able to locate"));
    EXPECT_EQ(s.Output().find(" 1b"), std::string::npos) << "the report reached the shell: " << s.Output();
  }
}

}  // namespace
}  // namespace slidaroo::testing
