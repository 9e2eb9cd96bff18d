#include "kit/show_states.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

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
  // A numbered screen's name: "s", the number as it is written (no leading
  // zero), the extension; read, not looked for among all the numbers.
  const std::string first = slidaroo::ScreenFileName(slidaroo::NumberedScreenName(0));  // "s0.scp"
  const std::string extension = first.substr(2);
  if (name.size() < first.size() || name.size() > first.size() + 4 ||
      !slidaroo::SameNameIgnoringCase(name.substr(0, 1), first.substr(0, 1)) ||
      !slidaroo::SameNameIgnoringCase(name.substr(name.size() - extension.size()), extension))
    return name;
  const std::string digits = name.substr(1, name.size() - 1 - extension.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0')) return name;
  const int n = std::stoi(digits);
  return n <= settings.lastScreenNumber ? slidaroo::ScreenFileName(slidaroo::NumberedScreenName(n)) : name;
}

// The headless console, driven by a list of steps: at each wait of the
// program it takes the next step, a key at once or the clock run on past the
// wait's deadline, in whole ticks from the run's start, and once the steps
// are spent it stops the run at the next wait.
class DriverBackend final : public slidaroo::HeadlessBackend {
 public:
  DriverBackend(Options options, std::int64_t startTick, const std::vector<Step>& steps, const ShowSettings& settings,
                const std::string& lastOpened)
      : HeadlessBackend(options), tick_(startTick), steps_(steps), settings_(settings), lastOpened_(lastOpened) {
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
      if (lastOpened_ != frameOpened_) {
        frameOpened_ = lastOpened_;
        frame_ = FrameOf(lastOpened_, settings_);
      }
      h.frame = frame_;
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
  std::size_t StepsTaken() const { return next_; }

  // All the driver holds of a run between two screens, to take the run up
  // again there on another driver of the same steps; the three moments it
  // holds are set beside it.
  struct Standing {
    std::int64_t tick = 0;
    std::size_t next = 0;
    double need = 0, heldNeed = 0;
    bool held = false, keyTaken = false, drawn = false;
    long polls = 0;
    std::int64_t reachedTick = 0, previousTick = 0;
    bool stayed = false;
  };
  Standing Save() const {
    return {tick_, next_, need_, heldNeed_, held_.has_value(), keyTaken_, drawn_, polls_,
            reached_.tick, reached_.previousTick, reached_.stayed};
  }
  const std::optional<Holding>& Held() const { return held_; }
  void Restore(const Standing& s, std::optional<Holding> held, Holding reached, Holding previous) {
    Advance(s.tick);
    next_ = s.next;
    need_ = s.need;
    heldNeed_ = s.heldNeed;
    held_ = std::move(held);
    keyTaken_ = s.keyTaken;
    drawn_ = s.drawn;
    polls_ = s.polls;
    reached_.holding = std::move(reached);
    reached_.previous = std::move(previous);
    reached_.tick = s.reachedTick;
    reached_.previousTick = s.previousTick;
    reached_.stayed = s.stayed;
  }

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
  std::string frameOpened_, frame_;  // the frame of the name opened last
  double need_ = slidaroo::kEveryTick;
  std::optional<Holding> held_;
  double heldNeed_ = 0;
  bool keyTaken_ = false;
  bool drawn_ = false;
  Reached reached_;
};

// Screens' bytes, each kept once however many states hold them, by number.
template <std::size_t N>
class BytesPool {
 public:
  using Bytes = std::array<std::uint8_t, N>;
  // The number of these bytes, kept now when they are new.
  std::uint32_t Add(const Bytes& bytes) {
    const std::optional<std::uint32_t> known = Find(bytes);
    if (known) return *known;
    const auto number = static_cast<std::uint32_t>(kept_.size());
    kept_.push_back(bytes);
    byHash_.emplace(Hash(bytes), number);
    return number;
  }
  const Bytes& Get(std::uint32_t number) const { return kept_[number]; }
  std::optional<std::uint32_t> Find(const Bytes& bytes) const {
    const auto [from, to] = byHash_.equal_range(Hash(bytes));
    for (auto at = from; at != to; ++at)
      if (kept_[at->second] == bytes) return at->second;
    return std::nullopt;
  }

 private:
  static std::uint64_t Hash(const Bytes& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i + 8 <= N; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + i, 8);
      h = (h ^ word) * 0x100000001b3ull;
      h ^= h >> 29;
    }
    return h;
  }
  std::deque<Bytes> kept_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> byHash_;
};

// A Holding as the explorer keeps it to know a state again: its screens'
// bytes and its frame by number.
struct HoldingKey {
  bool ended = false;
  bool timed = false;
  slidaroo::DemoStage stage = slidaroo::DemoStage::Between;
  std::int16_t index = 0;
  std::uint32_t frame = 0, image = 0, video = 0;

  auto Tie() const { return std::tie(ended, timed, stage, index, frame, image, video); }
  bool operator==(const HoldingKey& other) const { return Tie() == other.Tie(); }
};

// The keys of the states known, in the order of their numbers, and a table
// that finds one by its key (open addressing, at most half full): some 30
// bytes a state.
class KnownStates {
 public:
  // The number of the state with this key, and whether it is new (then it
  // is numbered next).
  std::pair<std::size_t, bool> Emplace(const HoldingKey& key) {
    if (const std::optional<std::size_t> known = Find(key)) return {*known, false};
    keys_.push_back(key);
    if (keys_.size() * 2 > slots_.size()) {
      slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
      for (std::size_t n = 0; n < keys_.size(); ++n) Place(n);
    } else {
      Place(keys_.size() - 1);
    }
    return {keys_.size() - 1, true};
  }
  std::optional<std::size_t> Find(const HoldingKey& key) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t at = Hash(key) & (slots_.size() - 1); slots_[at] != 0; at = (at + 1) & (slots_.size() - 1))
      if (keys_[slots_[at] - 1] == key) return slots_[at] - 1;
    return std::nullopt;
  }

 private:
  static std::size_t Hash(const HoldingKey& key) {
    std::uint64_t h = (static_cast<std::uint64_t>(key.ended) << 1 | key.timed) << 8 | static_cast<std::uint8_t>(key.stage);
    for (const std::uint64_t part : {static_cast<std::uint64_t>(static_cast<std::uint16_t>(key.index)),
                                     static_cast<std::uint64_t>(key.frame), static_cast<std::uint64_t>(key.image),
                                     static_cast<std::uint64_t>(key.video)})
      h = (h ^ part) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(h ^ h >> 31);
  }
  void Place(std::size_t n) {
    std::size_t at = Hash(keys_[n]) & (slots_.size() - 1);
    while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = static_cast<std::uint32_t>(n + 1);
  }
  std::vector<HoldingKey> keys_;
  std::vector<std::uint32_t> slots_;  // a state's number + 1; 0 for none
};

class Explorer {
 public:
  Explorer(const ShowSettings& settings, const std::vector<std::string>& keyCodes, const ShowDemo& demo)
      : settings_(settings), keyCodes_(keyCodes), demo_(demo) {
    // The player's own demo can be taken up between two screens; any other
    // is run from its start every time.
    const auto* function = demo.target<void (*)(const ShowSettings&)>();
    resumable_ = function && *function == &PlayersDemo;
  }

  // Runs the demo from its start (at this tick of the clock) through the
  // steps of `path` and `last`, to the wait after the last one or to the end.
  // The player's own demo is taken up instead where an earlier run of the
  // same first steps from the same tick stood between two screens, as it
  // stood there: a run costs a screen or two, not the whole show before it.
  Reached Replay(std::uint32_t path, std::optional<Step> last, std::int64_t startTick) {
    // chain[m]: the path of the first m steps.
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = path; at != kNoPath; at = paths_[at].before) chain.push_back(at);
    std::reverse(chain.begin(), chain.end());
    std::vector<Step> steps;
    for (std::size_t m = 1; m < chain.size(); ++m) steps.push_back(StepOf(paths_[chain[m]].step));
    if (last) steps.push_back(*last);

    ResetRunState();
    lastOpened_.clear();
    const double timeout = settings_.timeoutSeconds;
    slidaroo::Playback.ScreenTimeoutSource = [timeout] { return timeout; };
    slidaroo::HeadlessBackend::Options options;
    options.monochrome = settings_.mono;
    options.stream = true;  // as a terminal starts: at the user's cursor
    DriverBackend backend(options, startTick, steps, settings_, lastOpened_);
    const Standing* from = resumable_ ? StandingFor(chain, startTick) : nullptr;
    const std::size_t fromSteps = from ? from->steps : 0;
    const auto between = [&] {
      // Kept where the run stands after steps of the path not taken up
      // from, and only near its end: the next runs go on from there.
      const std::size_t m = backend.StepsTaken();
      if (m < chain.size() && m + 2 >= chain.size() && (m > fromSteps || !from)) Keep(chain[m], m, startTick, backend);
    };
    std::optional<ToolError> failure;
    bool ended = false;
    try {
      slidaroo::StartConsole(backend, nullptr);  // no record: a show is replayed thousands of times
      if (from) {
        TakeUp(*from, backend);
        slidaroo::Playback.BetweenScreens = between;
        slidaroo::RunScreensToReport(settings_.lastScreenNumber);
      } else {
        if (resumable_) slidaroo::Playback.BetweenScreens = between;
        demo_(settings_);
      }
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

  // States are numbered as they are first reached and handed on in that
  // order, each once its keys and its times are known.
  void Explore(const ShowStateSink& sink) {
    const OpenWatch watch(lastOpened_);
    const Reached first = Replay(kNoPath, std::nullopt, 0);
    const std::size_t start = Intern(first.holding, kNoPath, kNoStep, 0);
    sink.start(start, first.tick);
    while (!pending_.empty()) {
      const std::size_t s = handed_;
      Pending& state = pending_.front();
      if (!state.ended) {
        for (std::size_t k = 0; k < keyCodes_.size(); ++k) {
          const Reached reached = Replay(state.path, Step{keyCodes_[k]}, state.startTick);
          if (reached.stepsLeft) throw ToolError{"the show does not play the same way twice"};
          const std::size_t to =
              reached.stayed ? kStays : Intern(reached.holding, state.path, static_cast<std::int32_t>(k), state.startTick);
          pending_.front().state.keys.emplace_back(keyCodes_[k], to);
        }
      }
      if (pending_.front().timed) Time(s);
      sink.state(s, pending_.front().state);
      pending_.pop_front();
      ++handed_;
    }
  }

 private:
  // How a state is reached: its steps are those of the path it extends and
  // one more, from a start at its tick. Kept for every state, a few bytes each.
  static constexpr std::uint32_t kNoPath = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::int32_t kNoStep = -2, kClockStep = -1;  // else the key's place in keyCodes_
  struct PathStep {
    std::uint32_t before = kNoPath;
    std::int32_t step = kNoStep;
  };
  // A state reached, not yet handed on.
  struct Pending {
    ShowState state;
    std::uint32_t path = kNoPath;
    std::int64_t startTick = 0;
    bool ended = false, timed = false;
  };

  Step StepOf(std::int32_t step) const {
    return step == kClockStep ? Step{} : Step{keyCodes_[static_cast<std::size_t>(step)]};
  }

  // Where a run of the player's demo stood between two screens: after these
  // many steps of the path `path`, from a start at `startTick`.
  struct Standing {
    std::uint32_t path = kNoPath;
    std::size_t steps = 0;
    slidaroo::PlaybackState playback;
    slidaroo::AdapterState adapter;
    std::int16_t errorFlag = 0;
    bool errorTrap = false;
    std::string lastOpened;
    DriverBackend::Standing driver;
    // The moments the driver holds, by their keys.
    struct Moment {
      HoldingKey key;
      std::string frame;
    };
    Moment held, reached, previous;
  };
  // The standings kept for each start: the few deepest of the latest runs.
  static constexpr std::size_t kStandingsAStart = 3, kStarts = 256;
  struct Standings {
    std::deque<Standing> kept;
    std::uint64_t used = 0;
  };

  Standing::Moment MomentOf(const Holding& holding) { return {*KeyOf(holding, true), holding.frame}; }
  Holding HoldingOf(const Standing::Moment& moment) const {
    Holding h;
    h.ended = moment.key.ended;
    h.timed = moment.key.timed;
    h.stage = moment.key.stage;
    h.index = moment.key.index;
    h.frame = moment.frame;
    h.image = images_.Get(moment.key.image);
    h.video = videos_.Get(moment.key.video);
    return h;
  }

  // The deepest standing kept for a start at startTick on this chain of paths.
  const Standing* StandingFor(const std::vector<std::uint32_t>& chain, std::int64_t startTick) {
    const auto standings = standings_.find(startTick);
    if (standings == standings_.end()) return nullptr;
    standings->second.used = ++uses_;
    const Standing* deepest = nullptr;
    for (const Standing& standing : standings->second.kept)
      if (standing.steps < chain.size() && chain[standing.steps] == standing.path &&
          (!deepest || standing.steps > deepest->steps))
        deepest = &standing;
    return deepest;
  }

  void Keep(std::uint32_t path, std::size_t steps, std::int64_t startTick, const DriverBackend& backend) {
    Standings& standings = standings_[startTick];
    standings.used = ++uses_;
    for (const Standing& standing : standings.kept)
      if (standing.path == path && standing.steps == steps) return;
    if (standings.kept.size() == kStandingsAStart) {
      const auto shallowest = std::min_element(standings.kept.begin(), standings.kept.end(),
                                               [](const Standing& a, const Standing& b) { return a.steps < b.steps; });
      standings.kept.erase(shallowest);
    }
    Standing& standing = standings.kept.emplace_back();
    standing.path = path;
    standing.steps = steps;
    standing.playback = slidaroo::Playback;
    standing.playback.BetweenScreens = nullptr;
    standing.adapter = slidaroo::SaveAdapterState();
    standing.errorFlag = slidaroo::ErrorFlag;
    standing.errorTrap = slidaroo::ErrorTrapInForce();
    standing.lastOpened = lastOpened_;
    standing.driver = backend.Save();
    if (backend.Held()) standing.held = MomentOf(*backend.Held());
    standing.reached = MomentOf(backend.Result().holding);
    standing.previous = MomentOf(backend.Result().previous);
    if (standings_.size() > kStarts) {
      // The start used longest ago goes.
      auto oldest = standings_.begin();
      for (auto at = standings_.begin(); at != standings_.end(); ++at)
        if (at->second.used < oldest->second.used) oldest = at;
      standings_.erase(oldest);
    }
  }

  // The run, on a console started anew, as it stood.
  void TakeUp(const Standing& standing, DriverBackend& backend) {
    slidaroo::Playback = standing.playback;
    slidaroo::RestoreAdapterState(standing.adapter);
    slidaroo::ErrorFlag = standing.errorFlag;
    if (standing.errorTrap) slidaroo::PutErrorTrapInForce();
    else slidaroo::LiftErrorTrap();
    lastOpened_ = standing.lastOpened;
    std::optional<Holding> held;
    if (standing.driver.held) held = HoldingOf(standing.held);
    backend.Restore(standing.driver, std::move(held), HoldingOf(standing.reached), HoldingOf(standing.previous));
  }

  std::optional<HoldingKey> KeyOf(const Holding& holding, bool add) {
    HoldingKey key;
    key.ended = holding.ended;
    key.timed = holding.timed;
    key.stage = holding.stage;
    key.index = holding.index;
    if (add) {
      key.frame = *FrameNumber(holding.frame, true);
      key.image = images_.Add(holding.image);
      key.video = videos_.Add(holding.video);
      return key;
    }
    const std::optional<std::uint32_t> frame = FrameNumber(holding.frame, false), image = images_.Find(holding.image),
                                       video = videos_.Find(holding.video);
    if (!frame || !image || !video) return std::nullopt;
    key.frame = *frame;
    key.image = *image;
    key.video = *video;
    return key;
  }

  // A frame by number: a numbered screen's by its number, so that a long
  // show's names are not kept; any other one kept once.
  std::optional<std::uint32_t> FrameNumber(const std::string& frame, bool add) {
    constexpr std::uint32_t kOthers = 1u << 20;
    if (frame.size() > 5 && frame.size() < 12 && frame[0] == 's' && frame[1] != '0' && frame.ends_with(".scp")) {
      const std::string digits = frame.substr(1, frame.size() - 5);
      if (digits.find_first_not_of("0123456789") == std::string::npos) return static_cast<std::uint32_t>(std::stoul(digits));
    }
    if (frame == "s0.scp") return 0;
    const auto known = otherFrames_.find(frame);
    if (known != otherFrames_.end()) return known->second;
    if (!add) return std::nullopt;
    return otherFrames_.emplace(frame, kOthers + static_cast<std::uint32_t>(otherFrames_.size())).first->second;
  }

  // The number of the state for what the program holds, known or new; a new
  // one is reached as the path `before` and the step `step` from `startTick`.
  std::size_t Intern(const Holding& holding, std::uint32_t before, std::int32_t step, std::int64_t startTick) {
    const auto [number, added] = known_.Emplace(*KeyOf(holding, true));
    if (!added) return number;
    Pending pending;
    ShowState& state = pending.state;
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
    pending.path = static_cast<std::uint32_t>(paths_.size());
    paths_.push_back({before, step});
    pending.startTick = startTick;
    pending.ended = holding.ended;
    pending.timed = !holding.ended && holding.timed;
    pending_.push_back(std::move(pending));
    return number;
  }

  // When and where state s (the first one not yet handed on) moves on by
  // itself, entered at each place of the clock's cycle: the demo run to it
  // and on from starts shifted tick by tick. A place at which the runs never
  // enter it (one reached only by the clock running out, at some places) has
  // nothing.
  void Time(std::size_t s) {
    const std::uint32_t path = pending_.front().path;
    const std::int64_t pathStart = pending_.front().startTick;
    std::vector<std::optional<ShowState::Leaving>> leaving(kClockCycleTicks);
    for (std::int64_t shift = 0; shift < kClockCycleTicks; ++shift) {
      const std::int64_t startTick = pathStart + shift;
      const Reached reached = Replay(path, Step{}, startTick);
      // Where the steps reach at another time of day is not always s.
      const std::optional<HoldingKey> came = KeyOf(reached.previous, false);
      const std::optional<std::size_t> known = came ? known_.Find(*came) : std::nullopt;
      if (reached.stepsLeft || known != s) continue;
      const std::size_t to = Intern(reached.holding, path, kClockStep, startTick);
      leaving[static_cast<std::size_t>(reached.previousTick % kClockCycleTicks)] =
          ShowState::Leaving{reached.tick - reached.previousTick, to};
    }
    pending_.front().state.leaving = std::move(leaving);
  }

  const ShowSettings& settings_;
  const std::vector<std::string>& keyCodes_;
  const ShowDemo& demo_;
  std::string lastOpened_;
  std::map<std::string, std::uint32_t> otherFrames_;
  BytesPool<slidaroo::kImageBytes> images_;
  BytesPool<slidaroo::kVideoBytes> videos_;
  KnownStates known_;
  std::vector<PathStep> paths_;
  std::deque<Pending> pending_;
  bool resumable_ = false;
  std::map<std::int64_t, Standings> standings_;
  std::uint64_t uses_ = 0;
  std::size_t handed_ = 0;  // the states handed on, all those numbered below the first pending
};

}  // namespace

void ExploreShow(const std::string& folder, const ShowSettings& settings, const std::vector<std::string>& keyCodes,
                 const ShowStateSink& sink, const ShowDemo& demo) {
  const InFolder here(folder);
  Explorer explorer(settings, keyCodes, demo);
  explorer.Explore(sink);
}

ShowStates ExploreShow(const std::string& folder, const ShowSettings& settings,
                       const std::vector<std::string>& keyCodes, const ShowDemo& demo) {
  ShowStates show;
  ShowStateSink sink;
  sink.start = [&show](std::size_t start, std::int64_t startTick) {
    show.start = start;
    show.startTick = startTick;
  };
  sink.state = [&show](std::size_t, const ShowState& state) { show.states.push_back(state); };
  ExploreShow(folder, settings, keyCodes, sink, demo);
  return show;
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
