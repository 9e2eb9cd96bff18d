// Slidaroo's benchmarks: one table of figures, each beside a peer or a bound
// measured in the same run, since the machines are shared and noisy.
//   slidaroo_bench --demo Demo.exe --peer bench_peer --sample <folder of the sample show>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frames.h"
#include "lower_bound.h"
#include "pty_process.h"
#include "capture/child_process.h"
#include "capture/vterm_screen.h"
#include "support/x_display.h"
#include "terminal/screen_renderer.h"

namespace fs = std::filesystem;
using slidekit::VtermScreen;

namespace slidaroo::bench {

namespace {

constexpr double kQuiet = 0.06;        // a screen is over when output pauses this long
constexpr double kPcTick = 1.0 / 18.2; // the PC clock's step, 55 ms
constexpr double kIdleSeconds = 10;
// Chunks read this close together belong to one write of the program.
constexpr double kSameWrite = 0.002;
// The blinking cells of a screen change phase every 5 ticks each way.
constexpr double kBlinkEdgesPerSecond = 18.2 / 5;

// Demo.exe's peak resident size in the last dated run of bench/README.md:
// memory must not grow.
constexpr long kLastPeakKilobytes = 2564;

struct Paths {
  std::string demo, peer, sample, work;
  std::string slidekit;  // the tool, for the exports of the show (optional)
  std::string before;  // optional: a Demo.exe built before the change, for the memory row
};

// ---- statistics ------------------------------------------------------------

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}
double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

std::string Format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// ---- runs in the pseudo-terminal ---------------------------------------------

PtyOptions InFolder(const std::string& folder) {
  PtyOptions options;
  options.workingDirectory = folder;
  return options;
}

// One screen as it arrived: its bytes, and the time from the key (or from
// the start) to the read that completed it.
struct Arrival {
  std::size_t bytes = 0;
  double seconds = NAN;
  bool shown = false;
};

// Finds, burst by burst, the read after which the terminal showed the
// expected screen. Bursts start at `starts` (offsets into the output) at the
// times `at`.
std::vector<Arrival> Arrivals(const PtyProcess& process, const std::vector<std::size_t>& starts,
                              const std::vector<double>& at, const std::vector<Frame>& frames) {
  VtermScreen terminal(kScreenRows, kScreenColumns);
  std::vector<Arrival> out(starts.size());
  const auto& chunks = process.Chunks();
  const std::string& bytes = process.Output();
  std::size_t fed = 0, k = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
    double shownAt = NAN;
    for (; k < chunks.size() && chunks[k].end <= end; ++k) {
      terminal.Feed(std::string_view(bytes).substr(fed, chunks[k].end - fed));
      fed = chunks[k].end;
      if (!out[i].shown && ShowsFrame(terminal, frames[i])) {
        out[i] = {fed - starts[i], chunks[k].at - at[i], true};
        shownAt = chunks[k].at;
      } else if (out[i].shown && chunks[k].at - shownAt < kSameWrite) {
        // The rest of the update that completed the frame counts in full.
        out[i].bytes = fed - starts[i];
        shownAt = chunks[k].at;
      }
    }
  }
  return out;
}

long PeakResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct ShowRun {
  std::vector<Arrival> screens;
  std::vector<std::string> updates;  // the bytes counted for each screen
  long peakKilobytes = 0;
  bool ended = false;
};

// Starts a program that draws frames[0] at once and each next frame at a
// key; `last` ends it.
ShowRun PlayShow(const std::vector<std::string>& argv, const std::string& folder, const std::vector<Frame>& frames,
                 const std::vector<std::string>& keys, const std::string& last) {
  PtyProcess process(argv, InFolder(folder));
  std::vector<std::size_t> starts{0};
  std::vector<double> at{process.StartedAt()};
  process.ReadUntilQuiet(kQuiet);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    starts.push_back(process.Output().size());
    at.push_back(process.Send(keys[i - 1]));
    process.ReadUntilQuiet(kQuiet);
  }
  ShowRun run;
  // The high-water mark of the program's own memory: the resource use that
  // wait reports would count the forked copy of this driver as well.
  run.peakKilobytes = PeakResidentKilobytes(process.Pid());
  if (!last.empty()) {
    process.Send(last);
    run.ended = process.WaitForExit(10).has_value();
  }
  run.screens = Arrivals(process, starts, at, frames);
  for (std::size_t i = 0; i < starts.size(); ++i) run.updates.push_back(process.Output().substr(starts[i], run.screens[i].bytes));
  return run;
}

// Time from the start to the first screen complete, and its bytes.
Arrival FirstScreen(const std::vector<std::string>& argv, const std::string& folder, const Frame& frame) {
  PtyProcess process(argv, InFolder(folder));
  process.ReadUntilQuiet(kQuiet);
  process.Kill();
  return Arrivals(process, {0}, {process.StartedAt()}, {frame})[0];
}

// ---- the table ---------------------------------------------------------------

struct Line {
  std::string measure, ours, reference, ratio, goal, met;
};

class Table {
 public:
  void Section(const std::string& title) { lines_.push_back({"**" + title + "**", "", "", "", "", ""}); }
  void Add(Line line) { lines_.push_back(std::move(line)); }
  void Print() const {
    std::vector<Line> all = {{"measure", "Slidaroo", "beside", "ratio", "goal", "met"}};
    all.insert(all.end(), lines_.begin(), lines_.end());
    auto fields = [](const Line& l) {
      return std::array<const std::string*, 6>{&l.measure, &l.ours, &l.reference, &l.ratio, &l.goal, &l.met};
    };
    std::array<std::size_t, 6> width{};
    for (const auto& l : all)
      for (std::size_t i = 0; i < 6; ++i) width[i] = std::max(width[i], fields(l)[i]->size());
    for (std::size_t n = 0; n < all.size(); ++n) {
      std::string s = "|";
      const auto f = fields(all[n]);
      for (std::size_t i = 0; i < 6; ++i) s += " " + *f[i] + std::string(width[i] - f[i]->size(), ' ') + " |";
      std::puts(s.c_str());
      if (n == 0) {
        std::string rule = "|";
        for (std::size_t w : width) rule += std::string(w + 2, '-') + "|";
        std::puts(rule.c_str());
      }
    }
  }

 private:
  std::vector<Line> lines_;
};

std::string YesNo(bool ok) { return ok ? "yes" : "NO"; }

// ---- the measures ------------------------------------------------------------

double ProcessorSecondsOf(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return NAN;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What a waiting window costs: the program's share of one core and those of
// the two yardsticks beside it (NAN where a window did not come up).
struct WindowIdle {
  double program = NAN;
  double sdlWait = NAN;     // SDL's event wait alone, woken at every blink edge
  double sdlPresent = NAN;  // the same with a present of the unchanged window at each wake
};

// The same banner in a window of its own on a display server of the bench's
// own (Xvfb), the program started with no terminal, beside the window
// yardsticks of bench_window_peer in the same display: processor time while
// the banner waits.
WindowIdle WindowIdleShares(const Paths& paths) {
  WindowIdle result;
  try {
    testing::VirtualDisplay display(1600, 1000);
    const fs::path folder = fs::path(paths.work) / "window";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(paths.sample))
      fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "DISPLAY=" + display.Name()};
    const std::string windowPeer = (fs::path(paths.peer).parent_path() / "bench_window_peer").string();
    testing::WindowProgram demo({paths.demo}, environment, folder.string());
    testing::WindowProgram waiting({windowPeer, "wait"}, environment, folder.string());
    testing::WindowProgram presenting({windowPeer, "present"}, environment, folder.string());
    const bool up = display.WaitForWindow("Slidaroo") != 0;
    const bool peersUp = display.WaitForWindow("bench wait") != 0 && display.WaitForWindow("bench present") != 0;
    if (!up) return result;
    // The banner's wipe is over well within this.
    const double settle = Now() + 1.0;
    while (Now() < settle) usleep(10'000);
    testing::WindowProgram* all[] = {&demo, &waiting, &presenting};
    double cpu0[3];
    const double wall0 = Now();
    for (int i = 0; i < 3; ++i) cpu0[i] = ProcessorSecondsOf(all[i]->Pid());
    while (Now() - wall0 < kIdleSeconds) usleep(50'000);
    double share[3];
    for (int i = 0; i < 3; ++i) share[i] = (ProcessorSecondsOf(all[i]->Pid()) - cpu0[i]) / (Now() - wall0);
    result.program = share[0];
    if (peersUp) result.sdlWait = share[1], result.sdlPresent = share[2];
    for (testing::WindowProgram* p : all) p->Signal(SIGTERM);
    for (testing::WindowProgram* p : all) p->WaitForExit(5);
  } catch (const std::exception&) {
  }
  return result;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The banner (blinking cells) and screen 0 (none) waiting, beside a plain
// loop that wakes at every PC clock tick, a process that only sleeps and the
// floor of the banner's wait (a loop that only sleeps to each blink edge and
// writes its bytes, made once), all measured over the same 10 seconds:
// wake-ups a second (voluntary context switches) and processor time.
void IdleCost(const Paths& paths, const std::vector<Frame>& show, Table& table) {
  const std::string bannerFrame = WriteFile(paths.work + "/banner.frames", EncodeFrames({show[0]}));
  PtyProcess banner({paths.demo}, InFolder(paths.sample));
  PtyProcess screen0({paths.demo}, InFolder(paths.sample));
  PtyProcess ticking({paths.peer, "tick-loop"}, InFolder(paths.work));
  PtyProcess sleeping({paths.peer, "sleep"}, InFolder(paths.work));
  PtyProcess blinking({paths.peer, "blink", bannerFrame}, InFolder(paths.work));
  banner.ReadUntilQuiet(kQuiet);
  screen0.ReadUntilQuiet(kQuiet);
  const std::size_t keyAt = screen0.Output().size();
  const double sent = screen0.Send("x");
  screen0.ReadUntilQuiet(kQuiet);
  const bool shown = Arrivals(banner, {0}, {banner.StartedAt()}, {show[0]})[0].shown &&
                     Arrivals(screen0, {0, keyAt}, {screen0.StartedAt(), sent}, {show[0], show[1]})[1].shown;
  PtyProcess* all[] = {&banner, &screen0, &ticking, &sleeping, &blinking};
  constexpr int kAll = 5;
  double cpu0[kAll], wakes0[kAll], cpu[kAll], wakes[kAll];
  const double wall0 = Now();
  for (int i = 0; i < kAll; ++i) cpu0[i] = all[i]->ProcessorSeconds(), wakes0[i] = static_cast<double>(all[i]->Wakeups());
  while (Now() - wall0 < kIdleSeconds) {
    banner.ReadUntilQuiet(0.05, 0.05);
    for (PtyProcess* p : all) p->ReadAvailable();
  }
  const double wall = Now() - wall0;
  for (int i = 0; i < kAll; ++i) {
    cpu[i] = (all[i]->ProcessorSeconds() - cpu0[i]) / wall;
    wakes[i] = (static_cast<double>(all[i]->Wakeups()) - wakes0[i]) / wall;
  }
  const std::string peers = "tick loop " + Format("%.1f", wakes[2]) + "/s, " + Format("%.4f %%", 100 * cpu[2]) +
                            "; sleep " + Format("%.1f", wakes[3]) + "/s, " + Format("%.4f %%", 100 * cpu[3]);
  table.Section("idle: waiting 10 s, wake-ups a second (voluntary context switches) and processor time");
  table.Add({"s0 waiting (no blinking): wake-ups", Format("%.2f /s", wakes[1]), peers,
             Format("%.3f", wakes[1] / wakes[2]) + " tick loop", "<= 1 /s", YesNo(shown && wakes[1] <= 1.0)});
  table.Add({"banner waiting (blinking): wake-ups", Format("%.2f /s", wakes[0]),
             "its blink edges " + Format("%.2f /s", kBlinkEdgesPerSecond) + "; " + peers,
             Format("%.3f", wakes[0] / wakes[2]) + " tick loop", "<= blink edges + 1 /s",
             YesNo(shown && wakes[0] <= kBlinkEdgesPerSecond + 1)});
  table.Add({"s0 waiting: processor time, share of one core", Format("%.4f %%", 100 * cpu[1]), peers, "",
             "<= 0.02 %", YesNo(shown && cpu[1] <= 0.0002)});
  table.Add({"banner waiting: processor time, share of one core", Format("%.4f %%", 100 * cpu[0]),
             "bare blink loop " + Format("%.4f %%", 100 * cpu[4]) + "; " + peers,
             Format("%.2f", cpu[0] / cpu[4]) + " bare blink loop", "<= 0.02 %", YesNo(shown && cpu[0] <= 0.0002)});
  table.Add({"  yardstick, not a goal: bare blink loop (one poll to each edge, its bytes made once)",
             Format("%.4f %%", 100 * cpu[4]), "wake-ups " + Format("%.2f /s", wakes[4]) + "; the banner " +
             Format("%.2f /s", wakes[0]) + ", " + Format("%.4f %%", 100 * cpu[0]),
             Format("%.2f", cpu[0] / cpu[4]) + " the banner / the loop", "", ""});
  const WindowIdle window = WindowIdleShares(paths);
  table.Add({"the banner in a window (Xvfb), share of one core", Format("%.4f %%", 100 * window.program),
             "terminal " + Format("%.4f %%", 100 * cpu[0]) + "; SDL's event wait alone " +
                 Format("%.4f %%", 100 * window.sdlWait) + ", with a present " + Format("%.4f %%", 100 * window.sdlPresent),
             Format("%.2f", window.program / cpu[0]), "<= terminal", YesNo(window.program <= cpu[0])});
}

// The keys of the latency run and of the slow terminal: through the show with
// any key, then Home and through again, nine times: 100 keys.
struct KeyRun {
  std::vector<std::string> ptyKeys, programKeys;
  std::vector<Frame> frames;
  std::vector<int> screenOf;  // the screen number shown after each key (-1: the banner)
};

KeyRun HundredKeys(const Paths& paths) {
  KeyRun k;
  for (int i = 0; i < 10; ++i) k.ptyKeys.push_back("x"), k.programKeys.push_back("x");
  for (int round = 0; round < 9; ++round) {
    k.ptyKeys.push_back("\x1bOH"), k.programKeys.push_back(std::string("\0G", 2));
    for (int i = 0; i < 9; ++i) k.ptyKeys.push_back("x"), k.programKeys.push_back("x");
  }
  k.frames = CaptureFrames(paths.sample, {}, k.programKeys);
  k.frames.resize(k.ptyKeys.size() + 1);
  k.screenOf.push_back(-1);
  for (std::size_t i = 1; i <= k.ptyKeys.size(); ++i) k.screenOf.push_back(static_cast<int>((i - 1) % 10));
  return k;
}

// Screens read from window-format files (any length but a raw 4000 bytes).
bool IsWindowScreen(const Paths& paths, int screen) {
  if (screen < 0) return false;
  std::error_code error;
  return fs::file_size(paths.sample + "/s" + std::to_string(screen) + ".scp", error) != 4000;
}

std::string Replayable(const std::vector<std::string>& updates) {
  std::string out;
  for (const std::string& u : updates) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u.size() >> (8 * k)) & 0xFF);
    out += u;
  }
  return out;
}

// A program driven key by key beside another: its output's bursts, where
// each began and when its key was written.
struct KeyedRun {
  explicit KeyedRun(const std::vector<std::string>& argv, const std::string& folder)
      : process(argv, InFolder(folder)), starts{0}, at{process.StartedAt()} {}
  void Key(const std::string& key) {
    starts.push_back(process.Output().size());
    at.push_back(process.Send(key));
    process.ReadUntilQuiet(kQuiet);
  }
  PtyProcess process;
  std::vector<std::size_t> starts;
  std::vector<double> at;
};

// Two programs started side by side: each waits for its first screen, then
// every key goes to `first` and then to `second`, and at the end one more
// key ends both.
void TypeSideBySide(KeyedRun& first, KeyedRun& second, const std::vector<std::string>& keys) {
  first.process.ReadUntilQuiet(kQuiet);
  second.process.ReadUntilQuiet(kQuiet);
  for (const std::string& key : keys) {
    first.Key(key);
    second.Key(key);
  }
}
void EndBoth(KeyedRun& a, KeyedRun& b) {
  a.process.Send("x");
  b.process.Send("x");
  a.process.WaitForExit(10);
  b.process.WaitForExit(10);
}

constexpr int kLatencyRounds = 5;

// The system calls of a run as strace -c counts them, by name (empty when
// strace could not run).
std::map<std::string, double> SystemCalls(const Paths& paths, const KeyRun& keys, std::size_t keyCount) {
  const std::string out = paths.work + "/latency.strace";
  std::error_code error;
  fs::remove(out, error);
  const std::vector<std::string> argv{"strace", "-f", "-c", "-o", out, paths.demo};
  const std::vector<std::string> sent(keys.ptyKeys.begin(), keys.ptyKeys.begin() + static_cast<long>(keyCount));
  const std::vector<Frame> frames(keys.frames.begin(), keys.frames.begin() + static_cast<long>(keyCount) + 1);
  PlayShow(argv, paths.sample, frames, sent, "\x1b");
  std::map<std::string, double> calls;
  std::ifstream in(out);
  // Lines of "% time  seconds  usecs/call  calls  [errors]  syscall".
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() < 5 || f.back() == "total" || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
    calls[f.back()] = std::atof(f[3].c_str());
  }
  return calls;
}

// Each program's own time a key (from the read of the key to the write of its
// update), free of the terminal's and the scheduler's noise: one more pair of
// runs, key by key side by side as the timed rounds go, with the key clock
// preloaded into both. By kind of screen (0 raw, 1 window); empty when the
// clock library is not there.
struct OwnTimes {
  std::vector<double> ours[2], theirs[2];
};

std::vector<double> ReadTimes(const std::string& path) {
  std::vector<double> times;
  std::ifstream in(path);
  for (double t; in >> t;) times.push_back(t);
  return times;
}

OwnTimes OwnTimesAKey(const Paths& paths, const KeyRun& keys, const std::string& replayFile) {
  OwnTimes times;
  const std::string clock = (fs::path(paths.peer).parent_path() / "libbench_key_clock.so").string();
  if (!fs::exists(clock)) return times;
  const std::string ourLog = paths.work + "/key-clock.demo", theirLog = paths.work + "/key-clock.replay";
  auto preloaded = [&](const std::string& log, std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"env", "LD_PRELOAD=" + clock, "SLIDAROO_KEY_CLOCK_LOG=" + log});
    return argv;
  };
  {
    KeyedRun demo(preloaded(ourLog, {paths.demo}), paths.sample);
    KeyedRun replay(preloaded(theirLog, {paths.peer, "replay", replayFile}), paths.sample);
    TypeSideBySide(demo, replay, keys.ptyKeys);
    EndBoth(demo, replay);
  }
  const auto ours = ReadTimes(ourLog), theirs = ReadTimes(theirLog);
  for (std::size_t i = 0; i < keys.ptyKeys.size() && i < ours.size() && i < theirs.size(); ++i) {
    const int kind = IsWindowScreen(paths, keys.screenOf[i + 1]) ? 1 : 0;
    times.ours[kind].push_back(ours[i]);
    times.theirs[kind].push_back(theirs[i]);
  }
  return times;
}

// Key to screen, beside a replay of the program's own bytes for each key into
// the same kind of pseudo-terminal (the cost of the terminal itself: one read
// of a whole key, one write): the two run side by side, key by key, which of
// them goes first changing each round, over several rounds.
ShowRun KeyLatency(const Paths& paths, const KeyRun& keys, Table& table) {
  const ShowRun run = PlayShow({paths.demo}, paths.sample, keys.frames, keys.ptyKeys, "");
  const std::string replayFile = WriteFile(paths.work + "/latency.replay", Replayable(run.updates));
  std::vector<double> ours[2], theirs[2], roundRatio[2];
  std::size_t shown = 0, expected = 0;
  for (int round = 0; round < kLatencyRounds; ++round) {
    KeyedRun demo({paths.demo}, paths.sample);
    KeyedRun replay({paths.peer, "replay", replayFile}, paths.sample);
    if (round % 2 == 0)
      TypeSideBySide(demo, replay, keys.ptyKeys);
    else
      TypeSideBySide(replay, demo, keys.ptyKeys);
    const auto mine = Arrivals(demo.process, demo.starts, demo.at, keys.frames);
    const auto peer = Arrivals(replay.process, replay.starts, replay.at, keys.frames);
    std::vector<double> o[2], t[2];
    for (std::size_t i = 1; i < mine.size(); ++i) {
      const int kind = IsWindowScreen(paths, keys.screenOf[i]) ? 1 : 0;
      ++expected;
      if (mine[i].shown) o[kind].push_back(mine[i].seconds), ++shown;
      if (peer[i].shown) t[kind].push_back(peer[i].seconds);
    }
    for (int kind = 0; kind < 2; ++kind) {
      roundRatio[kind].push_back(Median(o[kind]) / Median(t[kind]));
      ours[kind].insert(ours[kind].end(), o[kind].begin(), o[kind].end());
      theirs[kind].insert(theirs[kind].end(), t[kind].begin(), t[kind].end());
    }
    EndBoth(demo, replay);
  }
  const bool all = shown == expected;
  table.Section("key latency: key written to the screen complete, " + std::to_string(shown) + " of " +
                std::to_string(expected) + " keys (" + std::to_string(kLatencyRounds) + " rounds of " +
                std::to_string(keys.ptyKeys.size()) +
                "), beside a replay of the same bytes into the same pty, key by key side by side");
  const char* kinds[] = {"raw screens", "window screens"};
  for (int kind = 0; kind < 2; ++kind) {
    const double median = Median(ours[kind]), p95 = Percentile(ours[kind], 0.95);
    const double replayMedian = Median(theirs[kind]), replayP95 = Percentile(theirs[kind], 0.95);
    table.Add({std::string(kinds[kind]) + ": median (" + std::to_string(ours[kind].size()) + " keys)",
               Format("%.3f ms", 1000 * median), "replay " + Format("%.3f ms", 1000 * replayMedian),
               Format("%.2f", median / replayMedian), "<= 1.25 x replay", YesNo(all && median <= 1.25 * replayMedian)});
    table.Add({std::string(kinds[kind]) + ": 95th percentile", Format("%.3f ms", 1000 * p95),
               "replay " + Format("%.3f ms", 1000 * replayP95), Format("%.2f", p95 / replayP95), "<= 1.5 x replay",
               YesNo(all && p95 <= 1.5 * replayP95)});
    const auto& r = roundRatio[kind];
    table.Add({std::string("  ") + kinds[kind] + ": median / replay's, each round (min / median / max)",
               Format("%.2f", *std::min_element(r.begin(), r.end())) + " / " + Format("%.2f", Median(r)) + " / " +
                   Format("%.2f", *std::max_element(r.begin(), r.end())),
               "", "", "", ""});
  }
  // Where the time goes: each side's own work on a key.
  const OwnTimes own = OwnTimesAKey(paths, keys, replayFile);
  for (int kind = 0; kind < 2; ++kind) {
    if (own.ours[kind].empty()) continue;
    table.Add({std::string("  ") + kinds[kind] + ": own time a key, read of the key to the write of its update (median)",
               Format("%.1f us", Median(own.ours[kind])), "replay " + Format("%.1f us", Median(own.theirs[kind])), "", "",
               ""});
  }
  // The system calls of a key, outside the timed rounds: a run under strace
  // through every key, less one that only shows the banner, both left with Esc.
  const auto through = SystemCalls(paths, keys, keys.ptyKeys.size());
  const auto none = SystemCalls(paths, keys, 0);
  const double n = static_cast<double>(keys.ptyKeys.size());
  double total = 0;
  std::string each;
  std::map<std::string, double> perKey;
  for (const auto& [name, count] : through) {
    const auto base = none.find(name);
    const double k = (count - (base == none.end() ? 0 : base->second)) / n;
    if (std::abs(k) < 0.005) continue;
    perKey[name] = k;
    total += k;
    each += (each.empty() ? "" : ", ") + name + " " + Format("%.2f", k);
  }
  const auto calls = [&](const char* name) { return perKey.count(name) ? perKey[name] : 0.0; };
  const bool counted = !through.empty() && !none.empty();
  // A blink edge while a screen with blinking cells waits is one poll that
  // times out and one write: the writes beyond one a key are those edges.
  const double keyPolls = calls("poll") - std::max(0.0, calls("write") - 1);
  table.Add({"system calls a key (strace -f -c, " + std::to_string(keys.ptyKeys.size()) + " keys less none)",
             counted ? Format("%.2f", total) + " (" + each + ")" : "strace did not run",
             "replay 2 (read 1, write 1)", Format("%.2f", total / 2),
             "rt_sigaction 0, newfstatat <= 1, poll <= 1 besides the blink edges' (" + Format("%.2f", keyPolls) + ")",
             YesNo(counted && calls("rt_sigaction") < 0.005 && calls("newfstatat") <= 1.005 && keyPolls <= 1.005)});
  return run;
}

struct Contenders {
  std::vector<std::size_t> demo, ncurses, repaint, bound;
  std::vector<double> demoTime, ncursesTime, repaintTime;
  long demoPeak = 0, ncursesPeak = 0, repaintPeak = 0;  // the median of the passes
  bool allShown = true;
};

// Every contender through one show, `passes` times each; bytes of the first
// pass (they do not change), times the median of the passes.
Contenders Compare(const Paths& paths, const std::string& folder, const std::vector<Frame>& frames,
                   const std::string& framesFile, int passes) {
  Contenders c;
  const std::vector<std::string> keys(frames.size() - 1, "x");
  const std::vector<std::vector<std::string>> argvs = {
      {paths.demo}, {paths.peer, "ncurses", framesFile}, {paths.peer, "repaint", framesFile}};
  std::vector<std::vector<std::vector<double>>> times(3, std::vector<std::vector<double>>(frames.size()));
  std::vector<double> peaks[3];
  for (int pass = 0; pass < passes; ++pass)
    for (std::size_t who = 0; who < 3; ++who) {
      const ShowRun run = PlayShow(argvs[who], folder, frames, keys, "x");
      auto& bytes = who == 0 ? c.demo : who == 1 ? c.ncurses : c.repaint;
      peaks[who].push_back(static_cast<double>(run.peakKilobytes));
      for (std::size_t i = 0; i < frames.size(); ++i) {
        c.allShown = c.allShown && run.screens[i].shown && run.ended;
        if (pass == 0) bytes.push_back(run.screens[i].bytes);
        times[who][i].push_back(run.screens[i].seconds);
      }
    }
  c.demoPeak = static_cast<long>(Median(peaks[0]));
  c.ncursesPeak = static_cast<long>(Median(peaks[1]));
  c.repaintPeak = static_cast<long>(Median(peaks[2]));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    c.demoTime.push_back(Median(times[0][i]));
    c.ncursesTime.push_back(Median(times[1][i]));
    c.repaintTime.push_back(Median(times[2][i]));
    c.bound.push_back(LeastUpdateBytes(i == 0 ? nullptr : &frames[i - 1], frames[i]));
  }
  return c;
}

void TerminalOutput(const Paths& paths, const std::vector<Frame>& show, Table& table, long& demoPeak,
                    long& ncursesPeak) {
  const auto names = std::vector<std::string>{"start: Banner", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"};
  const Contenders c = Compare(paths, paths.sample, show, WriteFile(paths.work + "/show.frames", EncodeFrames(show)), 3);
  demoPeak = c.demoPeak;
  ncursesPeak = c.ncursesPeak;

  table.Section("terminal output: bytes (in full) and time to present each screen after the one before (xterm-256color); "
                "left-to-right = the best left-to-right, top-down drawing");
  double worst = 0;
  bool everyScreenFaster = true;
  std::size_t sum[4] = {0, 0, 0, 0};
  double time[3] = {0, 0, 0};
  for (std::size_t i = 0; i < show.size(); ++i) {
    const double ratio = static_cast<double>(c.demo[i]) / static_cast<double>(c.ncurses[i]);
    if (i > 0) worst = std::max(worst, ratio);
    sum[0] += c.demo[i], sum[1] += c.ncurses[i], sum[2] += c.repaint[i], sum[3] += c.bound[i];
    time[0] += c.demoTime[i], time[1] += c.ncursesTime[i], time[2] += c.repaintTime[i];
    const bool faster = c.demoTime[i] <= c.ncursesTime[i];
    everyScreenFaster = everyScreenFaster && faster;
    table.Add({(i < names.size() ? names[i] : std::to_string(i)) + ": bytes / ms",
               std::to_string(c.demo[i]) + " / " + Format("%.3f", 1000 * c.demoTime[i]),
               "ncurses " + std::to_string(c.ncurses[i]) + " / " + Format("%.3f", 1000 * c.ncursesTime[i]) +
                   "; repaint " + std::to_string(c.repaint[i]) + " / " + Format("%.3f", 1000 * c.repaintTime[i]) +
                   "; left-to-right " + std::to_string(c.bound[i]),
               Format("%.2f", ratio) + " ncurses, " +
                   Format("%.2f", static_cast<double>(c.demo[i]) / static_cast<double>(c.bound[i])) + " l-to-r, time " +
                   Format("%.2f", c.demoTime[i] / c.ncursesTime[i]) + " ncurses",
               "time <= ncurses", YesNo(faster)});
  }
  const double overNcurses = static_cast<double>(sum[0]) / static_cast<double>(sum[1]);
  const double overBound = static_cast<double>(sum[0]) / static_cast<double>(sum[3]);
  table.Add({"whole show: bytes", std::to_string(sum[0]), "ncurses " + std::to_string(sum[1]),
             Format("%.3f", overNcurses), "<= 0.55 ncurses", YesNo(c.allShown && overNcurses <= 0.55)});
  table.Add({"whole show: bytes", std::to_string(sum[0]), "best left-to-right drawing " + std::to_string(sum[3]),
             Format("%.3f", overBound), "<= 1.12 left-to-right", YesNo(c.allShown && overBound <= 1.12)});
  table.Add({"every screen: time", everyScreenFaster ? "each <= ncurses" : "slower on some", "ncurses (colour table built once)",
             "", "<= ncurses on every screen", YesNo(c.allShown && everyScreenFaster)});
  table.Add({"whole show: bytes", std::to_string(sum[0]), "full repaint " + std::to_string(sum[2]),
             Format("%.3f", static_cast<double>(sum[0]) / static_cast<double>(sum[2])), "", ""});
  table.Add({"worst transition: bytes", Format("%.3f", worst) + " x ncurses", "", Format("%.3f", worst),
             "<= 1.1 ncurses", YesNo(worst <= 1.1)});
  table.Add({"whole show: time (median of 3)", Format("%.3f ms", 1000 * time[0]),
             "ncurses " + Format("%.3f ms", 1000 * time[1]) + "; repaint " + Format("%.3f ms", 1000 * time[2]),
             Format("%.2f", time[0] / time[1]) + " ncurses", "", ""});
  if (!c.allShown) table.Add({"a screen did not show as expected", "", "", "", "", "NO"});

  // One cell: the last screen, then the same with its middle cell changed.
  const std::string folder = paths.work + "/one-cell";
  fs::create_directories(folder);
  std::ifstream in(paths.sample + "/s9.scp", std::ios::binary);
  std::string screen((std::istreambuf_iterator<char>(in)), {});
  WriteFile(folder + "/Banner.scp", screen);
  const std::size_t middle = VideoMemory::Offset(12, 40);
  screen[middle] = static_cast<char>(screen[middle] == 'X' ? 'O' : 'X');
  WriteFile(folder + "/s0.scp", screen);
  auto pair = CaptureFrames(folder, {}, {"x", "x"});
  pair.resize(2);
  const Contenders one = Compare(paths, folder, pair, WriteFile(paths.work + "/one-cell.frames", EncodeFrames(pair)), 3);
  table.Add({"one-cell change: bytes / ms", std::to_string(one.demo[1]) + " / " + Format("%.3f", 1000 * one.demoTime[1]),
             "ncurses " + std::to_string(one.ncurses[1]) + " / " + Format("%.3f", 1000 * one.ncursesTime[1]) +
                 "; repaint " + std::to_string(one.repaint[1]) + "; left-to-right " + std::to_string(one.bound[1]),
             Format("%.2f", static_cast<double>(one.demo[1]) / static_cast<double>(one.ncurses[1])) + " ncurses, " +
                 Format("%.2f", static_cast<double>(one.demo[1]) / static_cast<double>(one.bound[1])) + " l-to-r",
             "<= 1.1 ncurses", YesNo(one.allShown && one.demo[1] * 10 <= one.ncurses[1] * 11)});
}

void StartUp(const Paths& paths, const std::vector<Frame>& show, Table& table) {
  // The page is the last update: the title line may be shown before it.
  const Frame help = CaptureFrames(paths.sample, {"HELP"}, {"x"}).back();
  struct Target {
    std::string name;
    std::vector<std::string> argv;
    Frame frame;
    std::string ansi;
    std::vector<double> ours, cat;
  };
  std::vector<Target> targets = {{"first screen (Banner)", {paths.demo}, show[0], "", {}, {}},
                                 {"information page (HELP)", {paths.demo, "HELP"}, help, "", {}, {}}};
  for (auto& t : targets) {
    // The same screen already rendered: the program's own bytes for it.
    PtyProcess once(t.argv, InFolder(paths.sample));
    once.ReadUntilQuiet(kQuiet);
    once.Kill();
    const Arrival a = Arrivals(once, {0}, {once.StartedAt()}, {t.frame})[0];
    t.ansi = WriteFile(paths.work + "/" + (t.argv.size() == 1 ? "banner" : "help") + ".ansi",
                       once.Output().substr(0, a.bytes));
  }
  for (int round = 0; round < 25; ++round)
    for (auto& t : targets) {
      const Arrival ours = FirstScreen(t.argv, paths.sample, t.frame);
      const Arrival cat = FirstScreen({"/bin/cat", t.ansi}, paths.sample, t.frame);
      if (ours.shown) t.ours.push_back(ours.seconds);
      if (cat.shown) t.cat.push_back(cat.seconds);
    }
  table.Section("start-up: exec to the screen fully drawn, median of 25");
  for (const auto& t : targets) {
    const double ours = Median(t.ours), cat = Median(t.cat);
    table.Add({t.name, Format("%.3f ms", 1000 * ours), "cat of its bytes " + Format("%.3f ms", 1000 * cat),
               Format("%.2f", ours / cat), "<= 1.5 x cat",
               YesNo(t.ours.size() == 25 && t.cat.size() == 25 && ours <= 1.5 * cat)});
  }
}

// ---- scaling: a large folder, many missing screens, a slow terminal ---------

// A folder with the show's screens under upper-case names (BANNER.SCP, then
// S0.SCP to S50.SCP, the sample's ten screens over and over) and `others`
// files of no interest beside them.
std::string ScreenFolder(const Paths& paths, const std::string& name, int others) {
  const std::string folder = paths.work + "/" + name;
  fs::create_directories(folder);
  fs::copy_file(paths.sample + "/Banner.scp", folder + "/BANNER.SCP", fs::copy_options::overwrite_existing);
  for (int n = 0; n <= 50; ++n)
    fs::copy_file(paths.sample + "/s" + std::to_string(n % 10) + ".scp", folder + "/S" + std::to_string(n) + ".SCP",
                  fs::copy_options::overwrite_existing);
  char other[64];
  for (int i = 0; i < others; ++i) {
    std::snprintf(other, sizeof other, "/other-%06d.dat", i);
    std::ofstream(folder + other);
  }
  return folder;
}

// A copy of Demo.exe whose SCREENS record the program itself has set.
std::string DemoWithScreens(const Paths& paths, int screens) {
  const std::string folder = paths.work + "/demo-" + std::to_string(screens);
  fs::create_directories(folder);
  fs::copy_file(paths.demo, folder + "/Demo.exe", fs::copy_options::overwrite_existing);
  const std::string command = "cd '" + folder + "' && ./Demo.exe SCREENS " + std::to_string(screens) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not set SCREENS %d\n", screens);
  return folder + "/Demo.exe";
}

// The whole run with a key typed ahead for the banner and each of S0-S50:
// exec to exit, and whether the success report came.
double TimedRun(const std::string& demo, const std::string& folder, bool& reported) {
  PtyOptions options = InFolder(folder);
  options.rawBeforeStart = true;
  options.typedAhead = std::string(52, 'x');
  PtyProcess process({demo}, options);
  const auto status = process.WaitForExit(60);
  const double seconds = Now() - process.StartedAt();
  // The end-of-run report, in its success form or (a last screen missing)
  // its failure form.
  const std::string& out = process.Output();
  reported = reported && status == 0 &&
             (out.find("successfully.") != std::string::npos || out.find("proceed.") != std::string::npos);
  return seconds;
}

void FolderScaling(const Paths& paths, Table& table) {
  const std::string small = ScreenFolder(paths, "folder-52", 0);
  const std::string large = ScreenFolder(paths, "folder-100052", 100'000);
  const std::string demo50 = DemoWithScreens(paths, 50), demo999 = DemoWithScreens(paths, 999);
  std::vector<double> times[4];
  bool reported = true;
  for (int round = 0; round < 7; ++round) {
    times[0].push_back(TimedRun(demo50, small, reported));
    times[1].push_back(TimedRun(demo50, large, reported));
    times[2].push_back(TimedRun(demo999, small, reported));
    times[3].push_back(TimedRun(demo999, large, reported));
  }
  const double pass[2] = {Median(times[0]), Median(times[1])}, many[2] = {Median(times[2]), Median(times[3])};
  table.Section("scaling: names in upper case (S0.SCP), keys typed ahead, exec to exit, median of 7");
  table.Add({"51-screen pass, folder of 100,052 files", Format("%.2f ms", 1000 * pass[1]),
             "the same in a folder of 52 files " + Format("%.2f ms", 1000 * pass[0]), Format("%.2f", pass[1] / pass[0]),
             "<= 1.2 x", YesNo(reported && pass[1] <= 1.2 * pass[0])});
  table.Add({"SCREENS 999, 949 missing, folder of 100,052 files", Format("%.2f ms", 1000 * many[1]),
             "folder of 52 files " + Format("%.2f ms", 1000 * many[0]) + "; SCREENS 50 " + Format("%.2f ms", 1000 * pass[1]),
             Format("%.2f", many[1] / pass[1]) + " SCREENS 50", "<= 0.3 s to the report",
             YesNo(reported && many[1] <= 0.3)});
  std::error_code ignored;
  fs::remove_all(large, ignored);
}

// What a pseudo-terminal holds before its writer blocks.
std::size_t PtyCapacity() {
  const slidekit::PseudoTerminal terminal = slidekit::OpenPseudoTerminal(0, 0);
  const int master = terminal.master, slave = terminal.slave;
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  const std::string block(256, 'x');
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = write(slave, block.data(), block.size());
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  close(slave);
  close(master);
  return total;
}

// A terminal that drains 11.5 KB a second, and 100 keys at 30 a second: when
// the last screen is complete after the last key, and the bytes of the run
// beside those of drawing every screen on the way (the fast run's updates).
void SlowTerminal(const Paths& paths, const KeyRun& keys, const ShowRun& fast, Table& table) {
  constexpr double kRate = 11'500, kKeysPerSecond = 30;
  // The run is over once the pty has been quiet this long after the last key
  // with the last screen shown. A program held up on a loaded machine may be
  // quiet longer: without the last screen, the reading goes on until the pty
  // has been quiet kGiveUp seconds.
  constexpr double kDone = 1.5, kGiveUp = 15;
  const Frame& lastFrame = keys.frames.back();
  PtyProcess process({paths.demo}, InFolder(paths.sample));
  process.ReadUntilQuiet(kQuiet);
  const std::size_t first = process.Output().size();
  // Fed only while the pty is quiet, so that the reading is never slowed.
  VtermScreen watch(kScreenRows, kScreenColumns);
  std::size_t watched = 0;
  bool lastShown = false;
  double credit = 0, last = Now(), nextKey = Now(), lastKeyAt = 0, lastOutput = Now();
  std::size_t sent = 0;
  for (;;) {
    const double now = Now();
    credit = std::min(credit + (now - last) * kRate, kRate / 10);  // a link saves no credit when idle
    last = now;
    if (sent < keys.ptyKeys.size() && now >= nextKey) {
      lastKeyAt = process.Send(keys.ptyKeys[sent++]);
      nextKey += 1 / kKeysPerSecond;
    }
    const std::size_t before = process.Output().size();
    if (credit >= 1 && process.ReadSome(static_cast<std::size_t>(credit), 1)) {
      credit -= static_cast<double>(process.Output().size() - before);
      lastOutput = Now();
    } else if (credit < 1) {
      pollfd none{-1, 0, 0};
      poll(&none, 0, 1);
    }
    if (sent < keys.ptyKeys.size()) continue;
    const double quiet = Now() - lastOutput;
    if (quiet > kDone && watched < process.Output().size()) {
      watch.Feed(std::string_view(process.Output()).substr(watched));
      watched = process.Output().size();
      lastShown = ShowsFrame(watch, lastFrame);
    }
    if ((quiet > kDone && lastShown) || quiet > kGiveUp) break;
    if (Now() - lastKeyAt > 60) break;
  }
  // The moment the terminal showed the last screen for good: the chunk after
  // which it shows it, with nothing drawn over it afterwards.
  VtermScreen terminal(kScreenRows, kScreenColumns);
  terminal.Feed(std::string_view(process.Output()).substr(0, first));
  double completeAt = NAN;
  std::size_t fed = first;
  for (const Chunk& chunk : process.Chunks()) {
    if (chunk.end <= first) continue;
    terminal.Feed(std::string_view(process.Output()).substr(fed, chunk.end - fed));
    fed = chunk.end;
    const bool shows = ShowsFrame(terminal, lastFrame);
    if (shows && std::isnan(completeAt)) completeAt = chunk.at;
    if (!shows) completeAt = NAN;
  }
  const bool complete = !std::isnan(completeAt);
  const double after = completeAt - lastKeyAt;
  std::size_t everyScreen = 0;
  for (std::size_t i = 1; i < fast.updates.size(); ++i) everyScreen += fast.updates[i].size();
  const std::size_t bytes = process.Output().size() - first;
  const std::size_t held = PtyCapacity();
  ScreenRenderer renderer(ColourDepth::Palette256);
  VideoMemory video;
  video.bytes = lastFrame.video;
  video.touched.set();
  const std::size_t oneScreen = renderer.Update(video, lastFrame.cursor, true).size();
  const double drain = static_cast<double>(held + oneScreen) / kRate;
  const double fastLast = fast.screens.back().seconds;
  std::string reference = "drain of the pty (" + std::to_string(held) + " bytes) + one full screen (" +
                          std::to_string(oneScreen) + " bytes) " + Format("%.2f s", drain) + "; fast terminal " +
                          (std::isnan(fastLast) ? std::string("not complete") : Format("%.3f ms", 1000 * fastLast));
  if (!complete) {
    // What the terminal was left showing: an earlier screen of the run, or none.
    std::size_t earlier = keys.frames.size();
    for (std::size_t i = keys.frames.size() - 1; i-- > 0;)
      if (ShowsFrame(terminal, keys.frames[i])) {
        earlier = i;
        break;
      }
    reference = (earlier < keys.frames.size() ? "the terminal was left on the screen of key " + std::to_string(earlier)
                                              : std::string("the terminal was left on no screen of the run")) +
                ", its last output " +
                Format("%.1f s", process.Chunks().empty() ? NAN : process.Chunks().back().at - lastKeyAt) +
                " after the last key; " + reference;
    std::fprintf(stderr, "slow terminal: the last screen was never complete; where the terminal differs from it:\n%s",
                 FrameDifference(terminal, lastFrame).c_str());
  }
  table.Section("slow terminal: 11.5 KB/s, 100 keys at 30 a second");
  table.Add({"last screen complete after the last key", complete ? Format("%.2f s", after) : "never", reference,
             complete ? Format("%.2f", after / drain) : "", "<= drain", YesNo(complete && after <= drain)});
  table.Add({"bytes written from the first key on", std::to_string(bytes),
             "drawing every screen " + std::to_string(everyScreen),
             Format("%.3f", static_cast<double>(bytes) / static_cast<double>(everyScreen)), "<= 0.75 x",
             YesNo(complete && bytes * 4 <= everyScreen * 3)});
}

// Instructions to play the whole show with every key typed ahead, so that
// nothing depends on time.
void InstructionCounts(const Paths& paths, Table& table) {
  const std::string out = paths.work + "/callgrind.out";
  fs::remove(out);
  PtyOptions options = InFolder(paths.sample);
  options.rawBeforeStart = true;
  options.typedAhead = std::string(11, 'x');
  PtyProcess process({"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, paths.demo}, options);
  const bool ended = process.WaitForExit(300).has_value();
  std::ifstream in(out);
  std::string line;
  long long total = -1;
  while (std::getline(in, line))
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) total = std::atoll(line.c_str() + line.find(':') + 1);
  table.Section("instructions (callgrind), the whole show with keys typed ahead");
  table.Add({"instructions executed", ended && total > 0 ? std::to_string(total) : "failed", "", "", "compare with the last run", ""});

  // The share of the renderer, from the annotated profile.
  const std::string command = "callgrind_annotate --inclusive=yes " + out + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::map<std::string, long long> parts;
    const std::vector<std::pair<std::string, std::string>> wanted = {
        {"slidaroo::ScreenRenderer::Update", "renderer (ScreenRenderer::Update)"},
        {"slidaroo::PresentImage()", "wipe (PresentImage)"},
        {"slidaroo::LoadScreenFile(", "screen files (LoadScreenFile)"}};
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      const std::string l = buffer;
      for (const auto& [needle, name] : wanted)
        if (l.find(needle) != std::string::npos && !parts.count(name)) {
          std::string digits;
          for (char ch : l.substr(0, l.find('('))) {
            if (ch >= '0' && ch <= '9') digits += ch;
            else if (ch != ',' && !digits.empty()) break;
          }
          if (!digits.empty()) parts[name] = std::atoll(digits.c_str());
        }
    }
    pclose(pipe);
    for (const auto& [needle, name] : wanted)
      if (parts.count(name))
        table.Add({"  of which " + name, std::to_string(parts[name]), "",
                   Format("%.3f", static_cast<double>(parts[name]) / static_cast<double>(total)), "", ""});
  }
}

// A program writing coloured output at a steady rate (lines of coloured words
// that scroll, as a build or a log does), then waiting: `slidekit record` and
// a tmux client run it side by side, each in a pseudo-terminal of 25 x 80, and
// the bytes each writes to its terminal and the processor time it takes are
// compared (tmux: its client and its server, the one that emulates and draws).
const char* const kColourGenerator = R"(import os, sys, time, random
rate, seconds = float(sys.argv[1]), float(sys.argv[2])
random.seed(7)
words = ['build', 'ok', 'warning', 'linking', 'test', 'passed', 'src/file.cpp', '12.5 ms', 'done', 'error']
step, sent, start = 0.02, 0, time.monotonic()
while time.monotonic() - start < seconds:
    due = int(rate * (time.monotonic() - start + step))
    out = []
    size = 0
    while sent + size < due:
        line = ''.join('\x1b[%d;%dm%s ' % (random.choice([31, 32, 33, 34, 35, 36, 37, 91, 92, 93]),
                                          random.choice([40, 40, 40, 44]), random.choice(words))
                       for _ in range(random.randint(3, 7))) + '\x1b[0m\r\n'
        out.append(line)
        size += len(line)
    data = ''.join(out).encode()
    os.write(1, data)
    sent += len(data)
    time.sleep(step)
time.sleep(600)
)";

struct MirrorRun {
  std::size_t bytes = 0;
  double cpu = NAN;
};

void RecordBesideTmux(const Paths& paths, Table& table) {
  if (paths.slidekit.empty() || std::system("command -v tmux >/dev/null 2>&1") != 0) return;
  const std::string generator = WriteFile(paths.work + "/colours.py", kColourGenerator);
  constexpr double kSeconds = 5;
  table.Section("record's mirror beside tmux, the same coloured output for " + Format("%.0f s", kSeconds) +
                ", both in 25 x 80 at once: bytes to the terminal and processor time");
  for (const double rate : {20e3, 200e3, 2e6}) {
    const std::string rateText = Format("%g", rate);
    const std::string socket = "slidaroo-bench-" + std::to_string(getpid());
    PtyProcess record({paths.slidekit, "record", "-o", paths.work + "/record", "--", "python3", generator, rateText,
                       Format("%g", kSeconds)});
    PtyProcess tmux({"tmux", "-L", socket, "-f", "/dev/null", "new-session", "-x", "80", "-y", "25",
                     "python3 " + generator + " " + rateText + " " + Format("%g", kSeconds), ";", "set-option",
                     "status", "off"});
    const double start = Now();
    pid_t server = -1;
    // Both terminals read at once, as fast as they write, until the output
    // has ended and the screens are drawn.
    while (Now() < start + kSeconds + 1.5) {
      record.ReadSome(65536, 2);
      tmux.ReadSome(65536, 2);
      if (server < 0 && Now() > start + 0.3) {
        int status = 0;
        const std::string pid = slidekit::RunForOutput({"tmux", "-L", socket, "display-message", "-p", "#{pid}"},
                                                       {{}, {"TMUX", "TMUX_PANE"}}, status);
        if (status == 0 && !pid.empty()) server = std::atoi(pid.c_str());
      }
    }
    record.ReadAvailable();
    tmux.ReadAvailable();
    MirrorRun ours{record.Output().size(), record.ProcessorSeconds()};
    MirrorRun theirs{tmux.Output().size(), tmux.ProcessorSeconds() + (server > 0 ? ProcessorSecondsOf(server) : NAN)};
    int status = 0;
    slidekit::RunForOutput({"tmux", "-L", socket, "kill-server"}, {{}, {"TMUX", "TMUX_PANE"}}, status);
    record.Kill();
    tmux.Kill();
    const std::string what = Format("%g KB/s", rate / 1000);
    const double bytesRatio = static_cast<double>(ours.bytes) / static_cast<double>(std::max<std::size_t>(theirs.bytes, 1));
    table.Add({what + ": bytes written", std::to_string(ours.bytes), "tmux " + std::to_string(theirs.bytes),
               Format("%.2f", bytesRatio), "<= 1.5 x", YesNo(ours.bytes > 0 && bytesRatio <= 1.5)});
    table.Add({what + ": processor time", Format("%.3f s", ours.cpu), "tmux " + Format("%.3f s", theirs.cpu),
               Format("%.2f", ours.cpu / theirs.cpu), "<= 1 x", YesNo(ours.cpu <= theirs.cpu)});
  }
}

// The sample show made into a page, a recording and a GIF: the time the tool
// takes (median of 5 runs) and the file's size.
// The screen files of a show's folder.
std::size_t SampleScreens(const std::string& folder) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().extension() == ".scp";
  return n;
}

// The peak resident memory (KiB) of a command run to its end, by the
// kernel's count for the child; -1 when it fails.
long PeakOfCommand(const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A show of `screens` + 1 screens and a banner, each a link to one screen
// whose every cell blinks (the sample's s1 with the blink bit set).
std::string BlinkingShow(const Paths& paths, int screens) {
  const std::string folder = paths.work + "/blinking-" + std::to_string(screens);
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ifstream in(paths.sample + "/s1.scp", std::ios::binary);
  std::string cells{std::istreambuf_iterator<char>(in), {}};
  for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] = static_cast<char>(cells[i] | 0x80);
  std::ofstream(folder + "/blink.bin", std::ios::binary) << cells;
  for (int i = 0; i <= screens; ++i) fs::create_symlink("blink.bin", folder + "/s" + std::to_string(i) + ".scp");
  fs::create_symlink("blink.bin", folder + "/Banner.scp");
  return folder;
}

// The exports' peak memory for a show of 9 and of 999 screens, one second
// each: written as they are made, the peak does not follow the show. The web
// page's time at 999 screens beside: its exploration takes the player's demo
// up between two screens, so that it grows with the screens, no faster.
void ExportPeaks(const Paths& paths, Table& table) {
  table.Section("exports' peak memory, a show of blinking screens (--timeout 1): 9 against 999 screens");
  const std::map<int, std::string> shows = {{9, BlinkingShow(paths, 9)}, {999, BlinkingShow(paths, 999)}};
  for (const std::string command : {"html", "cast", "gif"}) {
    long peak[2] = {0, 0};
    double seconds = 0;
    int i = 0;
    for (const int screens : {9, 999}) {
      const auto start = std::chrono::steady_clock::now();
      peak[i++] = PeakOfCommand({paths.slidekit, command, shows.at(screens), "--screens", std::to_string(screens),
                                 "--timeout", "1", "-o", paths.work + "/peak." + command, "--force"});
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double ratio = static_cast<double>(peak[1]) / static_cast<double>(peak[0]);
    table.Add({"slidekit " + command + " peak, 9 / 999 screens",
               std::to_string(peak[0]) + " / " + std::to_string(peak[1]) + " KiB", "", Format("%.3f", ratio),
               "within 10 %", YesNo(peak[0] > 0 && peak[1] > 0 && ratio <= 1.10 && ratio >= 0.9)});
    if (command == "html")
      table.Add({"slidekit html, 999 screens: exec to exit", Format("%.2f s", seconds), "802 s before", "", "<= 10 s",
                 YesNo(peak[1] > 0 && seconds <= 10.0)});
  }
  // The videos at two seconds a screen, so that each screen stands and
  // blinks (at one, each is gone at once): some 4,000 frames at 999 screens,
  // each encoded and written as it comes, the encoder's frames all it holds.
  for (const std::string file : {"peak.mp4", "peak.webm"}) {
    long peak[2] = {0, 0};
    int i = 0;
    for (const int screens : {9, 999}) {
      std::vector<std::string> arguments = {paths.slidekit, "video", shows.at(screens), "--screens", std::to_string(screens),
                                            "--timeout", "2", "-o", paths.work + "/" + file, "--force"};
      if (file == "peak.webm") arguments.insert(arguments.end(), {"--scale", "1"});
      peak[i++] = PeakOfCommand(arguments);
    }
    const double ratio = static_cast<double>(peak[1]) / static_cast<double>(peak[0]);
    table.Add({"slidekit video " + file.substr(5) + " peak, 9 / 999 screens (--timeout 2)",
               std::to_string(peak[0]) + " / " + std::to_string(peak[1]) + " KiB", "", Format("%.3f", ratio),
               "within 10 %", YesNo(peak[0] > 0 && peak[1] > 0 && ratio <= 1.10 && ratio >= 0.9)});
  }
}

void Exports(const Paths& paths, Table& table) {
  if (paths.slidekit.empty()) return;
  table.Section("exports of the sample show by slidekit: exec to exit, median of 5");
  struct Export {
    std::string name, command, file;
    std::uintmax_t sizeGoal;  // bytes, 0 for none
  };
  const std::vector<Export> exports = {{"html", "html", "show.html", 150 * 1024},
                                       {"cast", "cast", "show.cast", 0},
                                       {"gif --scale 1", "gif", "show.gif", 1024 * 1024}};
  for (const Export& e : exports) {
    const std::string out = paths.work + "/" + e.file;
    std::string command = "'" + paths.slidekit + "' " + e.command + " '" + paths.sample + "' -o '" + out + "' --force";
    if (e.command == "gif") command += " --scale 1";
    std::vector<double> seconds;
    bool ok = true;
    for (int round = 0; round < 5; ++round) {
      const auto start = std::chrono::steady_clock::now();
      ok = ok && std::system(command.c_str()) == 0;
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const std::uintmax_t size = ok ? fs::file_size(out) : 0;
    const double median = Median(seconds);
    const bool sizeMet = e.sizeGoal == 0 || size < e.sizeGoal;
    table.Add({"slidekit " + e.name, Format("%.3f s", median), std::to_string(size / 1024) + " KiB", "",
               e.sizeGoal ? "< 1 s, < " + std::to_string(e.sizeGoal / 1024) + " KiB" : "< 1 s",
               YesNo(ok && median < 1.0 && sizeMet)});
    if (e.command == "gif") {
      // A screen's share of the whole run (the show's own run included).
      const double perScreen = median / static_cast<double>(SampleScreens(paths.sample)) * 1000.0;
      table.Add({"slidekit gif --scale 1, a screen", Format("%.2f ms", perScreen), "9.8 ms before", "",
                 "<= 3 ms", YesNo(ok && perScreen <= 3.0)});
    }
  }
  // The videos: encoding takes its time, a frame at 1280 x 800 each change.
  for (const auto& [file, goal] : std::vector<std::pair<std::string, double>>{{"show.webm", 15.0}, {"show.mp4", 5.0}}) {
    const std::string out = paths.work + "/" + file;
    const std::string command = "'" + paths.slidekit + "' video '" + paths.sample + "' -o '" + out + "' --force";
    std::vector<double> seconds;
    bool ok = true;
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      ok = ok && std::system(command.c_str()) == 0;
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const std::uintmax_t size = ok ? fs::file_size(out) : 0;
    const double median = Median(seconds);
    table.Add({"slidekit video -o " + file + " (median of 3)", Format("%.3f s", median), std::to_string(size / 1024) + " KiB",
               "", Format("< %.0f s, < 2048 KiB", goal), YesNo(ok && median < goal && size < 2048 * 1024)});
  }
  ExportPeaks(paths, table);
}

}  // namespace

int Main(int argc, char** argv) {
  Paths paths;
  std::string only;  // one part of the table: idle, latency, output, scaling, slow, start, record, instructions, exports
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--demo") paths.demo = fs::absolute(argv[i + 1]);
    else if (flag == "--peer") paths.peer = fs::absolute(argv[i + 1]);
    else if (flag == "--sample") paths.sample = fs::absolute(argv[i + 1]);
    else if (flag == "--slidekit") paths.slidekit = fs::absolute(argv[i + 1]);
    else if (flag == "--only") only = argv[i + 1];
    else if (flag == "--before") paths.before = fs::absolute(argv[i + 1]);
  }
  if (paths.demo.empty() || paths.peer.empty() || paths.sample.empty()) {
    std::fprintf(stderr, "usage: slidaroo_bench --demo Demo.exe --peer bench_peer --sample FOLDER [--slidekit slidekit]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "slidaroo-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  paths.work = pattern;

  auto show = CaptureFrames(paths.sample, {}, std::vector<std::string>(11, "x"));
  show.resize(11);
  Table table;
  long demoPeak = 0, ncursesPeak = 0;
  const auto wanted = [&](const char* part) { return only.empty() || only == part; };
  if (wanted("idle")) IdleCost(paths, show, table);
  const KeyRun keys = HundredKeys(paths);
  ShowRun fast;
  if (wanted("latency") || wanted("slow")) fast = KeyLatency(paths, keys, table);
  if (wanted("output")) TerminalOutput(paths, show, table, demoPeak, ncursesPeak);
  if (wanted("scaling")) FolderScaling(paths, table);
  if (wanted("slow")) SlowTerminal(paths, keys, fast, table);
  if (wanted("start")) StartUp(paths, show, table);
  if (wanted("record")) RecordBesideTmux(paths, table);
  if (!only.empty() && only != "instructions" && only != "output" && only != "exports") {
    table.Print();
    return 0;
  }
  // The program as it was before a change (--before), through the same show
  // in the same run; without it, the figure of the last dated run.
  long beforePeak = kLastPeakKilobytes;
  std::string beforeName = "the last dated run";
  if (!paths.before.empty() && (wanted("output") || only.empty())) {
    std::vector<double> peaks;
    for (int pass = 0; pass < 3; ++pass)
      peaks.push_back(static_cast<double>(
          PlayShow({paths.before}, paths.sample, show, std::vector<std::string>(show.size() - 1, "x"), "x").peakKilobytes));
    beforePeak = static_cast<long>(Median(peaks));
    beforeName = "the program before (--before), median of 3";
  }
  table.Section("memory: peak resident size over the whole show (VmHWM before the last key), median of 3");
  table.Add({"peak resident size", std::to_string(demoPeak) + " KiB",
             "ncurses peer " + std::to_string(ncursesPeak) + " KiB; " + beforeName + " " +
                 std::to_string(beforePeak) + " KiB",
             Format("%.2f", static_cast<double>(demoPeak) / static_cast<double>(ncursesPeak)) + " ncurses",
             "<= " + beforeName, YesNo(demoPeak > 0 && demoPeak <= beforePeak)});
  if (only == "output") {
    table.Print();
    return 0;
  }
  if (wanted("instructions")) InstructionCounts(paths, table);
  if (only.empty() || only == "exports") Exports(paths, table);
  table.Print();
  std::error_code ignored;
  fs::remove_all(paths.work, ignored);
  return 0;
}

}  // namespace slidaroo::bench

int main(int argc, char** argv) { return slidaroo::bench::Main(argc, argv); }
