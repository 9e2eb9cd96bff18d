// The demo sequence on the headless console: which screens come, in what
// order and for how long, for every key and for missing or unknown files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "playback/finish_run.h"
#include "app/program.h"
#include "playback/display.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "settings/settings_records.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

using namespace playback_testing;

const std::string kF1("\0;", 2), kHome("\0G", 2), kPgUp("\0I", 2), kUp("\0H", 2), kShiftF1("\0T", 2);
const std::string kEsc = "\x1B", kSpace = " ";
constexpr double kTick = 1 / 18.2;

// One presentation: the screen's mark (the character of its cell (0, 0)) and
// the clock when its load ended.
struct Shown {
  char mark;
  double at;
};

// Every test runs on a back end that returns at every tick and on one that
// sleeps until the wait's clock need: the waits behave alike on both.
class PlaybackDemoTest : public ::testing::TestWithParam<bool> {
 protected:
  static HeadlessBackend Made(HeadlessBackend::Options options) {
    options.sleepUntilNeeded = GetParam();
    return HeadlessBackend(options);
  }

  // The banner (mark 'B') and screens 0-9 (marks '0'-'9'), but for those
  // named, which are removed.
  void WriteScreens(const std::string& missing = "") {
    for (char mark : std::string("B0123456789")) {
      const std::string name = mark == 'B' ? "Banner.scp" : std::string("s") + mark + ".scp";
      if (missing.find(mark) == std::string::npos)
        WriteBytes(name, RawScreen(Marked(static_cast<std::uint8_t>(mark))));
      else
        ::unlink(name.c_str());
    }
  }

  // Start-up's demo path with these settings; the exit status.
  int Play(std::int16_t lastScreen = 9, std::function<double()> timeout = [] { return 30.0; }) {
    StartAfresh(backend_);
    Playback.ScreenTimeoutSource = std::move(timeout);
    try {
      DetectDisplay();
      RunDemo(lastScreen);
      FinishRun();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
  }

  std::vector<Shown> Timeline() const {
    std::vector<Shown> shown;
    double clock = 0;
    for (const ConsoleEvent& e : backend_.Events()) {
      if (e.op == ConsoleOp::ClockSeconds) clock = e.value;
      if (e.op == ConsoleOp::WriteVideoByte && e.b == 0) shown.push_back({static_cast<char>(e.c), clock});
    }
    return shown;
  }
  std::string Marks() const {
    std::string marks;
    for (const Shown& s : Timeline()) marks += s.mark;
    return marks;
  }
  // How long each screen stayed up, to the next one or to the end of the run.
  std::vector<double> Durations() const {
    const auto shown = Timeline();
    std::vector<double> out;
    for (std::size_t i = 0; i < shown.size(); ++i)
      out.push_back((i + 1 < shown.size() ? shown[i + 1].at : backend_.Clock()) - shown[i].at);
    return out;
  }
  static std::string RowText(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(ConsoleVideo().Character(row - 1, c));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  void PushKeys(const std::vector<std::string>& keys) {
    for (const auto& k : keys) backend_.PushKey(k);
  }

  InFreshFolder folder_;
  HeadlessBackend backend_ = Made({});
};

INSTANTIATE_TEST_SUITE_P(TickingAndSleeping, PlaybackDemoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Sleeping" : "Ticking";
                         });

const std::string kSuccess = " Tovik Slidaroo 1.00 completed successfully.";
const std::string kFailure = " Tovik Slidaroo 1.00 unable to proceed.";

// Ordinary keys pass the banner and screens 0-4 at once; the key under test
// acts on screen 5 (or on the banner), and Esc ends the run on the screen that
// comes next.
TEST_P(PlaybackDemoTest, KeyActionsOnANumberedScreenAndOnTheBanner) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::string marks;
  } cases[] = {
      {"PgUp on 5", {"x", "x", "x", "x", "x", "x", kPgUp, kEsc}, "B0123454"},
      {"PgUp on 0", {"x", kPgUp, kEsc}, "B00"},
      {"Home on 5", {"x", "x", "x", "x", "x", "x", kHome, kEsc}, "B0123450"},
      {"F1 on 5", {"x", "x", "x", "x", "x", "x", kF1, "q", kEsc}, "B0123455"},
      {"ordinary on 5", {"x", "x", "x", "x", "x", "x", "x", kEsc}, "B0123456"},
      {"Up on 5", {"x", "x", "x", "x", "x", "x", kUp, kEsc}, "B0123456"},
      {"Shift-F1 on 5", {"x", "x", "x", "x", "x", "x", kShiftF1, kEsc}, "B0123456"},
      {"Esc on 5", {"x", "x", "x", "x", "x", "x", kEsc}, "B012345"},
      {"Space then Esc on 5", {"x", "x", "x", "x", "x", "x", kSpace, kEsc, kEsc}, "B0123456"},
      {"Esc on 9", {"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", kEsc}, "B0123456789"},
      {"PgUp on banner", {kPgUp, kEsc}, "B0"},
      {"Home on banner", {kHome, kEsc}, "B0"},
      {"F1 on banner", {kF1, "q", kEsc}, "B0"},
      {"Space then PgUp on banner", {kSpace, kPgUp, kEsc}, "B0"},
      {"Esc on banner", {kEsc}, "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScreens();
    backend_ = HeadlessBackend();
    PushKeys(c.keys);
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(Marks(), c.marks);
    EXPECT_EQ(backend_.KeysLeft(), 0u);
    EXPECT_EQ(RowText(1), kSuccess);
    // Every screen but the last was left by its key as soon as it was up.
    const auto durations = Durations();
    for (std::size_t i = 0; i + 1 < durations.size(); ++i) EXPECT_LT(durations[i], 1.0) << i;
  }
}

// The whole program without command words, as built: the banner and screens
// 0 to 9, each up for about 29 seconds, then the success report on a screen
// cleared in the colours found at start.
TEST_P(PlaybackDemoTest, AsBuiltEveryScreenStaysUpAbout29Seconds) {
  WriteScreens();
  VideoMemory user;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) user.Put(r, c, '.', 0x1E);
  backend_.SetInitialVideo(user);
  EXPECT_EQ(RunProgram({}, backend_, &backend_), 0);
  EXPECT_EQ(Marks(), "B0123456789");
  for (double d : Durations()) {
    EXPECT_GT(d, 28.5);
    EXPECT_LT(d, 29.5 + 2 * kTick);
  }
  EXPECT_EQ(RowText(1), kSuccess);
  EXPECT_EQ(ConsoleVideo().Attribute(0, 0), 0x0A);
  EXPECT_EQ(ConsoleVideo().Attribute(24, 79), 0x1E);
  EXPECT_EQ(ConsoleVideo().Character(24, 79), ' ');
  EXPECT_EQ(ConsoleCursor(), (Cursor{2, 1}));
}

// Too small a display: the run ends at once, nothing loaded or drawn.
TEST_P(PlaybackDemoTest, TooSmallADisplayPlaysNothing) {
  WriteScreens();
  backend_ = Made(HeadlessBackend::Options{.rows = 24});
  EXPECT_EQ(RunProgram({}, backend_, &backend_), 255);
  EXPECT_TRUE(backend_.Events().empty());
}

// A load ending at .3 of a second rounds down and leaves the screen about
// 28.7 s later; one ending at .7 rounds up, about 29.3 s. With no timeout a
// screen is left right after its copy, within half a second. Leaving takes
// the poll at the tick that passes the deadline; the second wait then ends in
// its first pass, without a tick of its own.
TEST_P(PlaybackDemoTest, FirstWaitEndsAfterTheRoundedSecondPlusTimeoutLessOne) {
  const struct {
    double start;
    double timeout;
    double low, high;
  } cases[] = {
      {100.3, 30, 28.7, 28.7 + kTick},
      {100.7, 30, 29.3, 29.3 + kTick},
      {100.5, 30, 28.5, 28.5 + kTick},  // 100.5 rounds to the even 100
      {101.5, 30, 29.5, 29.5 + kTick},  // 101.5 rounds to 102
      {100.3, 0, 0, 0},
      {100.7, 0, 0.3, 0.3 + kTick},     // the present second rounds up to 101
      {100.3, 1.6, 0.7, 0.7 + kTick},   // 100 + 1.6 - 1 = 100.6 rounds to 101
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " " << c.timeout);
    WriteScreens();
    backend_ = Made(HeadlessBackend::Options{.clockStart = c.start});
    const double timeout = c.timeout;
    EXPECT_EQ(Play(0, [timeout] { return timeout; }), 0);
    ASSERT_EQ(Marks(), "B0");
    const double banner = Durations()[0];
    EXPECT_GE(banner, c.low - 1e-3);
    EXPECT_LE(banner, c.high + 1e-3);
  }
}

// A wait whose deadline the clock has passed already ends in its first pass,
// after one poll that does not sleep: the clock stays, so a screen shown
// after its deadline is left at the tick it was shown in, and the present
// second taken after it is not carried over a half. A wait of a tick or more
// ends at the first tick past its deadline. Tick for tick: the banner's and
// screen 0's time up, and the passes of all the waits.
TEST_P(PlaybackDemoTest, AWaitWhoseDeadlineHasPassedEndsInItsFirstPass) {
  const struct {
    const char* name;
    double start, timeout;
    int bannerTicks, screenTicks;
    long polls;
  } cases[] = {
      // Deadline 99 passed at the start; 100.45 stays in second 100.
      {"timeout 0, shown at .45", 100.45, 0, 0, 0, 2 + 2},
      {"timeout 0, shown at .3", 100.3, 0, 0, 0, 2 + 2},
      // The present second rounds up to 101: the second wait lasts to the
      // first tick past it (6 ticks), and screen 0 then goes at once.
      {"timeout 0, shown at .7", 100.7, 0, 6, 0, 1 + 6 + 2},
      // Deadline 100 + 1 - 1 = 100, passed at the start.
      {"timeout 1, shown at .3", 100.3, 1, 0, 0, 2 + 2},
      // Deadline 101: 8 ticks to pass it; screen 0, shown at 101.04, has
      // deadline 101 passed.
      {"timeout 1, shown at .6", 100.6, 1, 8, 0, 8 + 1 + 2},
      // Deadline 129: 523 ticks to pass it, then one poll of the second wait.
      {"timeout 30, second wait after the timeout", 100.3, 30, 523, 528, 523 + 1 + 528 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScreens();
    backend_ = Made(HeadlessBackend::Options{.clockStart = c.start});
    const double timeout = c.timeout;
    EXPECT_EQ(Play(0, [timeout] { return timeout; }), 0);
    ASSERT_EQ(Marks(), "B0");
    const auto durations = Durations();
    EXPECT_NEAR(durations[0], c.bannerTicks * kTick, 1e-4);
    EXPECT_NEAR(durations[1], c.screenTicks * kTick, 1e-4);
    EXPECT_EQ(backend_.Polls(), c.polls);
    EXPECT_EQ(RowText(1), kSuccess);
  }
}

// The first pass of a wait polls before it looks at the clock: a key already
// waiting acts even when the deadline passed during the copy.
TEST_P(PlaybackDemoTest, WaitingKeyActsEvenWhenTheDeadlineHasPassed) {
  WriteScreens();
  PushKeys({kF1, "q", kPgUp, kEsc});
  EXPECT_EQ(Play(9, [] { return 0.0; }), 0);
  EXPECT_EQ(Marks(), "B00");
  const auto writes = backend_.EventsOf(ConsoleOp::WriteText);
  EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                          [](const ConsoleEvent& e) { return e.text == "Tovik Slidaroo\xF8 Help"; }));
  EXPECT_EQ(RowText(1), kSuccess);
}

TEST_P(PlaybackDemoTest, TimeoutIsReadAfreshForEveryScreen) {
  WriteScreens();
  std::vector<double> timeouts = {10, 20, 5};
  std::size_t reads = 0;
  EXPECT_EQ(Play(1, [&] { return timeouts[reads++]; }), 0);
  EXPECT_EQ(reads, 3u);
  const auto d = Durations();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NEAR(d[0], 9, 0.6);
  EXPECT_NEAR(d[1], 19, 0.6);
  EXPECT_NEAR(d[2], 4, 0.6);
}

TEST_P(PlaybackDemoTest, LastScreenNumberBoundsTheSequence) {
  const std::pair<std::int16_t, std::string> cases[] = {{0, "B0"}, {-1, "B"}, {-32768, "B"}, {3, "B0123"}};
  for (const auto& [last, marks] : cases) {
    SCOPED_TRACE(last);
    WriteScreens();
    backend_ = HeadlessBackend();
    EXPECT_EQ(Play(last), 0);
    EXPECT_EQ(Marks(), marks);
    EXPECT_EQ(RowText(1), kSuccess);
  }
}

// Missing files are passed over without a pause; FinishRun tells about the
// latest load only, and writes where the cursor stands.
TEST_P(PlaybackDemoTest, SkippedFilesFirstInTheMiddleAndLast) {
  {
    SCOPED_TRACE("banner missing");
    WriteScreens("B");
    backend_ = HeadlessBackend();
    EXPECT_EQ(Play(1), 0);
    EXPECT_EQ(Marks(), "01");
    EXPECT_NEAR(Timeline()[0].at, 36000, 1e-3);  // screen 0 at once
    EXPECT_EQ(RowText(1), kSuccess);
  }
  {
    SCOPED_TRACE("middle missing");
    WriteScreens("4");
    backend_ = HeadlessBackend();
    PushKeys({"x", "x", "x", "x", "x", kPgUp, kHome});
    EXPECT_EQ(Play(6), 0);
    EXPECT_EQ(Marks(), "B01235" "5" "0123" "56");
    EXPECT_EQ(RowText(1), kSuccess);
  }
  {
    SCOPED_TRACE("last missing");
    WriteScreens("9");
    backend_ = HeadlessBackend();
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(Marks(), "B012345678");
    // Over screen 8, from row 1, column 1, in light red; nothing cleared.
    EXPECT_EQ(RowText(1).substr(0, kFailure.size()), kFailure);
    EXPECT_EQ(ConsoleVideo().Character(0, kFailure.size()), '8');
    EXPECT_EQ(ConsoleVideo().Attribute(0, 1), 0x0C);
    EXPECT_EQ(ConsoleVideo().Character(1, 0), '8');
  }
  {
    SCOPED_TRACE("none at all");
    WriteScreens("B0123456789");
    backend_ = HeadlessBackend();
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(Marks(), "");
    EXPECT_EQ(ConsoleVideo().Character(0, 0), 0xFA);  // the probe character stays
    EXPECT_EQ(RowText(2), kFailure);
    EXPECT_EQ(backend_.Polls(), 0);
  }
}

TEST_P(PlaybackDemoTest, HomeWhenScreenZeroIsMissingGoesToOne) {
  WriteScreens("0");
  PushKeys({"x", "x", "x", kHome, kEsc});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Marks(), "B1231");
}

TEST_P(PlaybackDemoTest, UnrecognisedFileEndsTheRunBelowItsMessage) {
  WriteScreens();
  WriteBytes("s2.scp", Bytes(4001, 'z'));
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Marks(), "B01");
  // Screen 1 left the cursor at row 1; the load's empty line moved it to row 2.
  const std::string message = "\x11-format that is not recognizable.";
  EXPECT_EQ(RowText(2).substr(0, message.size()), message);
  EXPECT_EQ(RowText(3).substr(0, kFailure.size()), kFailure);
  EXPECT_EQ(ConsoleVideo().Character(3, 0), '1');  // screen 1 is still up
}

// F1 on screen 3 at 10 s in; the overlay stays 5 s; screen 3 then comes
// again with a full timeout of its own.
TEST_P(PlaybackDemoTest, F1ShowsTheSameScreenAgainWithAFullTimeout) {
  WriteScreens();
  PushKeys({"x", "x", "x", "x"});
  const double start = 36000;
  backend_.PushKey(kF1, start + 10);
  backend_.PushKey("q", start + 15);
  EXPECT_EQ(Play(4), 0);
  EXPECT_EQ(Marks(), "B012334");
  const auto shown = Timeline();
  EXPECT_NEAR(shown[5].at - start, 15, 2 * kTick);
  const double again = shown[6].at - shown[5].at;
  EXPECT_GT(again, 28.5);
  EXPECT_LT(again, 29.5 + 2 * kTick);
}

// Space freezes the screen until a key, which has no action of its own, or
// for 3600 seconds, across midnight too.
TEST_P(PlaybackDemoTest, SpaceFreezesForAnHourOrUntilAKey) {
  const struct {
    const char* name;
    double clockStart;
    std::vector<std::pair<std::string, double>> keys;  // key, seconds after the start
    std::string marks;
    double frozenLow, frozenHigh;  // how long screen 0 stayed up after the Space
  } cases[] = {
      {"no key", 36000, {{"x", 0}, {kSpace, 5}}, "B01", 3599.5, 3600.5},
      {"then Esc", 36000, {{"x", 0}, {kSpace, 5}, {kEsc, 100}}, "B01", 95 - kTick, 95 + 2 * kTick},
      {"then F1", 36000, {{"x", 0}, {kSpace, 5}, {kF1, 100}}, "B01", 95 - kTick, 95 + 2 * kTick},
      {"across midnight", 86000, {{"x", 0}, {kSpace, 20}}, "B01", 3599.5, 3600.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScreens();
    backend_ = Made(HeadlessBackend::Options{.clockStart = c.clockStart});
    for (const auto& [key, after] : c.keys) backend_.PushKey(key, c.clockStart + after);
    EXPECT_EQ(Play(1), 0);
    EXPECT_EQ(Marks(), c.marks);
    const auto shown = Timeline();
    const double spaceAt = c.clockStart + c.keys[1].second;
    EXPECT_GE(shown[2].at - spaceAt, c.frozenLow);
    EXPECT_LE(shown[2].at - spaceAt, c.frozenHigh);
    EXPECT_EQ(RowText(1), kSuccess);
  }
}

TEST_P(PlaybackDemoTest, WaitAcrossMidnightEndsOnTime) {
  WriteScreens();
  backend_ = Made(HeadlessBackend::Options{.clockStart = 86390.3});
  EXPECT_EQ(Play(1), 0);
  EXPECT_EQ(Marks(), "B01");
  for (double d : Durations()) {
    EXPECT_GT(d, 28.5);
    EXPECT_LT(d, 29.5 + 2 * kTick);
  }
}

// A long run of missing screens polls no key; a signal that asks for the end
// is still acted on between them, and without one the run reaches its report.
TEST_P(PlaybackDemoTest, ManyMissingScreensStillEndAtASignal) {
  WriteScreens("0123456789");
  HeadlessBackend::Options options;
  options.endAtCheck = 300;
  options.endStatus = 130;
  backend_ = Made(options);
  EXPECT_EQ(Play(999), 130);
  EXPECT_NE(RowText(1).rfind(kFailure, 0), 0u) << "ended before the report";
  backend_ = Made({});
  EXPECT_EQ(Play(999), 0);
  EXPECT_EQ(Marks(), "B");
  EXPECT_EQ(RowText(1).rfind(kFailure, 0), 0u);
}

// Keys typed while a screen loads are taken in the first pass of its wait,
// one screen each; the screen after them gets its full timeout.
TEST_P(PlaybackDemoTest, ThreeKeysQueuedDuringALoadMoveOnThreeScreens) {
  WriteScreens();
  PushKeys({"a", "b", "c"});
  EXPECT_EQ(Play(3), 0);
  EXPECT_EQ(Marks(), "B0123");
  const auto d = Durations();
  // One poll in each wait: the key in the first, none in the second.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[static_cast<std::size_t>(i)], kTick, 1e-3) << i;
  EXPECT_GT(d[3], 28.5);
}

// The same keys at the same moments give the same run, tick for tick, whether
// the back end wakes the waits at every tick or sleeps until they need the
// clock; the sleeping one wakes them far less often.
TEST(PlaybackDemoSleep, SleepingWaitsEndOnTheTicksOfTickingOnes) {
  const struct {
    const char* name;
    double clockStart, timeout;
    std::vector<std::pair<std::string, double>> keys;  // key, seconds after the start
  } cases[] = {
      {"timeouts only", 36000.3, 30, {}},
      {"timeout 0", 36000.7, 0, {}},
      {"late keys", 36000.0, 30, {{"x", 3.3}, {kPgUp, 40}, {kHome, 41.01}, {"y", 75}}},
      {"freeze, then a key", 36000.0, 30, {{kSpace, 2}, {"z", 1000}}},
      {"freeze to its end", 86000.0, 5, {{kSpace, 1}}},
      {"key help, closed late", 36000.5, 30, {{"x", 0}, {kF1, 10}, {"q", 200}, {kEsc, 260}}},
      {"typed ahead", 36000.0, 30, {{"a", 0}, {"b", 0}, {"c", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<char, double>> runs[2];
    double endClock[2] = {0, 0};
    long polls[2] = {0, 0}, wakes[2] = {0, 0};
    int status[2] = {-1, -1};
    for (int sleeping = 0; sleeping < 2; ++sleeping) {
      InFreshFolder folder;
      for (char mark : std::string("B0123")) {
        const std::string name = mark == 'B' ? "Banner.scp" : std::string("s") + mark + ".scp";
        WriteBytes(name, RawScreen(Marked(static_cast<std::uint8_t>(mark))));
      }
      HeadlessBackend::Options options;
      options.clockStart = c.clockStart;
      options.sleepUntilNeeded = sleeping == 1;
      HeadlessBackend backend(options);
      for (const auto& [key, after] : c.keys) backend.PushKey(key, c.clockStart + after);
      StartAfresh(backend);
      const double timeout = c.timeout;
      Playback.ScreenTimeoutSource = [timeout] { return timeout; };
      try {
        DetectDisplay();
        RunDemo(3);
        FinishRun();
      } catch (const ProgramEnd& end) {
        status[sleeping] = end.status;
      }
      double clock = 0;
      for (const ConsoleEvent& e : backend.Events()) {
        if (e.op == ConsoleOp::ClockSeconds) clock = e.value;
        if (e.op == ConsoleOp::WriteVideoByte && e.b == 0) runs[sleeping].emplace_back(static_cast<char>(e.c), clock);
      }
      endClock[sleeping] = backend.Clock();
      polls[sleeping] = backend.Polls();
      wakes[sleeping] = backend.Wakes();
    }
    EXPECT_EQ(status[0], status[1]);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(endClock[0], endClock[1]);
    EXPECT_EQ(polls[0], polls[1]);
    EXPECT_EQ(wakes[0], polls[0]) << "a ticking back end wakes at every pass";
    // Each screen's waits wake a few times, not at every one of hundreds of ticks.
    EXPECT_LE(wakes[1], 4 * static_cast<long>(runs[1].size()) + 2 * static_cast<long>(c.keys.size()) + 4);
    if (c.timeout > 0) {
      EXPECT_GT(polls[0], 100);
    }
  }
}

// A run on a monochrome display that ends on a window screen leaves every
// value of the show changed; one assignment puts them all back as at start-up,
// the image all zero and the timeout read from the record again.
TEST(PlaybackState, OneAssignmentPutsTheShowBackAsAtStartUp) {
  InFreshFolder folder;
  const ScreenFormat window = *FindScreenFormat(2648);
  WriteBytes("Banner.scp", RawScreen(Marked('B')));
  WriteBytes("s0.scp", RawScreen(Marked('0')));
  WriteBytes("s1.scp", WindowFile(window, Marked('c'), Marked('m')));
  VideoMemory video;
  video.Put(23, 79, ' ', 0x1E);
  HeadlessBackend::Options options;
  options.monochrome = true;
  HeadlessBackend backend(options);
  backend.SetInitialVideo(video);
  for (const std::string& key : {std::string("x"), std::string("x"), kEsc}) backend.PushKey(key);
  StartAfresh(backend);
  Playback.ScreenTimeoutSource = [] { return 5.0; };
  try {
    RunDemoToReport(9);
  } catch (const ProgramEnd&) {
  }
  ASSERT_EQ(Playback.ScreenIndex, 1);
  ASSERT_NE(Playback.ScreenTimeoutSource(), TimeoutSeconds());
  ASSERT_EQ(Playback.FormatTag, "M");
  ASSERT_EQ(Playback.ScreenWindow, window.window);
  ASSERT_EQ(Playback.MonoDisplay, -1);
  ASSERT_EQ(Playback.VideoSegment, 0xB000);
  ASSERT_EQ(Playback.SavedForeground, 14);
  ASSERT_EQ(Playback.SavedBackground, 1);

  Playback = {};
  EXPECT_EQ(Playback.ScreenIndex, 0);
  EXPECT_EQ(Playback.ScreenTimeoutSource(), TimeoutSeconds());
  EXPECT_TRUE(std::all_of(Playback.ScreenImage.begin(), Playback.ScreenImage.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(Playback.FormatTag, "");
  EXPECT_EQ(Playback.ScreenWindow, WindowRect{});
  EXPECT_EQ(Playback.MonoDisplay, 0);
  EXPECT_EQ(Playback.VideoSegment, 0);
  EXPECT_EQ(Playback.SavedForeground, 0);
  EXPECT_EQ(Playback.SavedBackground, 0);
}

}  // namespace
}  // namespace slidaroo
