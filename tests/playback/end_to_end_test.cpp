// A short show of real screen files, played by the real program in a
// pseudo-terminal of 80x25: paced by the timeout, and by the key sequences of
// real terminals; idle while a screen waits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "playback/screen_image.h"
#include "support/playback_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using testing::PtyOptions;
using testing::PtySession;
using testing::TemporaryFolder;
using slidekit::VtermScreen;

const std::string kSuccess = " Tovik Slidaroo 1.00 completed successfully.";
const std::string kNotice = " Image file displayed in position used by Tovik Choosely ";

// A raw screen of dots in yellow on blue with its name at row 6, column 3.
Bytes NamedRawScreen(const std::string& name) {
  Bytes bytes = RawScreen([](int, int) { return std::pair<std::uint8_t, std::uint8_t>{'.', 0x1E}; });
  for (std::size_t i = 0; i < name.size(); ++i) bytes[ImageOffset(5, 2 + static_cast<int>(i))] = static_cast<std::uint8_t>(name[i]);
  return bytes;
}

// A window file of 11 rows by 60 columns from column 20 with a name at row 6,
// column 31 in each half: light cyan on red for colour, another name in bright
// white on black for monochrome.
Bytes NamedWindow(const std::string& colourName, const std::string& monoName) {
  const auto half = [](const std::string& name, std::uint8_t attribute) -> CellPattern {
    return [name, attribute](int r, int c) {
      const int i = c - 30;
      const bool inName = r == 5 && i >= 0 && i < static_cast<int>(name.size());
      return std::pair<std::uint8_t, std::uint8_t>{
          inName ? static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]) : std::uint8_t{':'}, attribute};
    };
  };
  return WindowFile(kScreenFormats[4], half(colourName, 0x4B), half(monoName, 0x0F));
}

// A show in its own folder: a copy of Demo.exe with its settings rewritten,
// and the banner and screens 0-2, screen 1 a window file.
class Show {
 public:
  Show(const std::string& timeout, const std::string& screens) {
    const std::string exe = folder_ / "Demo.exe";
    std::ifstream in(SLIDAROO_DEMO_EXE, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetDigits(bytes, "TIMEOUT", timeout);
    SetDigits(bytes, "SCREENS", screens);
    std::ofstream(exe, std::ios::binary) << bytes;
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    WriteBytes(folder_ / "Banner.scp", NamedRawScreen("WELCOME-BANNER"));
    WriteBytes(folder_ / "s0.scp", NamedRawScreen("SCREEN-ZERO"));
    WriteBytes(folder_ / "s1.scp", NamedWindow("SCREEN-ONE", "SCREEN-ONE-MONO"));
    WriteBytes(folder_ / "s2.scp", NamedRawScreen("SCREEN-TWO"));
  }
  std::unique_ptr<PtySession> Start(const std::string& term = "xterm-256color", bool monochrome = false,
                                    std::vector<std::string> extraEnvironment = {}) {
    PtyOptions options;
    options.term = term;
    options.extraEnvironment = {monochrome ? "NO_COLOR=1" : "COLORTERM=truecolor"};
    options.extraEnvironment.insert(options.extraEnvironment.end(), extraEnvironment.begin(), extraEnvironment.end());
    options.workingDirectory = folder_.Path();
    return std::make_unique<PtySession>(std::vector<std::string>{folder_ / "Demo.exe"}, options);
  }
  const TemporaryFolder& Folder() const { return folder_; }

  // Demo.exe replaced by a copy with another SCREENS record, as the settings
  // command replaces it: a new file renamed over the old.
  void ReplaceScreensRecord(const std::string& screens) const {
    const std::string exe = folder_ / "Demo.exe", copy = folder_ / "Demo.exe.new";
    std::ifstream in(exe, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetDigits(bytes, "SCREENS", screens);
    std::ofstream(copy, std::ios::binary) << bytes;
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    std::filesystem::rename(copy, exe);
  }

 private:
  // The record's key comes first in the file; its three digits follow it.
  static void SetDigits(std::string& bytes, const std::string& key, const std::string& digits) {
    const std::size_t at = bytes.find(key);
    if (at == std::string::npos) throw std::runtime_error("no " + key + " record");
    bytes.replace(at + key.size(), 3, digits);
  }
  TemporaryFolder folder_;
};

// Which of the named screens is up: a raw screen's name, or the window's over
// screen 0 with the notice.
std::string ScreenUp(const VtermScreen& t) {
  if (t.Contains("SCREEN-ONE") && t.Contains(kNotice)) return "one";
  if (t.Contains("Tovik Slidaroo\u00B0 Help")) return "help";
  for (const auto& [text, name] : {std::pair{"WELCOME-BANNER", "banner"}, {"SCREEN-ZERO", "zero"}, {"SCREEN-TWO", "two"}})
    if (t.Contains(text) && !t.Contains("SCREEN-ONE")) return name;
  return "";
}

bool WaitForScreen(PtySession& s, const std::string& name, double seconds = 5) {
  return s.WaitFor([&](const VtermScreen& t) { return ScreenUp(t) == name; }, seconds);
}

// On a monochrome terminal the window file's monochrome half is shown.
TEST(PlaybackEndToEnd, ShowPlaysThroughByTimeout) {
  for (bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    Show show("002", "002");  // each screen up for 0.5-1.5 s
    auto s = show.Start("xterm-256color", monochrome);
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"banner", "zero", "one", "two"}) {
      ASSERT_TRUE(WaitForScreen(*s, name)) << name;
      if (std::string(name) == "one") {
        EXPECT_EQ(s->Screen().Contains("SCREEN-ONE-MONO"), monochrome);
      }
    }
    const auto cell = s->Screen().Cell(5, 2);
    EXPECT_EQ(cell.text, "S");
    if (!monochrome) {  // exactly the screen's colours
      EXPECT_EQ(cell.foreground, kPcPalette[14]);
      EXPECT_EQ(cell.background, kPcPalette[1]);
    }
    ASSERT_TRUE(s->WaitForText(kSuccess));
    EXPECT_EQ(s->WaitForExit(), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(seconds, 4 * 0.5 - 0.2);
    EXPECT_LT(seconds, 4 * 1.5 + 2);
    EXPECT_EQ(s->Screen().RowText(0).substr(0, kSuccess.size()), kSuccess);
    EXPECT_TRUE(s->InLineModeWithEcho());
  }
}

// SLIDAROO_LOOP=1: after each report the show starts again from the banner
// in the same process and terminal modes, with the settings and the files
// read again; Esc ends the loop with that lap's report and status.
TEST(PlaybackEndToEnd, ALoopPlaysTheShowAgainReadingItAnewUntilEsc) {
  Show show("002", "002");
  auto s = show.Start("xterm-256color", false, {"SLIDAROO_LOOP=1"});
  // Once lap 1 has read its settings and shown its banner, the show changes:
  // a new banner, and one screen fewer. Lap 1 plays on as it read it.
  ASSERT_TRUE(WaitForScreen(*s, "banner"));
  WriteBytes(show.Folder() / "Banner.scp", NamedRawScreen("WELCOME-AGAIN"));
  show.ReplaceScreensRecord("001");
  for (const char* name : {"zero", "one", "two"}) ASSERT_TRUE(WaitForScreen(*s, name)) << name;
  // The report gives way to the next lap's banner at once.
  ASSERT_TRUE(s->WaitForText("WELCOME-AGAIN")) << "no second lap";
  ASSERT_TRUE(WaitForScreen(*s, "one"));
  bool sawTwo = false;
  ASSERT_TRUE(s->WaitFor(
      [&](const VtermScreen& t) {
        sawTwo = sawTwo || ScreenUp(t) == "two";
        return t.Contains("WELCOME-AGAIN");
      },
      10))
      << "no third lap";
  EXPECT_FALSE(sawTwo) << "lap 2 read the old SCREENS";
  EXPECT_FALSE(s->InLineModeWithEcho()) << "the terminal was handed back between laps";
  s->Send("\x1B");
  EXPECT_EQ(s->WaitForExit(), 0);
  EXPECT_EQ(s->Screen().RowText(0).substr(0, kSuccess.size()), kSuccess);
  EXPECT_TRUE(s->InLineModeWithEcho());
  // The terminal was asked for its size and colours once, and handed back once.
  const std::string& out = s->Output();
  std::size_t handBacks = 0;
  for (std::size_t at = out.find("\x1b[?25h"); at != std::string::npos; at = out.find("\x1b[?25h", at + 1)) ++handBacks;
  EXPECT_EQ(handBacks, 1U);
}

// Keys as real terminals send them: PgDn and letters go on, PgUp goes back,
// F1 shows the help and then the same screen, Home rewinds, a lone Esc ends
// the run.
TEST(PlaybackEndToEnd, KeysOfRealTerminalsSteerTheShow) {
  const struct {
    const char* term;
    const char* pageDown;
    const char* pageUp;
    const char* f1;
    const char* home;
  } terminals[] = {
      {"xterm-256color", "\x1B[6~", "\x1B[5~", "\x1BOP", "\x1B[H"},
      {"linux", "\x1B[6~", "\x1B[5~", "\x1B[[A", "\x1B[1~"},
      {"tmux-256color", "\x1B[6~", "\x1B[5~", "\x1BOP", "\x1B[1~"},
  };
  for (const auto& k : terminals) {
    SCOPED_TRACE(k.term);
    Show show("030", "002");
    auto s = show.Start(k.term);
    ASSERT_TRUE(WaitForScreen(*s, "banner"));
    s->Send(k.pageDown);
    ASSERT_TRUE(WaitForScreen(*s, "zero"));
    s->Send("x");
    ASSERT_TRUE(WaitForScreen(*s, "one"));
    s->Send(k.pageUp);
    ASSERT_TRUE(WaitForScreen(*s, "zero"));
    s->Send(k.f1);
    ASSERT_TRUE(WaitForScreen(*s, "help"));
    s->Send("q");
    ASSERT_TRUE(WaitForScreen(*s, "zero"));
    s->Send(" ");  // freeze; the next key only ends the freeze
    s->Drain(0.3);
    s->Send(k.home);
    ASSERT_TRUE(WaitForScreen(*s, "one"));
    s->Send(k.home);
    ASSERT_TRUE(WaitForScreen(*s, "zero"));
    s->Send("\x1B");
    ASSERT_TRUE(s->WaitForText(kSuccess));
    EXPECT_EQ(s->WaitForExit(), 0);
  }
}

// user + system time of a process, in seconds.
double ProcessorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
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

// A waiting screen leaves the processor idle, and a key still acts at once.
TEST(PlaybackEndToEnd, WaitingScreenCostsNothingAndAKeyActsAtOnce) {
  Show show("030", "001");
  auto s = show.Start();
  ASSERT_TRUE(WaitForScreen(*s, "banner"));
  const double before = ProcessorSeconds(s->Pid());
  const long switches = ContextSwitches(s->Pid());
  s->Drain(10);
  const double used = ProcessorSeconds(s->Pid()) - before;
  EXPECT_LT(used, 0.1) << "of 10 seconds";
  // A screen without blinking cells sleeps until its deadline, 28 s away.
  EXPECT_LE(ContextSwitches(s->Pid()) - switches, 3) << "wake-ups in 10 seconds";
  EXPECT_EQ(ScreenUp(s->Screen()), "banner");
  const auto sent = std::chrono::steady_clock::now();
  s->Send("x");
  ASSERT_TRUE(WaitForScreen(*s, "zero"));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 0.5);
  s->Send("\x1B");
  EXPECT_EQ(s->WaitForExit(), 0);
}

// Keys typed ahead: the updates between them are merged, so the terminal gets
// the screen the keys lead to, not every screen on the way.
TEST(PlaybackEndToEnd, KeysTypedAheadGetTheScreenTheyLeadToInOneUpdate) {
  Show show("030", "019");
  // Screens 0-19, each all of one letter in colours that change from cell to
  // cell, so that every screen drawn costs many bytes.
  for (int n = 0; n < 20; ++n) {
    const auto mark = static_cast<std::uint8_t>('a' + n);
    WriteBytes(show.Folder() / ("s" + std::to_string(n) + ".scp"), RawScreen([mark](int r, int c) {
                 return std::pair<std::uint8_t, std::uint8_t>{mark, static_cast<std::uint8_t>(1 + (r * 5 + c * 3 + mark) % 127)};
               }));
  }
  auto s = show.Start();
  ASSERT_TRUE(WaitForScreen(*s, "banner"));
  s->Send("x");
  ASSERT_TRUE(s->WaitFor([](const VtermScreen& t) { return t.Cell(12, 40).text == "a"; }));
  s->Drain(0.3);
  const std::size_t before = s->Output().size();
  s->Send("[6~");  // one more screen, to learn what one costs
  ASSERT_TRUE(s->WaitFor([](const VtermScreen& t) { return t.Cell(12, 40).text == "b"; }));
  s->Drain(0.3);
  const std::size_t oneScreen = s->Output().size() - before;
  ASSERT_GT(oneScreen, 8000u);

  s->Send(std::string(17, 'x'));  // to screen 18 in one go
  ASSERT_TRUE(s->WaitFor([](const VtermScreen& t) { return t.Cell(12, 40).text == "s"; }));
  s->Drain(0.3);
  EXPECT_LT(s->Output().size() - before - oneScreen, 3 * oneScreen) << "17 screens drawn, not merged";
  s->Send("\x1B");
  EXPECT_EQ(s->WaitForExit(), 0);
}

}  // namespace
}  // namespace slidaroo
