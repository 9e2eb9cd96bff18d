// Demo.exe in a pseudo-terminal, as a user runs it: what the terminal shows,
// the keys of several terminals, the size check, signals, stops, resizes and
// a lost terminal, and the terminal's mode when the program has ended.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>
#include <string>

#include "support/outside_programs.h"
#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

const char* const kInfoBody = "Slidaroo for the count and desired timeout delay.";
const char* const kBottomLine = "\u2588\u2584\u2584\u2584";

PtySession InfoPage(PtyOptions options = {}) { return PtySession({SLIDAROO_DEMO_EXE, "A", "B", "C"}, options); }

std::vector<std::string> Rows(const VtermScreen& t, int count) {
  std::vector<std::string> rows;
  for (int r = 0; r < count; ++r) rows.push_back(t.RowText(r));
  return rows;
}

TEST(TerminalEndToEnd, DrawsTheInformationPageInEachKindOfTerminal) {
  enum class Colours { Exact, Palette, Monochrome };
  struct Case {
    std::string term;
    std::vector<std::string> environment;
    Colours colours;
  };
  const Case cases[] = {
      {"xterm-256color", {"COLORTERM=truecolor"}, Colours::Exact},
      {"xterm-256color", {}, Colours::Palette},
      {"xterm", {}, Colours::Exact},  // 16 colours; the emulator's palette holds the PC colours
      {"linux", {}, Colours::Exact},
      {"screen", {}, Colours::Exact},
      {"tmux-256color", {}, Colours::Palette},
      {"rxvt-unicode", {}, Colours::Exact},
      {"", {}, Colours::Exact},  // TERM unset: ANSI colours
      {"xterm-256color", {"NO_COLOR=1"}, Colours::Monochrome},
      {"vt100", {}, Colours::Monochrome},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("TERM=" + k.term + (k.environment.empty() ? "" : " " + k.environment[0]));
    PtyOptions options;
    options.term = k.term;
    options.extraEnvironment = k.environment;
    PtySession s = InfoPage(options);
    ASSERT_TRUE(s.WaitForText(kBottomLine));
    const VtermScreen& t = s.Screen();
    EXPECT_TRUE(t.RowText(13).find(kInfoBody) != std::string::npos);
    EXPECT_EQ(t.Cell(0, 1).text, "\u2580");
    const VtermCell title = t.Cell(1, 11);  // "Slidaroo", yellow on blue
    const VtermCell body = t.Cell(4, 3);    // "Displays", blue on light grey
    EXPECT_EQ(title.text, "S");
    switch (k.colours) {
      case Colours::Exact:
        EXPECT_EQ(title.foreground, kPcPalette[14]);
        EXPECT_EQ(title.background, kPcPalette[1]);
        EXPECT_EQ(body.foreground, kPcPalette[1]);
        EXPECT_EQ(body.background, kPcPalette[7]);
        break;
      case Colours::Palette:
        EXPECT_GE(title.paletteForeground, 16);
        EXPECT_GE(title.paletteBackground, 16);
        break;
      case Colours::Monochrome:
        EXPECT_TRUE(title.bold && !title.underline && title.defaultForeground && title.defaultBackground);
        EXPECT_TRUE(body.underline && !body.bold && body.defaultForeground && body.defaultBackground);
        break;
    }
    EXPECT_EQ(s.Output().find("\x1b[6n"), std::string::npos) << "a full-screen run asks no position";
    EXPECT_EQ(s.Output().find("\x1b[?1049h"), std::string::npos) << "the main screen, not the alternate one";
    s.Send("q");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.InLineModeWithEcho());
    EXPECT_TRUE(t.RowText(13).find(kInfoBody) != std::string::npos) << "the page stays";
    EXPECT_EQ(t.CursorRow(), 24);
    EXPECT_EQ(t.CursorColumn(), 0);
    EXPECT_TRUE(t.CursorVisible());
  }
}

TEST(TerminalEndToEnd, ChecksTheSizeBeforeDrawing) {
  {  // 24 rows are enough for the page
    PtyOptions options;
    options.rows = 24;
    PtySession s = InfoPage(options);
    ASSERT_TRUE(s.WaitForText(kBottomLine));
    EXPECT_NE(s.Screen().RowText(0).find("\u2588\u2580\u2580"), std::string::npos) << "nothing scrolled";
    s.Send(" ");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
  struct Case {
    int rows, columns;
    std::vector<std::string> words;
    std::string need;
  };
  const Case cases[] = {
      {23, 80, {"A", "B", "C"}, "Needs 80 columns and 24 rows, has 80 and 23: enlarge the window or press Esc."},
      {24, 79, {"HELP"}, "Needs 80 columns and 24 rows, has 79 and 24: enlarge the window or press Esc."},
      {24, 80, {}, "Needs 80 columns and 25 rows, has 80 and 24: enlarge the window or press Esc."},  // the demo
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.need);
    PtyOptions options;
    options.rows = k.rows;
    options.columns = k.columns;
    std::vector<std::string> argv = {SLIDAROO_DEMO_EXE};
    argv.insert(argv.end(), k.words.begin(), k.words.end());
    PtySession s(argv, options);
    // The run waits for the terminal to grow; Esc ends it.
    ASSERT_TRUE(s.WaitForText(k.need)) << s.Output();
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 255);
    EXPECT_EQ(s.Output().find("\x1b[H"), std::string::npos) << "nothing but the one line";
    EXPECT_EQ(s.Output().find("\x1b[2J"), std::string::npos) << "nothing but the one line";
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
}

TEST(TerminalEndToEnd, WritesStreamLinesAtTheCursorAndEndsOnOverflow) {
  TemporaryFolder folder;
  PtyOptions options;
  options.workingDirectory = folder.Path();
  {  // the start column comes from the terminal's answer: " v" fits, "1.00" does not
    PtySession s({"/bin/sh", "-c", "printf '%060d' 0; exec " SLIDAROO_DEMO_EXE " TIMEOUT"}, options);
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_NE(s.Screen().RowText(0).find("000 Tovik Slidaroo v"), std::string::npos) << s.Screen().RowText(0);
    EXPECT_EQ(s.Screen().RowText(1).rfind("1.00  working . . .", 0), 0u) << s.Screen().RowText(1);
    EXPECT_TRUE(s.Screen().Contains("was not able to locate DEMO.exe"));
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
  {  // bytes of a command word show as glyphs; byte 7 alone acts, as the bell
    PtySession s({SLIDAROO_DEMO_EXE, "X\x1b[2J\x1b]0;t\x07\x9bY"}, options);
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.Screen().Contains("{X\u2190[2J\u2190]0;T?Y}")) << s.Screen().RowText(1);
    EXPECT_TRUE(s.Screen().Contains("Tovik Slidaroo v")) << "nothing was cleared";
    EXPECT_EQ(s.Screen().Bells(), 1);
  }
  {  // a terminal that does not answer: column 1 after a short wait
    options.answerQueries = false;
    PtySession s({SLIDAROO_DEMO_EXE, "TIMEOUT", "40000"}, options);
    EXPECT_EQ(s.WaitForExit(3), 255);
    EXPECT_TRUE(s.Screen().Contains("Overflow"));
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
}

TEST(TerminalEndToEnd, SignalsEndTheRunWithTheTerminalInLineMode) {
  struct Case {
    const char* name;
    std::string keys;  // typed, or empty to send `signal` from outside
    int signal;
  };
  const Case cases[] = {
      {"Ctrl-C", "\x03", SIGINT}, {"Ctrl-\\", "\x1c", SIGQUIT}, {"SIGINT", "", SIGINT},
      {"SIGTERM", "", SIGTERM},   {"SIGHUP", "", SIGHUP},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PtySession s = InfoPage();
    ASSERT_TRUE(s.WaitForText(kBottomLine));
    ASSERT_FALSE(s.InLineModeWithEcho());
    if (k.keys.empty()) s.Signal(k.signal);
    else s.Send(k.keys);
    EXPECT_EQ(s.WaitForExit(), 128 + k.signal);
    EXPECT_TRUE(s.InLineModeWithEcho());
    EXPECT_TRUE(s.Screen().Contains(kInfoBody)) << "what was drawn stays";
    EXPECT_EQ(s.Screen().CursorRow(), 24) << "below the last row drawn";
    EXPECT_EQ(s.Screen().CursorColumn(), 0);
    EXPECT_TRUE(s.Screen().CursorVisible());
  }
}

TEST(TerminalEndToEnd, EndsWithStatus129WhenTheTerminalGoesAway) {
  PtySession s = InfoPage();
  ASSERT_TRUE(s.WaitForText(kBottomLine));
  s.HangUp();
  EXPECT_EQ(s.WaitForExit(), 129);  // at once, not after a wait for a key that cannot come
}

TEST(TerminalEndToEnd, RepaintsWhenTheTerminalIsResized) {
  PtySession s = InfoPage();
  ASSERT_TRUE(s.WaitForText(kBottomLine));
  const auto page = Rows(s.Screen(), 24);

  s.Resize(20, 50);
  ASSERT_TRUE(s.WaitFor([](const VtermScreen& t) { return t.RowText(0).rfind("\u2588\u2580\u2580", 0) == 0; }));
  s.Resize(25, 80);
  EXPECT_TRUE(s.WaitFor([&](const VtermScreen& t) { return Rows(t, 24) == page; }))
      << "the whole page comes back when the terminal grows again";

  s.Send("x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(TerminalEndToEnd, StopsOnCtrlZAndRepaintsWhenContinued) {
  // A shell with job control, as the user's: it reports the stop and the
  // terminal's mode while the program is stopped, then continues it.
  const std::string script = std::string("set -m; ") + SLIDAROO_DEMO_EXE +
                             " A B C; echo \"stopped:$?\"; "
                             "echo \"modes:$(stty -a | tr ' ;' '\\n\\n' | grep -c -x -e icanon -e echo -e isig)\"; "
                             "fg >/dev/null; echo \"done:$?\"";
  PtySession s({"/bin/bash", "-c", script});
  ASSERT_TRUE(s.WaitForText(kBottomLine));
  const auto page = Rows(s.Screen(), 24);
  s.Send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) { return s.Output().find("modes:") != std::string::npos; }));
  EXPECT_NE(s.Output().find("stopped:148"), std::string::npos);
  EXPECT_NE(s.Output().find("modes:3"), std::string::npos) << "stopped, the terminal is in line mode with echo";
  ASSERT_TRUE(s.WaitFor([&](const VtermScreen& t) { return Rows(t, 24) == page; }))
      << "continued, the page is drawn again in full";
  s.Send("x");
  EXPECT_TRUE(s.WaitForText("done:0"));
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.InLineModeWithEcho());
}

// A folder with a banner and screen 0, each a raw capture of 4000 bytes.
// The banner's second row blinks: "BLINK" in yellow on blue.
void WriteShow(const TemporaryFolder& folder) {
  const auto screen = [&](const std::string& name, const std::string& text, const std::string& blinking) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) {
      const bool second = i >= 80 && i < 80 + static_cast<int>(blinking.size());
      bytes += i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)]
               : second                          ? blinking[static_cast<std::size_t>(i - 80)]
                                                 : ' ';
      bytes += second ? '\x9e' : '\x1e';
    }
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  screen("Banner.scp", "THE BANNER SCREEN", "BLINK");
  screen("s0.scp", "SCREEN NUMBER ZERO", "");
}

// User and system processor time of a running process, in seconds.
double ProcessorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How often a process has been woken: its voluntary and involuntary context
// switches, from /proc.
long ContextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::stol(line.substr(line.find(':') + 1));
  return total;
}

// A run in a terminal loads nothing of the window's libraries: they are
// loaded only when a window opens.
TEST(TerminalEndToEnd, ARunInATerminalLoadsNoWindowLibrary) {
  TemporaryFolder folder;
  WriteShow(folder);
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s({SLIDAROO_DEMO_EXE}, options);
  ASSERT_TRUE(s.WaitForText("THE BANNER SCREEN"));
  std::ifstream maps("/proc/" + std::to_string(s.Pid()) + "/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  ASSERT_NE(mapped.find("libc"), std::string::npos);
  EXPECT_EQ(mapped.find("libSDL2"), std::string::npos);
  EXPECT_EQ(mapped.find("libX11"), std::string::npos);
  s.Signal(SIGTERM);
  EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
}

TEST(TerminalEndToEnd, BlinksAndWaitsWithoutSpinning) {
  TemporaryFolder folder;
  WriteShow(folder);
  PtyOptions options;
  options.workingDirectory = folder.Path();
  options.extraEnvironment = {"COLORTERM=truecolor"};
  PtySession s({SLIDAROO_DEMO_EXE}, options);
  ASSERT_TRUE(s.WaitForText("THE BANNER SCREEN"));
  // The program redraws the blinking cells itself, about every 0.27 s.
  const auto shows = [](const char* text) {
    return [text](const VtermScreen& t) { return t.RowText(1).rfind(text, 0) == 0; };
  };
  EXPECT_TRUE(s.WaitFor(shows("     "), 2));
  EXPECT_TRUE(s.WaitFor(shows("BLINK"), 2));
  EXPECT_TRUE(s.WaitFor(shows("     "), 2));
  EXPECT_EQ(s.Screen().Cell(1, 0).background, kPcPalette[1]) << "the hidden phase keeps the background";

  // Waiting a second for the timeout or a key costs almost no processor time.
  const double before = ProcessorSeconds(s.Pid());
  s.Drain(1.0);
  EXPECT_LT(ProcessorSeconds(s.Pid()) - before, 0.2);
  // It wakes at the blink edges (3.64 a second, each a wake and a write),
  // not at every clock tick (18.2 a second).
  const long switches = ContextSwitches(s.Pid());
  s.Drain(2.0);
  EXPECT_LE(ContextSwitches(s.Pid()) - switches, 2 * 2 * 3.64 + 4) << "in 2 seconds";

  s.Signal(SIGTERM);
  EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
  // The banner fills all 25 rows, so the cursor's line below it scrolled the
  // terminal once.
  EXPECT_EQ(s.Screen().RowText(0).substr(0, 5), "BLINK") << "left in the visible phase";
  EXPECT_EQ(s.Screen().CursorRow(), 24);
  EXPECT_TRUE(s.InLineModeWithEcho());
}

// The system calls from a key to its screen, as strace records them: the key's
// read, the screen file's open (no look at its name before), its read, and the
// screen's write, with no poll between the key and the write.
TEST(TerminalEndToEnd, AKeyGoesToItsScreenWithoutAPollOrALookAtTheName) {
  SLIDAROO_REQUIRE(std::vector<Outside>{Program("strace", "strace")});
  TemporaryFolder folder;
  WriteShow(folder);
  const auto screen = [&](int n) {
    std::string bytes;
    const std::string text = "SCREEN " + std::to_string(n);
    for (int i = 0; i < 2000; ++i) bytes += i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ', bytes += '\x1e';
    std::ofstream(folder / ("s" + std::to_string(n) + ".scp"), std::ios::binary) << bytes;
  };
  for (int n = 1; n <= 4; ++n) screen(n);
  const std::string trace = folder / "trace";
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s({FindProgram("strace"), "-f", "-o", trace, SLIDAROO_DEMO_EXE}, options);
  ASSERT_TRUE(s.WaitForText("THE BANNER SCREEN"));
  s.Send("x");
  ASSERT_TRUE(s.WaitForText("SCREEN NUMBER ZERO"));
  for (int n = 1; n <= 4; ++n) {
    s.Drain(0.1);
    s.Send("x");
    ASSERT_TRUE(s.WaitForText("SCREEN " + std::to_string(n)));
  }
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForExit().has_value());

  std::ifstream in(trace);
  int keys = 0, polls = 0, opens = 0, looks = 0;
  bool inKey = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("read(0, \"x\"") != std::string::npos) {
      inKey = true;
      ++keys;
    } else if (inKey && line.find("write(1,") != std::string::npos) {
      inKey = false;
    } else if (inKey) {
      polls += line.find("poll(") != std::string::npos;
      opens += line.find(".scp\", O_RDONLY") != std::string::npos;
      looks += line.find("stat(AT_FDCWD, \"s") != std::string::npos;
    }
  }
  EXPECT_EQ(keys, 5);
  EXPECT_EQ(polls, 0) << "polls between a key and its screen";
  EXPECT_EQ(opens, 5);
  EXPECT_EQ(looks, 0) << "looks at a screen file's name before its open";
}

TEST(TerminalEndToEnd, WritesPlainLinesWhenOutputIsNotATerminal) {
  TemporaryFolder folder;
  const auto run = [&](const std::string& words) {
    const std::string command = "cd '" + folder.Path() + "' && " SLIDAROO_DEMO_EXE " " + words +
                                " >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    std::ifstream out(folder / "out.txt"), err(folder / "err.txt");
    return std::tuple{WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(out), {}),
                      std::string(std::istreambuf_iterator<char>(err), {})};
  };
  {
    const auto [status, out, err] = run("TIMEOUT");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind(" Tovik Slidaroo v1.00  working . . . \n", 0), 0u) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
  }
  for (const char* words : {"HELP", "A B C", ""}) {
    SCOPED_TRACE(words);
    const auto [status, out, err] = run(words);
    EXPECT_EQ(status, 255);
    EXPECT_EQ(err, "Slidaroo needs a terminal on standard input and output.\n");
    EXPECT_EQ(out, "");
  }
  // TERM=dumb is no terminal either, even on a pseudo-terminal.
  PtyOptions dumb;
  dumb.term = "dumb";
  dumb.workingDirectory = folder.Path();
  for (const auto& [words, status] : {std::pair{std::vector<std::string>{"TIMEOUT"}, 0},
                                      std::pair{std::vector<std::string>{"A", "B", "C"}, 255}}) {
    std::vector<std::string> argv = {SLIDAROO_DEMO_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    PtySession s(argv, dumb);
    EXPECT_EQ(s.WaitForExit(), status);
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << s.Output();
    EXPECT_TRUE(s.Screen().Contains(status == 0 ? "Tovik Slidaroo v1.00" : "TERM=dumb says this terminal cannot"));
  }
}

TEST(TerminalEndToEnd, TakesTheKeysOfEachTerminalInTheDemo) {
  struct Case {
    std::string term;
    std::string f1;
  };
  const Case cases[] = {
      {"xterm-256color", "\x1bOP"}, {"xterm", "\x1b[11~"}, {"linux", "\x1b[[A"}, {"rxvt-unicode", "\x1b[11~"},
      {"screen", "\x1bOP"},         {"tmux-256color", "\x1bOP"},
  };
  TemporaryFolder folder;
  WriteShow(folder);
  for (const Case& k : cases) {
    SCOPED_TRACE("TERM=" + k.term);
    PtyOptions options;
    options.term = k.term;
    options.workingDirectory = folder.Path();
    PtySession s({SLIDAROO_DEMO_EXE}, options);
    ASSERT_TRUE(s.WaitForText("THE BANNER SCREEN"));
    s.Send(k.f1);
    ASSERT_TRUE(s.WaitForText("Call this help page"));
    s.Send("x");
    ASSERT_TRUE(s.WaitForText("SCREEN NUMBER ZERO"));
    s.Send("\x1b");  // a lone Esc, after its quiet time
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.Screen().Contains("completed successfully"));
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
  {  // Shift-F1 is not F1: an ordinary key, which leaves the banner
    PtyOptions options;
    options.workingDirectory = folder.Path();
    PtySession s({SLIDAROO_DEMO_EXE}, options);
    ASSERT_TRUE(s.WaitForText("THE BANNER SCREEN"));
    s.Send("\x1b[1;2P");
    ASSERT_TRUE(s.WaitForText("SCREEN NUMBER ZERO"));
    EXPECT_FALSE(s.Screen().Contains("Call this help page"));
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace slidaroo::testing
