// Slidaroo's benchmarks: one table of figures, each beside a peer or a bound
// measured in the same run, since the machines are shared and noisy.
//   slidaroo_bench --demo Demo.exe --peer bench_peer --sample <folder of the sample show>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frames.h"
#include "lower_bound.h"
#include "pty_process.h"
#include "support/virtual_terminal.h"
#include "support/x_display.h"

namespace fs = std::filesystem;
using slidaroo::testing::VirtualTerminal;

namespace slidaroo::bench {

namespace {

constexpr double kQuiet = 0.06;        // a screen is over when output pauses this long
constexpr double kPcTick = 1.0 / 18.2; // the PC clock's step, 55 ms
constexpr double kIdleSeconds = 10;

struct Paths {
  std::string demo, peer, sample, work;
  std::string slidekit;  // the tool, for the exports of the show (optional)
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
  VirtualTerminal terminal(kScreenRows, kScreenColumns);
  std::vector<Arrival> out(starts.size());
  const auto& chunks = process.Chunks();
  const std::string& bytes = process.Output();
  std::size_t fed = 0, k = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
    for (; k < chunks.size() && chunks[k].end <= end; ++k) {
      terminal.Feed(std::string_view(bytes).substr(fed, chunks[k].end - fed));
      fed = chunks[k].end;
      if (!out[i].shown && ShowsFrame(terminal, frames[i])) out[i] = {fed - starts[i], chunks[k].at - at[i], true};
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

// The same banner in a window of its own on a display server of the bench's
// own (Xvfb), the program started with no terminal: its processor time while
// the banner waits. NAN when the window does not come up.
double WindowIdleShare(const Paths& paths) {
  try {
    testing::VirtualDisplay display(1600, 1000);
    const fs::path folder = fs::path(paths.work) / "window";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(paths.sample))
      fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    testing::WindowProgram demo({paths.demo}, {"PATH=/usr/bin:/bin", "DISPLAY=" + display.Name()}, folder.string());
    if (display.WaitForWindow("Slidaroo") == 0) return NAN;
    // The banner's wipe is over well within this.
    const double settle = Now() + 1.0;
    while (Now() < settle) usleep(10'000);
    const double wall0 = Now(), cpu0 = ProcessorSecondsOf(demo.Pid());
    while (Now() - wall0 < kIdleSeconds) usleep(50'000);
    const double share = (ProcessorSecondsOf(demo.Pid()) - cpu0) / (Now() - wall0);
    demo.Signal(SIGTERM);
    demo.WaitForExit(5);
    return share;
  } catch (const std::exception&) {
    return NAN;
  }
}

void IdleCost(const Paths& paths, const std::vector<Frame>& show, Table& table) {
  PtyProcess demo({paths.demo}, InFolder(paths.sample));
  PtyProcess busy({paths.peer, "busy-poll"}, InFolder(paths.work));
  demo.ReadUntilQuiet(kQuiet);
  const double wall0 = Now(), demo0 = demo.ProcessorSeconds(), busy0 = busy.ProcessorSeconds();
  while (Now() - wall0 < kIdleSeconds) {
    demo.ReadUntilQuiet(0.05, 0.05);
    busy.ReadAvailable();
  }
  const double wall = Now() - wall0;
  const double demoShare = (demo.ProcessorSeconds() - demo0) / wall, busyShare = (busy.ProcessorSeconds() - busy0) / wall;
  const bool shown = Arrivals(demo, {0}, {demo.StartedAt()}, {show[0]})[0].shown;
  table.Section("idle: the banner waiting 10 s");
  table.Add({"processor time, share of one core", Format("%.4f %%", 100 * demoShare),
             "busy poll " + Format("%.1f %%", 100 * busyShare), Format("%.5f", demoShare / busyShare), "< 0.1 %",
             YesNo(shown && demoShare < 0.001)});
  const double windowShare = WindowIdleShare(paths);
  table.Add({"the same in a window (Xvfb), share of one core", Format("%.4f %%", 100 * windowShare),
             "terminal " + Format("%.4f %%", 100 * demoShare), Format("%.2f", windowShare / demoShare),
             "<= terminal", YesNo(windowShare <= demoShare)});
}

void KeyLatency(const Paths& paths, Table& table) {
  // Through the whole show, then back to its start with Home, six times.
  std::vector<std::string> ptyKeys, programKeys;
  for (int i = 0; i < 10; ++i) ptyKeys.push_back("x"), programKeys.push_back("x");
  for (int round = 0; round < 6; ++round) {
    ptyKeys.push_back("\x1bOH"), programKeys.push_back(std::string("\0G", 2));
    for (int i = 0; i < 9; ++i) ptyKeys.push_back("x"), programKeys.push_back("x");
  }
  auto frames = CaptureFrames(paths.sample, {}, programKeys);
  frames.resize(ptyKeys.size() + 1);
  const ShowRun run = PlayShow({paths.demo}, paths.sample, frames, ptyKeys, "");
  std::vector<double> latencies;
  for (std::size_t i = 1; i < run.screens.size(); ++i)
    if (run.screens[i].shown) latencies.push_back(run.screens[i].seconds);
  const double median = Median(latencies), p95 = Percentile(latencies, 0.95);
  const bool all = latencies.size() == ptyKeys.size();
  table.Section("key latency: key written to the next screen read, " + std::to_string(latencies.size()) + " of " +
                std::to_string(ptyKeys.size()) + " keys");
  table.Add({"median", Format("%.3f ms", 1000 * median), "PC clock step 54.9 ms",
             "1/" + Format("%.0f", kPcTick / median), "< 1/25 step", YesNo(all && median < kPcTick / 25)});
  table.Add({"95th percentile", Format("%.3f ms", 1000 * p95), "PC clock step 54.9 ms",
             "1/" + Format("%.0f", kPcTick / p95), "", ""});
}

struct Contenders {
  std::vector<std::size_t> demo, ncurses, repaint, bound;
  std::vector<double> demoTime, ncursesTime, repaintTime;
  long demoPeak = 0, ncursesPeak = 0, repaintPeak = 0;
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
  for (int pass = 0; pass < passes; ++pass)
    for (std::size_t who = 0; who < 3; ++who) {
      const ShowRun run = PlayShow(argvs[who], folder, frames, keys, "x");
      auto& bytes = who == 0 ? c.demo : who == 1 ? c.ncurses : c.repaint;
      auto& peak = who == 0 ? c.demoPeak : who == 1 ? c.ncursesPeak : c.repaintPeak;
      peak = std::max(peak, run.peakKilobytes);
      for (std::size_t i = 0; i < frames.size(); ++i) {
        c.allShown = c.allShown && run.screens[i].shown && run.ended;
        if (pass == 0) bytes.push_back(run.screens[i].bytes);
        times[who][i].push_back(run.screens[i].seconds);
      }
    }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    c.demoTime.push_back(Median(times[0][i]));
    c.ncursesTime.push_back(Median(times[1][i]));
    c.repaintTime.push_back(Median(times[2][i]));
    c.bound.push_back(LeastUpdateBytes(i == 0 ? nullptr : &frames[i - 1], frames[i]));
  }
  return c;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

void TerminalOutput(const Paths& paths, const std::vector<Frame>& show, Table& table, long& demoPeak,
                    long& ncursesPeak) {
  const auto names = std::vector<std::string>{"start: Banner", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"};
  const Contenders c = Compare(paths, paths.sample, show, WriteFile(paths.work + "/show.frames", EncodeFrames(show)), 3);
  demoPeak = c.demoPeak;
  ncursesPeak = c.ncursesPeak;

  table.Section("terminal output: bytes and time to present each screen after the one before (xterm-256color)");
  double worst = 0;
  std::size_t sum[4] = {0, 0, 0, 0};
  double time[3] = {0, 0, 0};
  for (std::size_t i = 0; i < show.size(); ++i) {
    const double ratio = static_cast<double>(c.demo[i]) / static_cast<double>(c.ncurses[i]);
    if (i > 0) worst = std::max(worst, ratio);
    sum[0] += c.demo[i], sum[1] += c.ncurses[i], sum[2] += c.repaint[i], sum[3] += c.bound[i];
    time[0] += c.demoTime[i], time[1] += c.ncursesTime[i], time[2] += c.repaintTime[i];
    table.Add({(i < names.size() ? names[i] : std::to_string(i)) + ": bytes / ms",
               std::to_string(c.demo[i]) + " / " + Format("%.3f", 1000 * c.demoTime[i]),
               "ncurses " + std::to_string(c.ncurses[i]) + " / " + Format("%.3f", 1000 * c.ncursesTime[i]) +
                   "; repaint " + std::to_string(c.repaint[i]) + " / " + Format("%.3f", 1000 * c.repaintTime[i]) +
                   "; bound " + std::to_string(c.bound[i]),
               Format("%.2f", ratio) + " ncurses, " +
                   Format("%.2f", static_cast<double>(c.demo[i]) / static_cast<double>(c.bound[i])) + " bound",
               i > 0 ? "<= 1.1 ncurses" : "", i > 0 ? YesNo(ratio <= 1.1) : ""});
  }
  const double overNcurses = static_cast<double>(sum[0]) / static_cast<double>(sum[1]);
  const double overBound = static_cast<double>(sum[0]) / static_cast<double>(sum[3]);
  table.Add({"whole show: bytes", std::to_string(sum[0]), "ncurses " + std::to_string(sum[1]),
             Format("%.3f", overNcurses), "<= 1 ncurses", YesNo(c.allShown && overNcurses <= 1.0)});
  table.Add({"whole show: bytes", std::to_string(sum[0]), "lower bound " + std::to_string(sum[3]),
             Format("%.3f", overBound), "<= 1.3 bound", YesNo(overBound <= 1.3)});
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
                 "; repaint " + std::to_string(one.repaint[1]) + "; bound " + std::to_string(one.bound[1]),
             Format("%.2f", static_cast<double>(one.demo[1]) / static_cast<double>(one.ncurses[1])) + " ncurses, " +
                 Format("%.2f", static_cast<double>(one.demo[1]) / static_cast<double>(one.bound[1])) + " bound",
             "<= 1.1 ncurses", YesNo(one.allShown && one.demo[1] * 10 <= one.ncurses[1] * 11)});
}

void StartUp(const Paths& paths, const std::vector<Frame>& show, Table& table) {
  const Frame help = CaptureFrames(paths.sample, {"HELP"}, {"x"}).at(0);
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
               Format("%.2f", ours / cat), "< 2 x cat",
               YesNo(t.ours.size() == 25 && t.cat.size() == 25 && ours < 2 * cat)});
  }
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

// The sample show made into a page, a recording and a GIF: the time the tool
// takes (median of 5 runs) and the file's size.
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
  }
}

}  // namespace

int Main(int argc, char** argv) {
  Paths paths;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--demo") paths.demo = fs::absolute(argv[i + 1]);
    else if (flag == "--peer") paths.peer = fs::absolute(argv[i + 1]);
    else if (flag == "--sample") paths.sample = fs::absolute(argv[i + 1]);
    else if (flag == "--slidekit") paths.slidekit = fs::absolute(argv[i + 1]);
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
  IdleCost(paths, show, table);
  KeyLatency(paths, table);
  TerminalOutput(paths, show, table, demoPeak, ncursesPeak);
  StartUp(paths, show, table);
  table.Section("memory: peak resident size over the whole show (VmHWM before the last key)");
  table.Add({"peak resident size", std::to_string(demoPeak) + " KiB", "ncurses peer " + std::to_string(ncursesPeak) + " KiB",
             Format("%.2f", static_cast<double>(demoPeak) / static_cast<double>(ncursesPeak)), "", ""});
  InstructionCounts(paths, table);
  Exports(paths, table);
  table.Print();
  std::error_code ignored;
  fs::remove_all(paths.work, ignored);
  return 0;
}

}  // namespace slidaroo::bench

int main(int argc, char** argv) { return slidaroo::bench::Main(argc, argv); }
