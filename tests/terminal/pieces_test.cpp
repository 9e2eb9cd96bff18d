// The pure parts of the terminal back end: what the environment says about the
// terminal, the clock, the cursor-position answer, and the buffer an update's
// bytes are made in.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console_backend.h"
#include "terminal/colour_query.h"
#include "terminal/cursor_position_report.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/update_bytes.h"
#include "console/tick_clock.h"

namespace slidaroo {
namespace {

TEST(TerminalCapabilities, ClassifiesByTermColortermNoColorAndTerminfo) {
  using D = ColourDepth;
  struct Case {
    const char* name;
    TerminalEnvironment env;
    std::optional<int> colours;
    bool drawing;
    D depth;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {"xterm-256color", {"xterm-256color", none, none}, 256, true, D::Palette256},
      {"truecolor wins over 256", {"xterm-256color", "truecolor", none}, 256, true, D::TrueColour},
      {"24bit", {"xterm", "24bit", none}, 8, true, D::TrueColour},
      {"other COLORTERM", {"xterm", "yes", none}, 8, true, D::Ansi16},
      {"8 colours", {"linux", none, none}, 8, true, D::Ansi16},
      {"no colours in terminfo", {"vt100", none, none}, -1, true, D::Monochrome},
      {"2 colours", {"vt220", "truecolor", none}, 2, true, D::Monochrome},
      {"NO_COLOR", {"xterm-256color", "truecolor", "1"}, 256, true, D::Monochrome},
      {"empty NO_COLOR", {"xterm-256color", none, ""}, 256, true, D::Palette256},
      {"unknown TERM", {"no-such-terminal", none, none}, std::nullopt, true, D::Ansi16},
      {"unset TERM", {none, none, none}, std::nullopt, true, D::Ansi16},
      {"dumb", {"dumb", none, none}, std::nullopt, false, D::Ansi16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto caps = ClassifyTerminal(k.env, {true, true, k.colours});
    EXPECT_EQ(caps.drawing, k.drawing);
    EXPECT_EQ(caps.interactive, k.drawing);
    EXPECT_EQ(caps.depth, k.depth);
  }
  const TerminalEnvironment xterm{"xterm", none, none};
  EXPECT_FALSE(ClassifyTerminal(xterm, {true, false, 8}).drawing) << "output to a pipe is plain lines";
  const auto outputOnly = ClassifyTerminal(xterm, {false, true, 8});
  EXPECT_TRUE(outputOnly.drawing);
  EXPECT_FALSE(outputOnly.interactive) << "no keys without a terminal on standard input";
}

TEST(TerminalCapabilities, AsksForColoursOnlyWhereTheEntryPromisesFewerThan256) {
  const std::optional<std::string> none;
  struct Case {
    const char* name;
    TerminalEnvironment env;
    std::optional<int> colours;
    bool ask;
  };
  const Case cases[] = {
      {"xterm as it comes", {"xterm", none, none}, 8, true},
      {"screen", {"screen", none, none}, 8, true},
      {"88 colours", {"rxvt-unicode", none, none}, 88, true},
      {"256 colours", {"xterm-256color", none, none}, 256, false},
      {"COLORTERM says 24-bit", {"xterm", "truecolor", none}, 8, false},
      {"COLORTERM says something else", {"xterm", "yes", none}, 8, false},
      {"NO_COLOR", {"xterm", none, "1"}, 8, false},
      {"monochrome entry", {"vt100", none, none}, -1, false},
      {"the Linux console", {"linux", none, none}, 8, false},
      {"no entry", {"no-such-terminal", none, none}, std::nullopt, false},
      {"TERM unset", {none, none, none}, std::nullopt, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ClassifyTerminal(k.env, {true, true, k.colours}).askColours, k.ask);
  }
  EXPECT_FALSE(ClassifyTerminal({"xterm", none, none}, {true, false, 8}).askColours) << "plain lines ask nothing";
}

TEST(ColourAnswers, TheAnswersShowTheDepth) {
  using D = ColourDepth;
  const auto string = [](std::string bytes) { return TerminalAnswer{AnswerKind::kControlString, std::move(bytes)}; };
  const TerminalAnswer attributes{AnswerKind::kDeviceAttributes, "\x1b[?64;1;2;6;22c"};
  struct Case {
    const char* name;
    std::vector<TerminalAnswer> answers;
    D depth;
  };
  const Case cases[] = {
      {"24-bit, colons", {string("\x1bP1$r0;48:2::1:2:3m\x1b\\"), attributes}, D::TrueColour},
      {"24-bit, colons and a colour space", {string("\x1bP1$r48:2:0:1:2:3m\x1b\\")}, D::TrueColour},
      {"24-bit, semicolons", {string("\x1bP1$r0;48;2;1;2;3m\x1b\\")}, D::TrueColour},
      {"24-bit and the palette", {string("\x1b]4;255;rgb:eeee/eeee/eeee\x07"), string("\x1bP1$r48;2;1;2;3m\x1b\\")}, D::TrueColour},
      {"the background as a palette index", {string("\x1bP1$r0;48;5;16m\x1b\\")}, D::Palette256},
      {"colour 255 exists", {string("\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\"), attributes}, D::Palette256},
      {"another colour", {string("\x1bP1$r0;48;2;1;2;4m\x1b\\")}, D::Ansi16},
      {"refused", {string("\x1bP0$r\x1b\\"), attributes}, D::Ansi16},
      {"no rendition", {string("\x1bP1$r48;2;1;2;3\x1b\\")}, D::Ansi16},
      {"colour 255 without a value", {string("\x1b]4;255;\x07")}, D::Ansi16},
      {"another palette colour", {string("\x1b]4;25;rgb:eeee/eeee/eeee\x07")}, D::Ansi16},
      {"a report of something else", {TerminalAnswer{AnswerKind::kOtherReport, "\x1b[?1;2;3m"}}, D::Ansi16},
      {"attributes only", {attributes}, D::Ansi16},
      {"nothing", {}, D::Ansi16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ColourAnswers answers;
    for (const auto& a : k.answers) answers.Take(a);
    EXPECT_EQ(answers.Depth(D::Ansi16), k.depth);
    EXPECT_EQ(answers.Fenced(), !k.answers.empty() && k.answers.back().kind == AnswerKind::kDeviceAttributes);
  }
  ColourAnswers palette;
  palette.Take(string("\x1b]4;255;rgb:eeee/eeee/eeee\x07"));
  EXPECT_EQ(palette.Depth(D::TrueColour), D::TrueColour) << "never less than was known";
  EXPECT_EQ(palette.Depth(D::Monochrome), D::Monochrome);
}

TEST(TickClock, CountsTicksFromTheLocalTimeAtStartWithoutWrapping) {
  const TickClock clock(86399.0, 1000.0);  // one second before midnight
  EXPECT_NEAR(clock.Seconds(1000.0), 86399.0, 1 / 18.2);
  // Past midnight the count goes on, so a wait across it ends on time.
  EXPECT_NEAR(clock.Seconds(1002.0), 86401.0, 1 / 18.2);
  EXPECT_GT(clock.Seconds(1002.0), clock.Seconds(1000.0));
  // Whole ticks of 1/18.2 s.
  for (double t : {1000.0, 1000.3, 1001.7, 4600.123}) {
    const double ticks = clock.Seconds(t) * kTicksPerSecond;
    EXPECT_NEAR(ticks, std::round(ticks), 1e-6);
  }
  // Monotonic time before start (it cannot happen, but it must not go back).
  EXPECT_EQ(clock.Ticks(999.0), clock.Ticks(1000.0));
}

TEST(TickClock, NamesTheMomentOfTheNextTickAndTheBlinkPhases) {
  const TickClock clock(36000.02, 50.0);
  for (double now : {50.0, 50.01, 50.3, 123.456}) {
    const double next = clock.NextTickAt(now);
    EXPECT_GT(next, now);
    EXPECT_LE(next - now, 1 / 18.2 + 1e-9);
    EXPECT_EQ(clock.Ticks(next), clock.Ticks(now) + 1);
    EXPECT_EQ(clock.Ticks(next - 1e-6), clock.Ticks(now)) << "the tick begins there, not earlier";
  }
  // Visible for 5 ticks from start, hidden for 5, and so on.
  double t = 50.0;
  std::string phases;
  for (int i = 0; i < 20; ++i, t = clock.NextTickAt(t)) phases += clock.BlinkVisible(t) ? 'v' : '-';
  EXPECT_EQ(phases, "vvvvv-----vvvvv-----");
}

// A wait that needs the clock only once it passes a second sleeps to the
// first tick at which Seconds() does, never earlier and never a tick later;
// a need already met is met at the tick of now (no sleep), and a plain poll
// waits for the next tick; blink edges fall every 5 ticks.
TEST(TickClock, FindsTheFirstTickPastAClockNeedAndTheNextBlinkEdge) {
  const TickClock clock(36000.3, 10.0);
  for (double now : {10.0, 10.4, 11.77, 40.0}) {
    for (double need : {36001.0, 36005.0, 36029.0, 36040.5, 36000.0 + 1 / 18.2, 36000.0, 36011.0}) {
      SCOPED_TRACE(::testing::Message() << now << " " << need);
      const auto tick = clock.FirstTickPast(need, now);
      ASSERT_TRUE(tick.has_value());
      const double at = clock.TickAt(*tick);
      EXPECT_EQ(clock.NeedMet(need, now), clock.Seconds(now) > need);
      if (clock.Seconds(now) > need) {
        EXPECT_EQ(*tick, clock.Ticks(now)) << "a need already met does not wait";
        EXPECT_LE(at, now);
      } else if (clock.Seconds(clock.NextTickAt(now)) > need) {
        EXPECT_EQ(*tick, clock.Ticks(now) + 1);
      } else {
        EXPECT_GT(clock.Seconds(at), need);
        EXPECT_LE(clock.Seconds(clock.TickAt(*tick - 1)), need) << "one tick earlier would not do";
      }
      EXPECT_EQ(clock.Ticks(at), *tick);
    }
  }
  EXPECT_EQ(clock.FirstTickPast(kEveryTick, 10.0), clock.Ticks(10.0) + 1);
  EXPECT_FALSE(clock.NeedMet(kEveryTick, 10.0));
  EXPECT_FALSE(clock.FirstTickPast(kNoClockNeed, 10.0).has_value());
  EXPECT_FALSE(clock.NeedMet(kNoClockNeed, 10.0));
  // The blink edges are where BlinkVisible changes, and only there.
  double t = 10.0;
  for (int i = 0; i < 4; ++i) {
    const double edge = clock.TickAt(clock.NextBlinkEdge(t));
    EXPECT_NE(clock.BlinkVisible(edge), clock.BlinkVisible(t));
    EXPECT_EQ(clock.BlinkVisible(clock.TickAt(clock.NextBlinkEdge(t) - 1)), clock.BlinkVisible(t));
    t = edge;
  }
}

TEST(CursorPositionReport, TakesTheAnswerAndKeepsEverythingElse) {
  struct Case {
    std::string input;
    std::optional<ReportedPosition> report;
    std::string left;
  };
  const Case cases[] = {
      {"\x1b[12;40R", ReportedPosition{12, 40}, ""},
      {"ab\x1b[3;1Rcd", ReportedPosition{3, 1}, "abcd"},
      {"\x1b[A\x1b[5;9R", ReportedPosition{5, 9}, "\x1b[A"},  // a key typed before the answer
      {"\x1b[5;9", std::nullopt, "\x1b[5;9"},                  // not complete yet
      {"\x1b[1;5P", std::nullopt, "\x1b[1;5P"},                // a key, not an answer
      {"\x1b[;5R", std::nullopt, "\x1b[;5R"},
      {"x", std::nullopt, "x"},
  };
  for (const Case& k : cases) {
    std::string input = k.input;
    EXPECT_EQ(TakeCursorReport(input), k.report);
    EXPECT_EQ(input, k.left);
  }
}

// A buffer that starts with room for one byte grows many times over; every
// kind of piece keeps its bytes, in order, and a short code only its counted
// bytes.
TEST(UpdateBytes, KeepsEveryPieceInOrderAsItGrows) {
  UpdateBytes bytes(1);
  std::string expected;
  const char box[4] = {'\xE2', '\x95', '\x90', 'Z'};  // U+2550 and a byte not counted
  for (int i = 0; i < 2000; ++i) {
    bytes.Add("\x1b[");
    bytes.AddNumber(i * 37 % 100000);
    bytes.Add(';');
    bytes.AddShort(box, 3);
    bytes.AddNumber(0);
    expected += "\x1b[" + std::to_string(i * 37 % 100000) + ";\xE2\x95\x90" + "0";
    ASSERT_EQ(bytes.size(), expected.size());
  }
  EXPECT_EQ(bytes.View(), expected);
  EXPECT_EQ(bytes.Take(), expected);
}

}  // namespace
}  // namespace slidaroo
