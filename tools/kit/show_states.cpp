#include "kit/show_states.h"

#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>
#include <tuple>

#include "console/console.h"
#include "console/headless_backend.h"
#include "playback/demo.h"
#include "playback/name_lookup.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "playback/screen_image.h"
#include "runtime/error_trap.h"
#include "kit/player_run.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

void PlayersDemo(const ShowSettings& settings) { slidaroo::RunDemoToReport(settings.lastScreenNumber); }

namespace {

// One step of a replay, taken at a wait of the program: a key, or nothing
// until the wait's clock has passed (std::nullopt).
using Step = std::optional<std::string>;

// What the program holds at a wait, all that decides what it does next: the
// screen file shown, the screen index, the screen image, the video, where
// the demo stands within the screen, and whether the wait has a deadline.
// An end holds only what it shows and how it came.
struct Holding {
  bool ended = false;
  std::string frame;
  std::int16_t index = 0;
  std::array<std::uint8_t, slidaroo::kImageBytes> image{};
  std::array<std::uint8_t, slidaroo::kVideoBytes> video{};
  slidaroo::DemoStage stage = slidaroo::DemoStage::Between;
  bool timed = false;

  auto Tie() const { return std::tie(ended, frame, index, image, video, stage, timed); }
  bool operator<(const Holding& other) const { return Tie() < other.Tie(); }
  bool operator==(const Holding& other) const { return Tie() == other.Tie(); }
};

// Where a replay stopped: the state it reached (at the wait after its last
// step, or at the end), when, and when it had entered the state before.
struct Reached {
  Holding holding;
  std::int64_t tick = 0;
  Holding previous;
  std::int64_t previousTick = 0;
  // The last step was a key after which the program waits as before, for the
  // same deadline: the key led nowhere.
  bool stayed = false;
  // The run ended before the steps were all taken.
  bool stepsLeft = false;
};

// Stops a replay at the wait after its last step.
struct ReplayDone {};

// The screen file a name opened stands for, as the player names it
// ("Banner.scp", "s3.scp"), in whatever letter case the show's file has.
std::string FrameOf(const std::string& opened, const ShowSettings& settings) {
  std::string name = opened;
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  const std::string banner = slidaroo::ScreenFileName(slidaroo::kBannerName);
  if (slidaroo::SameNameIgnoringCase(name, banner)) return banner;
  for (int n = 0; n <= settings.lastScreenNumber; ++n) {
    const std::string screen = slidaroo::ScreenFileName(slidaroo::NumberedScreenName(n));
    if (slidaroo::SameNameIgnoringCase(name, screen)) return screen;
  }
  return name;
}

// The headless console, driven by a list of steps: at each wait of the
// program it takes the next step, a key at once or the clock run on past the
// wait's deadline, in whole ticks from the run's start, and once the steps
// are spent it stops the run at the next wait.
class DriverBackend final : public slidaroo::HeadlessBackend {
 public:
  // `frames`: the frame of each name opened, kept from run to run.
  DriverBackend(Options options, std::int64_t startTick, const std::vector<Step>& steps, const ShowSettings& settings,
                const std::string& lastOpened, std::map<std::string, std::string>& frames)
      : HeadlessBackend(options), tick_(startTick), steps_(steps), settings_(settings), lastOpened_(lastOpened),
        frames_(frames) {
    SetClock(ClockAt(tick_));
  }

  void SetClockNeed(double seconds) override {
    need_ = seconds;
    HeadlessBackend::SetClockNeed(seconds);
  }
  // Output shown since the last key: a key after which nothing was drawn and
  // the same wait goes on has led nowhere.
  void FlushBeforePoll(slidaroo::Cursor cursor, bool screenMode) override {
    drawn_ = true;
    HeadlessBackend::FlushBeforePoll(cursor, screenMode);
  }

  std::string PollKey() override {
    if (++polls_ > kMaxPolls) throw std::runtime_error("it polled the keyboard too often in one run (a hang?)");
    // A poll for a deadline already passed does not sleep: the wait ends in
    // this pass and the clock stays. With nothing new shown it is no wait at
    // all: the program looks once more and goes on (after a timeout, the
    // wait after the action is such a look).
    const bool needMet = std::isfinite(need_) && ClockAt(tick_) > need_;
    if (needMet && !drawn_) return {};
    Holding now = Hold(false);
    const bool arrived = !held_ || keyTaken_ || !(now == *held_) || need_ != heldNeed_;
    if (arrived) {
      reached_.stayed = keyTaken_ && !drawn_ && held_ && now == *held_ && need_ == heldNeed_;
      reached_.previous = reached_.holding;
      reached_.previousTick = reached_.tick;
      reached_.tick = tick_;
      reached_.holding = now;
      held_ = std::move(now);
      heldNeed_ = need_;
    }
    keyTaken_ = false;
    drawn_ = false;
    if (arrived) {
      if (next_ == steps_.size()) throw ReplayDone{};
      const Step& step = steps_[next_++];
      if (step) {
        // The key comes in the tick the wait starts in: a screen can be
        // left by a key at any tick it is up in, the one it appeared in too.
        keyTaken_ = true;
        return *step;
      }
      if (need_ == slidaroo::kNoClockNeed) throw std::logic_error("a wait for a key alone has no deadline to wait for");
    }
    if (needMet) return {};
    // The clock runs on, a tick a pass, until it has passed the deadline.
    std::int64_t tick = tick_ + 1;
    if (std::isfinite(need_))
      tick = std::max(tick, static_cast<std::int64_t>((need_ - kRunClockStart) * slidaroo::kTicksPerSecond));
    while (!(ClockAt(tick) > need_)) ++tick;
    Advance(tick);
    return {};
  }

  // What the program holds now; `ended` for the end of the run.
  Holding Hold(bool ended) {
    Holding h;
    h.ended = ended;
    h.video = slidaroo::ConsoleVideo().bytes;
    h.stage = slidaroo::Playback.Stage;
    if (ended) return h;
    if (!lastOpened_.empty()) {
      auto frame = frames_.find(lastOpened_);
      if (frame == frames_.end()) frame = frames_.emplace(lastOpened_, FrameOf(lastOpened_, settings_)).first;
      h.frame = frame->second;
    }
    h.index = slidaroo::Playback.ScreenIndex;
    h.image = slidaroo::Playback.ScreenImage;
    h.timed = need_ != slidaroo::kNoClockNeed;
    return h;
  }

  // The end of the run, reached after the steps.
  void Ended() {
    reached_.stayed = false;
    reached_.previous = reached_.holding;
    reached_.previousTick = reached_.tick;
    reached_.tick = tick_;
    reached_.holding = Hold(true);
  }

  bool StepsSpent() const { return next_ == steps_.size(); }
  const Reached& Result() const { return reached_; }

 private:
  static double ClockAt(std::int64_t tick) { return kRunClockStart + static_cast<double>(tick) / slidaroo::kTicksPerSecond; }
  void Advance(std::int64_t tick) {
    tick_ = tick;
    SetClock(ClockAt(tick_));
  }

  // A run between two steps polls a few times; this many is a hang.
  static constexpr long kMaxPolls = 1'000'000;
  long polls_ = 0;
  std::int64_t tick_;
  const std::vector<Step>& steps_;
  std::size_t next_ = 0;
  const ShowSettings& settings_;
  const std::string& lastOpened_;
  std::map<std::string, std::string>& frames_;
  double need_ = slidaroo::kEveryTick;
  std::optional<Holding> held_;
  double heldNeed_ = 0;
  bool keyTaken_ = false;
  bool drawn_ = false;
  Reached reached_;
};

class Explorer {
 public:
  Explorer(const ShowSettings& settings, const ShowDemo& demo) : settings_(settings), demo_(demo) {}

  // Runs the demo from its start (at this tick of the clock) through the
  // steps, to the wait after the last one or to the end.
  Reached Replay(const std::vector<Step>& steps, std::int64_t startTick) {
    ResetRunState();
    lastOpened_.clear();
    const double timeout = settings_.timeoutSeconds;
    slidaroo::Playback.ScreenTimeoutSource = [timeout] { return timeout; };
    slidaroo::HeadlessBackend::Options options;
    options.monochrome = settings_.mono;
    options.stream = true;  // as a terminal starts: at the user's cursor
    DriverBackend backend(options, startTick, steps, settings_, lastOpened_, frames_);
    std::optional<ToolError> failure;
    bool ended = false;
    try {
      slidaroo::StartConsole(backend, nullptr);  // no record: a show is replayed thousands of times
      demo_(settings_);
      ended = true;
    } catch (const ReplayDone&) {
    } catch (const slidaroo::ProgramEnd&) {
      ended = true;
    } catch (const slidaroo::UnhandledError& e) {
      failure = ToolError{"the show stopped with an error: " + Shown(e.name + e.detail)};
    } catch (const std::runtime_error& e) {
      failure = ToolError{std::string("the show did not end: ") + e.what()};
    }
    if (ended) {
      slidaroo::FlushConsole();
      backend.Ended();
    }
    Reached reached = backend.Result();
    reached.stepsLeft = !backend.StepsSpent();
    ResetRunState();
    if (failure) throw *failure;
    return reached;
  }

  ShowStates Explore(const std::vector<std::string>& keyCodes) {
    const OpenWatch watch(lastOpened_);
    ShowStates show;
    const Reached first = Replay({}, 0);
    show.start = Intern(show, first.holding, {}, 0);
    show.startTick = first.tick;
    for (std::size_t s = 0; s < show.states.size(); ++s) {
      if (!ended_[s]) {
        for (const std::string& code : keyCodes) {
          std::vector<Step> steps = paths_[s].steps;
          steps.emplace_back(code);
          const Reached reached = Replay(steps, paths_[s].startTick);
          if (reached.stepsLeft) throw ToolError{"the show does not play the same way twice"};
          const std::size_t to = reached.stayed ? kStays : Intern(show, reached.holding, steps, paths_[s].startTick);
          show.states[s].keys.emplace_back(code, to);
        }
      }
      if (timed_[s]) Time(show, s);
    }
    return show;
  }

 private:
  // How a state is reached: these steps from a start at this tick.
  struct Path {
    std::vector<Step> steps;
    std::int64_t startTick = 0;
  };

  // The state for what the program holds, new ones reached as `steps` from
  // `startTick` reach them.
  std::size_t Intern(ShowStates& show, const Holding& holding, const std::vector<Step>& steps, std::int64_t startTick) {
    const auto [at, added] = known_.emplace(holding, show.states.size());
    if (!added) return at->second;
    ShowState state;
    state.video = holding.video;
    if (holding.ended) {
      state.mode = "end";
      state.frame = holding.stage == slidaroo::DemoStage::Acting ? "report" : "end";
    } else if (!holding.timed) {
      state.mode = "help";
      state.frame = "help";
    } else {
      state.mode = holding.stage == slidaroo::DemoStage::Frozen ? "freeze" : "screen";
      state.frame = holding.frame;
    }
    show.states.push_back(std::move(state));
    paths_.push_back({steps, startTick});
    ended_.push_back(holding.ended);
    timed_.push_back(!holding.ended && holding.timed);
    return at->second;
  }

  // When and where state s moves on by itself, entered at each place of the
  // clock's cycle: the demo run to it and on from starts shifted tick by
  // tick. A place at which the runs never enter it (one reached only by the
  // clock running out, at some places) has nothing.
  void Time(ShowStates& show, std::size_t s) {
    std::vector<Step> steps = paths_[s].steps;
    steps.emplace_back(std::nullopt);
    std::vector<std::optional<ShowState::Leaving>> leaving(kClockCycleTicks);
    for (std::int64_t shift = 0; shift < kClockCycleTicks; ++shift) {
      const std::int64_t startTick = paths_[s].startTick + shift;
      const Reached reached = Replay(steps, startTick);
      // Where the steps reach at another time of day is not always s.
      const auto came = known_.find(reached.previous);
      if (reached.stepsLeft || came == known_.end() || came->second != s) continue;
      const std::size_t to = Intern(show, reached.holding, steps, startTick);
      leaving[static_cast<std::size_t>(reached.previousTick % kClockCycleTicks)] =
          ShowState::Leaving{reached.tick - reached.previousTick, to};
    }
    show.states[s].leaving = std::move(leaving);
  }

  const ShowSettings& settings_;
  const ShowDemo& demo_;
  std::string lastOpened_;
  std::map<std::string, std::string> frames_;
  std::map<Holding, std::size_t> known_;
  std::vector<Path> paths_;
  std::vector<bool> ended_, timed_;
};

}  // namespace

ShowStates ExploreShow(const std::string& folder, const ShowSettings& settings,
                       const std::vector<std::string>& keyCodes, const ShowDemo& demo) {
  const InFolder here(folder);
  Explorer explorer(settings, demo);
  return explorer.Explore(keyCodes);
}

std::vector<std::pair<std::size_t, std::int64_t>> StatesLeftAlone(const ShowStates& show) {
  std::vector<std::pair<std::size_t, std::int64_t>> order;
  std::vector<bool> seen(show.states.size());
  std::size_t s = show.start;
  for (std::int64_t tick = show.startTick; !seen[s];) {
    seen[s] = true;
    order.emplace_back(s, tick);
    const std::vector<std::optional<ShowState::Leaving>>& leaving = show.states[s].leaving;
    if (leaving.empty()) break;
    const std::optional<ShowState::Leaving>& next = leaving[static_cast<std::size_t>(tick % kClockCycleTicks)];
    if (!next) break;
    s = next->to;
    tick += next->ticks;
  }
  return order;
}

}  // namespace slidekit
