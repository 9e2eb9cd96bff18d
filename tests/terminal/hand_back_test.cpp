// Every way a run ends hands the terminal back, in a pseudo-terminal: each
// signal whose default ends a program (status 128 + its number, line mode and
// echo, the cursor shown and in its own shape), a signal ignored when the
// program started staying ignored, runs in the background (no question, no
// mode changed, never stopped by handing back), and the PC's cursor shape
// while the show runs.
#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <vector>

#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

const std::string kDemo = SLIDAROO_DEMO_EXE;
const char* const kBottomLine = "\u2588\u2584\u2584\u2584";
using Shape = VtermScreen::CursorShape;

PtySession InfoPage(PtyOptions options = {}) { return PtySession({kDemo, "A", "B", "C"}, options); }

TEST(TerminalHandBack, EverySignalThatEndsTheProgramHandsTheTerminalBack) {
  const int signals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU,
                         SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMIN + 5, SIGRTMAX,
                         // faults, sent from outside: put back by the handler, then their own end
                         SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
  for (const int signal : signals) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    PtySession s = InfoPage();
    ASSERT_TRUE(s.WaitForText(kBottomLine));
    ASSERT_FALSE(s.InLineModeWithEcho());
    s.Signal(signal);
    EXPECT_EQ(s.WaitForExit(), 128 + signal);
    EXPECT_TRUE(s.InLineModeWithEcho());
    EXPECT_TRUE(s.Screen().CursorVisible());
    EXPECT_EQ(s.Screen().Shape(), Shape::Block) << "the terminal's own cursor shape back";
    EXPECT_TRUE(s.Screen().Contains("Slidaroo for the count")) << "what was drawn stays";
  }
}

TEST(TerminalHandBack, ASignalIgnoredAtTheStartStaysIgnored) {
  PtySession s({"/bin/sh", "-c", "trap '' USR1; exec " + kDemo + " A B C"});
  ASSERT_TRUE(s.WaitForText(kBottomLine));
  s.Signal(SIGUSR1);
  EXPECT_FALSE(s.WaitForExit(0.5)) << "the run went on";
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.InLineModeWithEcho());
}

TEST(TerminalHandBack, ARunInTheBackgroundAsksNothingAndChangesNoMode) {
  TemporaryFolder folder;
  PtyOptions options;
  options.background = true;
  options.workingDirectory = folder.Path();
  const termios before = [&] {
    PtySession probe({"/bin/true"}, options);
    probe.WaitForExit();
    return probe.TerminalMode();
  }();
  for (const char* word : {"TIMEOUT", "FOO"}) {
    SCOPED_TRACE(word);
    PtySession s({kDemo, word}, options);
    EXPECT_EQ(s.WaitForExit(), 0) << "the run was stopped";
    EXPECT_TRUE(s.Screen().Contains("Tovik Slidaroo v1.00"));
    EXPECT_EQ(s.Output().find("\x1b[6n"), std::string::npos) << "a question from the background";
    const termios after = s.TerminalMode();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
}

TEST(TerminalHandBack, AShowInTheBackgroundLeavesTheTerminalAloneAndEndsWhenKilled) {
  // The shell's job control, as a user's. Continued in the background (bg)
  // the show goes on without the terminal, so a kill ends it there; handing
  // the terminal back does not stop it again, and writes nothing over the
  // shell's lines.
  {
    const std::string script = "set -m; " + kDemo +
                               " A B C; echo \"stopped:$?\"; bg >/dev/null; sleep 0.5; echo \"mark\"; kill %1; "
                               "wait %1; echo \"ended:$?\"";
    PtySession s({"/bin/bash", "-c", script});
    ASSERT_TRUE(s.WaitForText(kBottomLine));
    s.Send("\x1a");  // Ctrl-Z
    ASSERT_TRUE(s.WaitForText("stopped:148"));
    EXPECT_TRUE(s.WaitForText("ended:143", 10));
    EXPECT_EQ(s.WaitForExit(), 0);
    const std::string after = s.Output().substr(s.Output().find("mark"));
    EXPECT_EQ(after.find('\x1b'), std::string::npos) << "the background run wrote to the terminal";
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
  {  // started with "&": nothing is drawn and no mode is set until "fg"
    const std::string script = "set -m; " + kDemo +
                               " A B C & sleep 0.5; echo \"modes:$(stty -a | tr ' ;' '\\n\\n' | grep -c -x -e icanon -e echo)\"; "
                               "fg >/dev/null; echo \"done:$?\"";
    PtySession s({"/bin/bash", "-c", script});
    ASSERT_TRUE(s.WaitForText("modes:"));
    EXPECT_TRUE(s.Screen().Contains("modes:2")) << "the shell's line mode and echo stayed";
    EXPECT_FALSE(s.Screen().Contains(kBottomLine));
    ASSERT_TRUE(s.WaitForText(kBottomLine)) << "brought to the foreground, the page is drawn";
    EXPECT_FALSE(s.InLineModeWithEcho());
    s.Send("x");
    EXPECT_TRUE(s.WaitForText("done:0"));
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
}

TEST(TerminalHandBack, TheCursorIsABlinkingUnderlineWhileTheShowRuns) {
  struct Case {
    const char* name;
    std::string term;
    std::string set, reset;  // what the terminal is sent; empty: no shape at all
  };
  const Case cases[] = {
      {"terminfo Ss and Se", "xterm-256color", "\x1b[3 q", "\x1b[2 q"},
      {"an xterm whose entry has none", "xterm-no-such-entry", "\x1b[3 q", "\x1b[0 q"},
      {"the Linux console", "linux", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const std::string end : {"q", "\x03"}) {
      PtyOptions options;
      options.term = k.term;
      PtySession s = InfoPage(options);
      ASSERT_TRUE(s.WaitForText(kBottomLine));
      if (k.set.empty()) {
        EXPECT_EQ(s.Output().find(" q"), std::string::npos);
        s.Send(end);
        s.WaitForExit();
        continue;
      }
      EXPECT_EQ(s.Screen().Shape(), Shape::Underline);
      EXPECT_TRUE(s.Screen().CursorBlinks());
      EXPECT_NE(s.Output().find(k.set), std::string::npos);
      s.Send(end);
      EXPECT_EQ(s.WaitForExit(), end == "q" ? 0 : 128 + SIGINT);
      EXPECT_EQ(s.Output().rfind(k.reset), s.Output().size() - k.reset.size()) << "the shape handed back last";
      EXPECT_EQ(s.Screen().Shape(), Shape::Block);
    }
  }
  {  // stopped by Ctrl-Z the terminal has its own shape; continued, the PC's
    const std::string script = "set -m; " + kDemo + " A B C; echo \"stopped:$?\"; sleep 0.5; fg >/dev/null; echo \"done:$?\"";
    PtySession s({"/bin/bash", "-c", script});
    ASSERT_TRUE(s.WaitForText(kBottomLine));
    s.Send("\x1a");
    ASSERT_TRUE(s.WaitForText("stopped:148"));
    EXPECT_EQ(s.Screen().Shape(), Shape::Block);
    ASSERT_TRUE(s.WaitFor([](const VtermScreen& t) { return t.Shape() == Shape::Underline; }));
    s.Send("x");
    EXPECT_TRUE(s.WaitForText("done:0"));
    EXPECT_EQ(s.Screen().Shape(), Shape::Block);
  }
}

}  // namespace
}  // namespace slidaroo::testing
