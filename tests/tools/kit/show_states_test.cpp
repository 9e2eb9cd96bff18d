// The show's states as the web page takes them from the program: left alone
// they are the player's screens at the player's ticks; any sequence of keys
// followed through them ends where the program itself, given those keys,
// ends; a demo with a rule changed changes them; and a key that leads
// nowhere is one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "app/program.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/pc_keys.h"
#include "kit/show_states.h"
#include "playback/demo.h"
#include "playback/finish_run.h"
#include "runtime/file_access.h"
#include "support/changed_demo.h"
#include "support/export_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;

const std::string kF1 = ExtendedKey(kScanF1).Text(), kHome = ExtendedKey(kScanHome).Text(),
                  kPgUp = ExtendedKey(kScanPgUp).Text(), kPgDn = ExtendedKey(kScanPgDn).Text(),
                  kEnd = ExtendedKey(kScanEnd).Text(), kOrdinary = kOrdinaryKey.Text();

// The keys the tests explore: every key with an action and a few without.
const std::vector<std::string> kCodes = {" ", "x", "\r", "\x1b", kF1, kHome, kPgUp, kPgDn, kEnd, kOrdinary};

// Where a key leads from a state; an end takes no more keys.
std::size_t Follow(const slidekit::ShowStates& show, std::size_t from, const std::string& code) {
  if (show.states[from].mode == "end") return from;
  for (const auto& [key, to] : show.states[from].keys)
    if (key == code) return to == slidekit::kStays ? from : to;
  ADD_FAILURE() << "no key " << code;
  return from;
}

std::size_t FollowAll(const slidekit::ShowStates& show, const std::vector<std::string>& keys) {
  std::size_t at = show.start;
  for (const std::string& key : keys) at = Follow(show, at, key);
  return at;
}

// The real program on the headless console in the sample show's folder, all
// the keys waiting from the start: what it shows at the first wait after
// the last key is taken, or at its end.
class StopAfterKeys final : public HeadlessBackend {
 public:
  struct Stop {};
  using HeadlessBackend::HeadlessBackend;
  std::string PollKey() override {
    if (KeysLeft() == 0) throw Stop{};
    return HeadlessBackend::PollKey();
  }
};

VideoMemory ProgramWithKeys(const std::vector<std::string>& keys) {
  char* here = ::getcwd(nullptr, 0);
  const std::string back = here;
  std::free(here);
  EXPECT_EQ(::chdir(kSampleShow.c_str()), 0);
  StopAfterKeys backend;
  for (const std::string& key : keys) backend.PushKey(key);
  VideoMemory video;
  try {
    RunProgram({}, backend);
  } catch (const StopAfterKeys::Stop&) {
  }
  video = ConsoleVideo();
  EXPECT_EQ(::chdir(back.c_str()), 0);
  return video;
}

// Left alone, the states are the screens of the unattended show, each up for
// the time its table gives at its place in the clock's cycle, whatever the
// timeout: the same ticks as the timeline's.
TEST(ShowStates, LeftAloneTheyAreThePlayersScreensAtThePlayersTicks) {
  for (const auto& [timeout, last, mono] :
       {std::tuple{30.0, 9, false}, {2.0, 2, false}, {7.0, 4, true}, {1.0, 4, false}, {0.0, 4, false}}) {
    slidekit::ShowSettings settings;
    settings.timeoutSeconds = timeout;
    settings.lastScreenNumber = static_cast<std::int16_t>(last);
    settings.mono = mono;
    SCOPED_TRACE(::testing::Message() << timeout << " s, screens to " << last << (mono ? ", monochrome" : ""));
    const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, settings);
    const slidekit::ShowStates show = slidekit::ExploreShow(kSampleShow, settings, kCodes);
    std::vector<std::string> frames;
    for (const auto& [s, tick] : slidekit::StatesLeftAlone(show)) {
      const slidekit::ShowState& state = show.states[s];
      if (state.mode == "end") {
        frames.push_back(state.frame);
        EXPECT_EQ(state.video, timeline.updates.back().video.bytes);
        EXPECT_EQ(tick, timeline.endTick);
        break;
      }
      EXPECT_EQ(state.mode, "screen");
      ASSERT_EQ(state.leaving.size(), static_cast<std::size_t>(slidekit::kClockCycleTicks));
      // A short look after the timeout, with the same screen, is not a screen of its own.
      if (!frames.empty() && frames.back() == state.frame) continue;
      frames.push_back(state.frame);
      const std::optional<std::size_t> update = slidekit::FirstUpdateShowing(timeline, state.frame);
      ASSERT_TRUE(update) << state.frame;
      EXPECT_EQ(tick, timeline.updates[*update].tick) << state.frame;
      EXPECT_EQ(state.video, timeline.updates[*update].video.bytes) << state.frame;
    }
    // A screen, with the look after its timeout when there is one, is up for
    // T - 1.5 to T - 0.5 seconds, entered at any place of the clock's cycle.
    std::set<std::size_t> looks;
    for (const slidekit::ShowState& state : show.states)
      for (const auto& leaving : state.leaving)
        if (leaving && state.mode == "screen" && show.states[leaving->to].frame == state.frame) looks.insert(leaving->to);
    for (std::size_t s = 0; s < show.states.size(); ++s) {
      const slidekit::ShowState& state = show.states[s];
      if (state.mode != "screen" || looks.count(s)) continue;
      for (std::size_t place = 0; place < state.leaving.size(); ++place) {
        SCOPED_TRACE(::testing::Message() << state.frame << " entered at " << place);
        ASSERT_TRUE(state.leaving[place]);
        std::int64_t up = state.leaving[place]->ticks;
        if (const std::size_t to = state.leaving[place]->to; looks.count(to)) {
          const auto& look = show.states[to].leaving[static_cast<std::size_t>(place + up) % state.leaving.size()];
          ASSERT_TRUE(look);
          up += look->ticks;
        }
        EXPECT_GE(slidekit::SecondsAt(up), std::max(0.0, timeout - 1.5));
        EXPECT_LE(slidekit::SecondsAt(up), std::max(0.5, timeout - 0.5) + 2 / 18.2);  // the polls that see it
      }
    }
    std::vector<std::string> expected = {"Banner.scp"};
    for (int n = 0; n <= last; ++n) expected.push_back("s" + std::to_string(n) + ".scp");
    expected.push_back("end");
    EXPECT_EQ(frames, expected);
  }
}

TEST(ShowStates, KeysFollowedThroughThemEndWhereTheProgramGivenThemEnds) {
  const slidekit::ShowStates show = slidekit::ExploreShow(kSampleShow, {}, kCodes);
  // Named moments: what each is called and what it shows.
  struct Case {
    std::vector<std::string> keys;
    std::string frame, mode;
  };
  const std::vector<Case> cases = {
      {{}, "Banner.scp", "screen"},
      {{" "}, "Banner.scp", "freeze"},
      {{" ", "x"}, "s0.scp", "screen"},
      {{kF1}, "help", "help"},
      {{kF1, "x"}, "s0.scp", "screen"},  // the index the overlay set back is set to 0 after the banner
      {{"x", kF1, kPgUp}, "s0.scp", "screen"},
      {{"\x1b"}, "report", "end"},
      {{"x", "x", "x", "\x1b"}, "report", "end"},
      {{"x", "x", kPgUp}, "s0.scp", "screen"},
      {{"x", "x", "x", "x", "x", kPgUp}, "s3.scp", "screen"},
      {{"x", "x", "x", "x", kHome}, "s0.scp", "screen"},
      {{"x", kPgDn, kEnd, kOrdinary, "\r"}, "s4.scp", "screen"},
      {{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}, "end", "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    const slidekit::ShowState& state = show.states[FollowAll(show, c.keys)];
    EXPECT_EQ(state.frame, c.frame);
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.video, ProgramWithKeys(c.keys).bytes);
  }
  // Sequences of every kind of key, window screens laid over whatever came
  // before them: the same video as the program's.
  std::uint32_t seed = 12345;
  for (int run = 0; run < 150; ++run) {
    std::vector<std::string> keys;
    for (int k = 0; k < 14; ++k) {
      seed = seed * 1103515245u + 12345u;
      const std::string& key = kCodes[(seed >> 16) % kCodes.size()];
      if (key == "\x1b") continue;  // the end comes soon enough
      keys.push_back(key);
    }
    SCOPED_TRACE(::testing::PrintToString(keys));
    EXPECT_EQ(show.states[FollowAll(show, keys)].video, ProgramWithKeys(keys).bytes);
  }
}

// The page explores only the keys the screens act on and the ordinary key,
// which stands for all the others: every other key does what it does.
TEST(ShowStates, EveryKeyButTheScreensActionKeysDoesWhatTheOrdinaryKeyDoes) {
  std::vector<std::string> codes = {kOrdinary, "\r", "\t", "\b"};
  for (char ch = ' '; ch <= '~'; ++ch) codes.emplace_back(1, ch);
  for (int n = 1; n <= 12; ++n) codes.push_back(FunctionKey(n).Text());
  for (const std::uint8_t scan : {kScanHome, kScanUp, kScanPgUp, kScanLeft, kScanRight, kScanEnd, kScanDown, kScanPgDn,
                                  kScanIns, kScanDel, kScanShiftTab})
    codes.push_back(ExtendedKey(scan).Text());
  codes.push_back("\x1b");
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 2;
  const slidekit::ShowStates show = slidekit::ExploreShow(kSampleShow, settings, codes);
  const std::vector<std::string> acting = ScreenActionKeys();
  std::set<std::string> actedSomewhere;
  for (const slidekit::ShowState& state : show.states) {
    if (state.keys.empty()) continue;
    ASSERT_EQ(state.keys[0].first, kOrdinary);
    for (const auto& [code, to] : state.keys) {
      if (to != state.keys[0].second) actedSomewhere.insert(code);
      if (std::find(acting.begin(), acting.end(), code) == acting.end()) {
        EXPECT_EQ(to, state.keys[0].second) << ::testing::PrintToString(code) << " in " << state.frame;
      }
    }
  }
  // And each key with an action leads elsewhere somewhere.
  EXPECT_EQ(actedSomewhere, std::set<std::string>(acting.begin(), acting.end()));
}

TEST(ShowStates, ADemoWithARuleChangedChangesThem) {
  const slidekit::ShowStates player = slidekit::ExploreShow(kSampleShow, {}, kCodes);
  const slidekit::ShowStates changed =
      slidekit::ExploreShow(kSampleShow, {}, kCodes, DemoBackBeforeTheFirstGoesToTheLast);
  const std::vector<std::string> s9 = {"x", "x", "x", "x", "x", "x", "x", "x", "x", "x"};
  const slidekit::ShowState& last = player.states[FollowAll(player, s9)];
  ASSERT_EQ(last.frame, "s9.scp");
  struct Case {
    std::vector<std::string> keys;
    std::string playerFrame, changedFrame;
  };
  for (const Case& c : std::vector<Case>{{{"x", "x", kHome}, "s0.scp", "s9.scp"},
                                         {{"x", kPgUp}, "s0.scp", "s9.scp"},
                                         {{"x", "x", kPgUp}, "s0.scp", "s9.scp"},
                                         {{"x", "x", "x", kPgUp}, "s1.scp", "s1.scp"},
                                         {{"x", "x", "x"}, "s2.scp", "s2.scp"},
                                         {{kHome}, "s0.scp", "s0.scp"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    EXPECT_EQ(player.states[FollowAll(player, c.keys)].frame, c.playerFrame);
    const slidekit::ShowState& state = changed.states[FollowAll(changed, c.keys)];
    EXPECT_EQ(state.frame, c.changedFrame);
    if (c.changedFrame == "s9.scp") {
      EXPECT_EQ(state.video, last.video);
    }
  }
}

// Two explorations alike in every state.
void ExpectSameStates(const slidekit::ShowStates& a, const slidekit::ShowStates& b) {
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.startTick, b.startTick);
  ASSERT_EQ(a.states.size(), b.states.size());
  for (std::size_t s = 0; s < a.states.size(); ++s) {
    SCOPED_TRACE(::testing::Message() << "state " << s << ", " << a.states[s].frame);
    EXPECT_EQ(a.states[s].video, b.states[s].video);
    EXPECT_EQ(a.states[s].frame, b.states[s].frame);
    EXPECT_EQ(a.states[s].mode, b.states[s].mode);
    EXPECT_EQ(a.states[s].keys, b.states[s].keys);
    ASSERT_EQ(a.states[s].leaving.size(), b.states[s].leaving.size());
    for (std::size_t place = 0; place < a.states[s].leaving.size(); ++place) {
      const auto& x = a.states[s].leaving[place];
      const auto& y = b.states[s].leaving[place];
      ASSERT_EQ(x.has_value(), y.has_value()) << "at " << place;
      if (x) {
        EXPECT_EQ(x->ticks, y->ticks) << "at " << place;
        EXPECT_EQ(x->to, y->to) << "at " << place;
      }
    }
  }
}

// The player's demo is taken up between two screens where an earlier run
// stood, instead of being run from its start for every state: the states are
// those of runs from the start, whatever the settings and missing screens.
TEST(ShowStates, TakenUpBetweenScreensTheyAreThoseOfRunsFromTheStart) {
  testing::TemporaryFolder gaps;
  for (const std::string& name : SampleScreenFiles())
    if (name != "Banner.scp" && name != "s4.scp" && name != "s9.scp")
      std::filesystem::copy_file(kSampleShow + "/" + name, gaps / name);
  const slidekit::ShowDemo fromTheStart = [](const slidekit::ShowSettings& settings) { slidekit::PlayersDemo(settings); };
  for (const auto& [folder, timeout, last, mono] :
       {std::tuple{std::string(kSampleShow), 30.0, 9, false}, {kSampleShow, 2.0, 3, true}, {kSampleShow, 1.0, 5, false},
        {kSampleShow, 0.0, 3, false}, {gaps.Path(), 3.0, 9, false}}) {
    slidekit::ShowSettings settings;
    settings.timeoutSeconds = timeout;
    settings.lastScreenNumber = static_cast<std::int16_t>(last);
    settings.mono = mono;
    SCOPED_TRACE(::testing::Message() << folder << ", " << timeout << " s, screens to " << last << (mono ? ", mono" : ""));
    ExpectSameStates(slidekit::ExploreShow(folder, settings, kCodes),
                     slidekit::ExploreShow(folder, settings, kCodes, fromTheStart));
  }
}

// The screen files the exploration of a show of the same screen, from the
// banner to screen `last`, opens for each state it finds.
double ScreenOpensAState(int last) {
  testing::TemporaryFolder show;
  const std::string screen = ReadText(kSampleShow + "/s1.scp");
  WriteText(show / "Banner.scp", screen);
  for (int n = 0; n <= last; ++n) WriteText(show / ("s" + std::to_string(n) + ".scp"), screen);
  long opens = 0;
  const FileSystemCalls saved = FileCalls();
  FileCalls().open = [&opens, open = saved.open](const char* path, int flags, mode_t mode) {
    if (std::string_view(path).ends_with(".scp")) ++opens;
    return open(path, flags, mode);
  };
  slidekit::ShowSettings settings;
  settings.timeoutSeconds = 1;
  settings.lastScreenNumber = static_cast<std::int16_t>(last);
  const std::size_t states = slidekit::ExploreShow(show.Path(), settings, kCodes).states.size();
  FileCalls() = saved;
  return static_cast<double>(opens) / static_cast<double>(states);
}

// What the exploration does for a state does not grow with the show: it
// takes the player's demo up near the state, never runs the screens before
// it again. Counted, not timed: the screen files opened a state.
TEST(ShowStates, TheWorkForAStateDoesNotGrowWithTheShow) {
  const double few = ScreenOpensAState(4), many = ScreenOpensAState(24);
  EXPECT_LE(many, few * 1.2) << few << " screen files opened a state at 5 screens, " << many << " at 25";
}

TEST(ShowStates, AKeyThatLeadsNowhereStays) {
  // A wait for a key alone that only "q" ends: every other key stays.
  const slidekit::ShowDemo demo = [](const slidekit::ShowSettings&) {
    MoveCursor(1, 1);
    WriteText("press q", false);
    while (PollKeyUntil(kNoClockNeed) != "q") {
    }
    FinishRun();
  };
  const slidekit::ShowStates show = slidekit::ExploreShow(kSampleShow, {}, {"q", "x", kHome}, demo);
  ASSERT_EQ(show.states.size(), 2u);
  const slidekit::ShowState& waiting = show.states[show.start];
  EXPECT_EQ(waiting.mode, "help");
  EXPECT_TRUE(waiting.leaving.empty());
  using Keys = std::vector<std::pair<std::string, std::size_t>>;
  EXPECT_EQ(waiting.keys, (Keys{{"q", 1 - show.start}, {"x", slidekit::kStays}, {kHome, slidekit::kStays}}));
  EXPECT_EQ(show.states[1 - show.start].mode, "end");
  EXPECT_TRUE(show.states[1 - show.start].keys.empty());
}

// A demo that polls on and on, as though for the clock, and never moves: the
// exploration stops with an error rather than hanging.
TEST(ShowStates, ADemoThatPollsForeverEndsTheExplorationWithAnError) {
  const slidekit::ShowDemo demo = [](const slidekit::ShowSettings&) {
    for (;;) PollKey();
  };
  EXPECT_THROW(slidekit::ExploreShow(kSampleShow, {}, {"x"}, demo), slidekit::ToolError);
}

}  // namespace
}  // namespace slidaroo
