// `slidekit cast`: the recording played by a real player (Debian's asciinema)
// into a pseudo-terminal read back by a real terminal emulator shows, at each
// screen's time, that screen cell for cell; the events come at the player's
// times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "console/cell_look.h"
#include "console/code_page_437.h"
#include "support/export_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::PtySession;
using testing::TemporaryFolder;
using slidekit::VtermScreen;

using slidekit::DisplayUpdate;

struct CastEvent {
  double time = 0;
  std::string line;  // as written in the file
  std::string bytes;
};

// Pre: `text` holds a JSON string from its opening quote at `at`. Decodes it
// (escapes of the basic plane only, which is all a recording here holds).
std::string JsonStringAt(const std::string& text, std::size_t& at) {
  std::string out;
  EXPECT_EQ(text[at], '"');
  for (++at; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    const char e = text[++at];
    if (e == 'u') {
      const unsigned code = static_cast<unsigned>(std::stoul(text.substr(at + 1, 4), nullptr, 16));
      at += 4;
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
    } else {
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
    }
  }
  ++at;
  return out;
}

std::vector<CastEvent> ReadEvents(const std::string& cast, std::string& header) {
  std::istringstream in(cast);
  std::getline(in, header);
  std::vector<CastEvent> events;
  for (std::string line; std::getline(in, line);) {
    CastEvent e;
    e.line = line;
    EXPECT_EQ(line.front(), '[');
    e.time = std::stod(line.substr(1));
    const std::size_t kind = line.find(", \"o\", ");
    EXPECT_NE(kind, std::string::npos) << line;
    std::size_t at = kind + 7;
    e.bytes = JsonStringAt(line, at);
    EXPECT_EQ(line.substr(at), "]");
    events.push_back(e);
  }
  return events;
}

// The first cell where the emulator differs from what the display shows, or empty.
std::string Mismatch(const VtermScreen& t, const VideoMemory& video, ColourDepth depth, bool blinkVisible) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const CellLook look = LookOf(video.Character(r, c), video.Attribute(r, c), depth, blinkVisible);
      const auto cell = t.Cell(r, c);
      const bool blank = look.glyph == 0x00 || look.glyph == 0x20 || look.glyph == 0xFF;
      bool same = cell.text == (blank ? " " : std::string(GlyphUtf8(look.glyph)));
      if (video.userColours[static_cast<std::size_t>(r * kScreenColumns + c)]) {
        // Cleared or written in the user's colours: the terminal's own.
        same = same && cell.defaultBackground && (blank || cell.defaultForeground);
      } else if (depth == ColourDepth::Palette256) {
        same = same && cell.paletteBackground == Nearest256(kPcPalette[look.pen.background]) &&
               (blank || cell.paletteForeground == Nearest256(kPcPalette[look.pen.foreground]));
      } else {
        same = same && cell.background == kPcPalette[look.pen.background] &&
               (blank || cell.foreground == kPcPalette[look.pen.foreground]);
      }
      if (!same)
        return "row " + std::to_string(r) + " column " + std::to_string(c) + " shows [" + cell.text + "] #" +
               std::to_string(cell.foreground.r) + "," + std::to_string(cell.foreground.g) + "," +
               std::to_string(cell.foreground.b) + " on #" + std::to_string(cell.background.r) + "," +
               std::to_string(cell.background.g) + "," + std::to_string(cell.background.b);
    }
  return {};
}

// What the player prints of the recording up to `seconds`, in an 80 x 25 terminal.
void PlayUpTo(const TemporaryFolder& folder, const std::string& header, const std::vector<CastEvent>& events,
              double seconds, std::function<void(const VtermScreen&)> check) {
  std::string cast = header + "\n";
  for (const CastEvent& e : events)
    if (e.time <= seconds + 1e-6) cast += e.line + "\n";
  WriteText(folder / "part.cast", cast);
  testing::PtyOptions options;
  options.extraEnvironment = {"ASCIINEMA_CONFIG_HOME=" + folder.Path()};
  PtySession player({testing::FindProgram("asciinema"), "cat", folder / "part.cast"}, options);
  ASSERT_EQ(player.WaitForExit(60), 0) << player.Screen().RowText(0);
  // Everything the player wrote into the terminal, read back in one piece:
  // libvterm 0.1.4 can misread a character (as U+FFFD) or a repeat that a
  // read cuts in two, so that what it shows would depend on the reads.
  VtermScreen screen(25, 80);
  screen.Feed(player.Output());
  check(screen);
}

void ExpectEachScreenAtItsTime(const std::string& term, ColourDepth depth, const std::vector<std::string>& options = {}) {
  SCOPED_TRACE(term);
  TemporaryFolder folder;
  std::vector<std::string> arguments = {"cast", kSampleShow, "-o", folder / "show.cast", "--term", term};
  arguments.insert(arguments.end(), options.begin(), options.end());
  RunToolOk(arguments);
  std::string header;
  const std::vector<CastEvent> events = ReadEvents(ReadText(folder / "show.cast"), header);
  EXPECT_EQ(header.rfind("{\"version\": 2, \"width\": 80, \"height\": 25, \"env\": {\"TERM\": \"xterm-256color\"", 0), 0u)
      << header;
  EXPECT_EQ(header.find("truecolor") != std::string::npos, depth == ColourDepth::TrueColour) << header;

  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  // Each event at a tick of the clock: an update of the display, or a blink edge.
  std::set<std::int64_t> updateTicks;
  for (const auto& u : timeline.updates) updateTicks.insert(u.tick);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::int64_t tick = std::llround(events[i].time * 18.2);
    EXPECT_NEAR(events[i].time, slidekit::SecondsAt(tick), 1e-5);
    EXPECT_TRUE(updateTicks.count(tick) == 1 || tick % 5 == 0) << events[i].time;
    if (i > 0) {
      EXPECT_GE(events[i].time, events[i - 1].time);
    }
  }

  // Each screen comes about the timeout less one second after the one before
  // (between T - 1.5 and T - 0.5 seconds, and a tick), with an event then.
  std::vector<double> comes;
  for (const std::string& name : SampleScreenFiles())
    comes.push_back(slidekit::SecondsAt(timeline.updates[*slidekit::FirstUpdateShowing(timeline, name)].tick));
  comes.push_back(events.back().time);
  for (std::size_t k = 0; k + 1 < comes.size(); ++k) {
    EXPECT_GE(comes[k + 1] - comes[k], 30 - 1.5) << k;
    EXPECT_LE(comes[k + 1] - comes[k], 30 - 0.5 + 1 / 18.2) << k;
  }

  std::vector<std::string> names = SampleScreenFiles();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::size_t update = *slidekit::FirstUpdateShowing(timeline, name);
    const DisplayUpdate& shown = timeline.updates[update];
    const double at = slidekit::SecondsAt(shown.tick);
    // An event at exactly the moment the screen comes, and the screen shown then.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const CastEvent& e) { return std::abs(e.time - at) < 1e-5; }));
    PlayUpTo(folder, header, events, at, [&](const VtermScreen& t) {
      EXPECT_EQ(Mismatch(t, shown.video, depth, slidekit::BlinkVisibleAt(shown.tick)), "");
    });
  }
  // At the end, the report; and the whole recording ends with it.
  const DisplayUpdate& end = timeline.updates.back();
  EXPECT_NEAR(events.back().time, slidekit::SecondsAt(timeline.endTick), 1e-5);
  PlayUpTo(folder, header, events, events.back().time, [&](const VtermScreen& t) {
    EXPECT_EQ(Mismatch(t, end.video, depth, true), "");
    EXPECT_NE(t.RowText(0).find("Tovik Slidaroo 1.00 completed successfully."), std::string::npos);
  });
}

using slidekit::DisplayUpdate;

TEST(ToolCast, AsciinemaShowsEachScreenCellForCellAtItsTime) {
  SLIDAROO_REQUIRE(kRecordingPlayer);
  ExpectEachScreenAtItsTime("xterm-256color", ColourDepth::Palette256);
}

TEST(ToolCast, InTrueColourTheColoursAreThePcsOwn) {
  SLIDAROO_REQUIRE(kRecordingPlayer);
  ExpectEachScreenAtItsTime("truecolor", ColourDepth::TrueColour);
}

// --plain: only cursor moves, renditions and text, yet each screen cell for cell.
TEST(ToolCast, PlainInAsciinemaShowsEachScreenCellForCellAtItsTime) {
  SLIDAROO_REQUIRE(kRecordingPlayer);
  ExpectEachScreenAtItsTime("xterm-256color", ColourDepth::Palette256, {"--plain"});
  ExpectEachScreenAtItsTime("truecolor", ColourDepth::TrueColour, {"--plain"});
}

// The control sequences of a recording's bytes, as "CSI ... final" with the
// parameters left out ("\x1b[H", "\x1b[m", "\x1b[?l"), and its other control
// bytes, counted.
std::map<std::string, int> ControlsOf(const std::string& bytes) {
  std::map<std::string, int> found;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte != 0x1B) {
      if (byte < 0x20 || byte == 0x7F) ++found["control " + std::to_string(byte)];
      continue;
    }
    std::string shape = "\x1b";
    std::size_t k = i + 1;
    if (k < bytes.size() && bytes[k] == '[') {
      shape += '[';
      for (++k; k < bytes.size() && static_cast<unsigned char>(bytes[k]) >= 0x30 && bytes[k] <= 0x3F; ++k)
        if (bytes[k] < '0' || bytes[k] > ';') shape += bytes[k];  // a private marker
      for (; k < bytes.size() && bytes[k] >= 0x20 && bytes[k] <= 0x2F; ++k) shape += bytes[k];
    }
    if (k < bytes.size()) shape += bytes[k];
    ++found[shape];
    i = k;
  }
  return found;
}

// Where two emulators show something different: the first cell whose
// glyph, background, or (unless it is a blank) foreground and renditions
// differ, or the cursor; empty when they look alike.
std::string LookDifference(const VtermScreen& a, const VtermScreen& b) {
  const auto look = [](const slidekit::VtermCell& cell) {
    std::ostringstream out;
    out << '[' << cell.text << "] on " << int{cell.background.r} << ',' << int{cell.background.g} << ','
        << int{cell.background.b} << ' ' << cell.defaultBackground << cell.reverse;
    if (cell.text != " " || cell.reverse || cell.underline)
      out << " in " << int{cell.foreground.r} << ',' << int{cell.foreground.g} << ',' << int{cell.foreground.b} << ' '
          << cell.defaultForeground << cell.bold << cell.underline << cell.blink;
    return out.str();
  };
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c)
      if (const std::string one = look(a.Cell(r, c)), other = look(b.Cell(r, c)); one != other)
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + one + " / " + other;
  if (a.CursorRow() != b.CursorRow() || a.CursorColumn() != b.CursorColumn())
    return "the cursor at " + std::to_string(a.CursorRow()) + "," + std::to_string(a.CursorColumn()) + " / " +
           std::to_string(b.CursorRow()) + "," + std::to_string(b.CursorColumn());
  return {};
}

// Of the whole show, for each terminal and the monochrome display: the plain
// recording holds nothing but CUP, SGR and printable text, the default one
// repeats and erases; fed into the emulator, the two show the same cells and
// cursor at every moment of the show.
TEST(ToolCast, PlainHoldsOnlyCursorMovesRenditionsAndTextAndDrawsTheSameCells) {
  TemporaryFolder folder;
  const std::vector<std::vector<std::string>> cases = {{"--term", "xterm-256color"}, {"--term", "truecolor"}, {"--mono"}};
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options.back());
    std::vector<std::string> arguments = {"cast", kSampleShow, "--force", "-o"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<std::string> plainArguments = arguments;
    arguments.insert(arguments.begin() + 4, folder / "default.cast");
    plainArguments.insert(plainArguments.begin() + 4, folder / "plain.cast");
    plainArguments.push_back("--plain");
    RunToolOk(arguments);
    RunToolOk(plainArguments);
    std::string header, plainHeader;
    const std::vector<CastEvent> events = ReadEvents(ReadText(folder / "default.cast"), header);
    const std::vector<CastEvent> plain = ReadEvents(ReadText(folder / "plain.cast"), plainHeader);
    EXPECT_EQ(plainHeader, header);

    std::string defaultBytes, plainBytes;
    for (const CastEvent& e : events) defaultBytes += e.bytes;
    for (const CastEvent& e : plain) plainBytes += e.bytes;
    const std::map<std::string, int> controls = ControlsOf(plainBytes);
    for (const auto& [shape, count] : controls)
      EXPECT_TRUE(shape == "\x1b[H" || shape == "\x1b[m") << "plain holds " << count << " of " << shape.substr(1);
    EXPECT_GT(controls.count("\x1b[H"), 0u);
    const std::map<std::string, int> full = ControlsOf(defaultBytes);
    EXPECT_TRUE(full.count("\x1b[b") == 1 && full.count("\x1b[X") == 1 && full.count("\x1b[ q") == 1);

    // Moment by moment, each recording's writes up to then.
    VtermScreen byDefault(25, 80), byPlain(25, 80);
    std::size_t d = 0, p = 0;
    int moments = 0;
    while (d < events.size() || p < plain.size()) {
      const double now = std::min(d < events.size() ? events[d].time : 1e9, p < plain.size() ? plain[p].time : 1e9);
      for (; d < events.size() && events[d].time <= now; ++d) byDefault.Feed(events[d].bytes);
      for (; p < plain.size() && plain[p].time <= now; ++p) byPlain.Feed(plain[p].bytes);
      ASSERT_EQ(LookDifference(byPlain, byDefault), "") << "at " << now;
      ++moments;
    }
    EXPECT_GT(moments, 100);
  }
}

// The text of each screen as a player shows it, row by row: a blank where
// the cell shows none; a block element (the PC's shades, halves and full
// block, and the small square) a blank too, for the web player draws those as
// pictures beside its text.
std::vector<std::string> ShownText(const VideoMemory& video, bool blinkVisible) {
  std::vector<std::string> rows;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < kScreenColumns; ++c) {
      const CellLook look = LookOf(video.Character(r, c), video.Attribute(r, c), ColourDepth::TrueColour, blinkVisible);
      const std::uint8_t g = look.glyph;
      const bool picture = (g >= 0xB0 && g <= 0xB2) || (g >= 0xDB && g <= 0xDF) || g == 0xFE;
      row += IsBlankGlyph(g) || picture ? std::string(" ") : std::string(GlyphUtf8(g));
    }
    rows.push_back(row);
  }
  return rows;
}

// The web player of recordings from the npm registry, in Chromium: at the
// moment each screen comes, and at the end, the player's text is the
// screen's, for the plain recording and for the default one.
TEST(ToolCast, TheWebPlayerShowsEachScreensTextAtItsTime) {
  std::vector<testing::Outside> needs = kBrowser;
  needs.push_back(testing::NodePackage("asciinema-player"));
  SLIDAROO_REQUIRE(needs);
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  std::vector<std::pair<double, std::vector<std::string>>> expected;
  for (const std::string& name : SampleScreenFiles()) {
    const DisplayUpdate& shown = timeline.updates[*slidekit::FirstUpdateShowing(timeline, name)];
    // A little after the screen's write, well before the next tick's.
    expected.push_back({slidekit::SecondsAt(shown.tick) + 0.02, ShownText(shown.video, slidekit::BlinkVisibleAt(shown.tick))});
  }
  expected.push_back({slidekit::SecondsAt(timeline.endTick) + 0.02, ShownText(timeline.updates.back().video, true)});
  ASSERT_NE(expected.back().second[0].find("completed successfully"), std::string::npos);

  TemporaryFolder folder;
  for (const bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "--plain" : "the player's own bytes");
    std::vector<std::string> arguments = {"cast", kSampleShow, "-o", folder / "show.cast", "--force"};
    if (plain) arguments.push_back("--plain");
    RunToolOk(arguments);
    std::string command = SystemPython() + " '" + std::string(SLIDAROO_SOURCE_DIR) + "/tests/support/play_cast.py' '" +
                          testing::kTestNodeModules + "' '" + folder / "show.cast" + "'";
    for (const auto& [seconds, rows] : expected) command += " " + std::to_string(seconds);
    command += " > '" + folder / "shown.txt" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream shown(ReadText(folder / "shown.txt"));
    for (const auto& [seconds, rows] : expected) {
      std::string line;
      std::getline(shown, line);
      ASSERT_EQ(line.rfind("at ", 0), 0u) << line;
      for (int r = 0; r < kScreenRows; ++r) {
        std::getline(shown, line);
        EXPECT_EQ(line, "|" + rows[static_cast<std::size_t>(r)] + "|") << "at " << seconds << " row " << r;
      }
    }
  }
}

TEST(ToolCast, BlinkingCellsBlinkInTheRecording) {
  SLIDAROO_REQUIRE(kRecordingPlayer);
  TemporaryFolder folder;
  RunToolOk({"cast", kSampleShow, "-o", folder / "show.cast", "--term", "truecolor"});
  std::string header;
  const std::vector<CastEvent> events = ReadEvents(ReadText(folder / "show.cast"), header);
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  const std::size_t s1 = *slidekit::FirstUpdateShowing(timeline, "s1.scp");
  const DisplayUpdate& shown = timeline.updates[s1];
  // The first two blink edges after screen 1 comes: hidden, then visible again.
  const std::int64_t edge = (shown.tick / 5 + 1) * 5;
  for (const std::int64_t tick : {edge, edge + 5}) {
    PlayUpTo(folder, header, events, slidekit::SecondsAt(tick), [&](const VtermScreen& t) {
      EXPECT_EQ(Mismatch(t, shown.video, ColourDepth::TrueColour, slidekit::BlinkVisibleAt(tick)), "") << tick;
    });
  }
}

// The recording holds the very bytes the program writes to a real terminal:
// the player itself in a pseudo-terminal, on a show without blinking cells
// (so that no blink edge depends on when the real clock started).
TEST(ToolCast, HoldsTheBytesThePlayerWritesToARealTerminal) {
  TemporaryFolder show;
  ASSERT_NO_FATAL_FAILURE(MakeStillShow(show.Path(), {"Banner.scp", "s0.scp", "s1.scp", "s2.scp"}));
  const std::string set = "cd '" + show.Path() + "' && ./Demo.exe TIMEOUT 1 >/dev/null && ./Demo.exe SCREENS 2 >/dev/null";
  ASSERT_EQ(std::system(set.c_str()), 0);

  TemporaryFolder folder;
  struct Case {
    std::vector<std::string> options;
    std::string environment;
  };
  const std::vector<Case> cases = {{{"--term", "xterm-256color"}, ""},
                                   {{"--term", "truecolor"}, "COLORTERM=truecolor"},
                                   {{"--mono"}, "NO_COLOR=1"}};
  for (const auto& [castOptions, colorTerm] : cases) {
    SCOPED_TRACE(castOptions.back());
    std::vector<std::string> arguments = {"cast", show.Path(), "-o", folder / "show.cast", "--force"};
    arguments.insert(arguments.end(), castOptions.begin(), castOptions.end());
    RunToolOk(arguments);
    std::string header;
    std::string recorded;
    for (const CastEvent& e : ReadEvents(ReadText(folder / "show.cast"), header)) recorded += e.bytes;

    testing::PtyOptions options;
    options.workingDirectory = show.Path();
    if (!colorTerm.empty()) options.extraEnvironment = {colorTerm};
    PtySession player({show / "Demo.exe"}, options);
    ASSERT_EQ(player.WaitForExit(60), 0);
    EXPECT_GT(recorded.size(), 4000u);
    EXPECT_EQ(player.Output(), recorded);
  }
}

// --speed N: the same writes, each at its time divided by N.
TEST(ToolCast, ASpeedDividesEveryTimeAndKeepsTheBytes) {
  TemporaryFolder folder;
  const std::vector<std::string> show = {"cast", kSampleShow, "--screens", "2", "--timeout", "3", "--force", "-o"};
  std::vector<std::string> arguments = show;
  arguments.push_back(folder / "plain.cast");
  RunToolOk(arguments);
  std::string header;
  const std::vector<CastEvent> base = ReadEvents(ReadText(folder / "plain.cast"), header);
  ASSERT_GT(base.size(), 10u);
  for (const double speed : {2.0, 0.5, 12.5}) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", speed);
    SCOPED_TRACE(text);
    arguments = show;
    arguments.insert(arguments.end(), {folder / "fast.cast", "--speed", text});
    RunToolOk(arguments);
    std::string fastHeader;
    const std::vector<CastEvent> fast = ReadEvents(ReadText(folder / "fast.cast"), fastHeader);
    EXPECT_EQ(fastHeader, header);
    ASSERT_EQ(fast.size(), base.size());
    for (std::size_t k = 0; k < base.size(); ++k) {
      EXPECT_EQ(fast[k].bytes, base[k].bytes) << k;
      // Each at its tick of the clock, divided, to the microsecond the file holds.
      EXPECT_NEAR(fast[k].time, slidekit::SecondsAt(std::llround(base[k].time * 18.2)) / speed, 0.51e-6) << k;
    }
    EXPECT_GT(base.back().time, 6.0);
  }
}

// --speed is a number from 0.1 to 100, for the recording and the picture alike.
TEST(ToolCast, RefusesASpeedOfNothingOrNoNumberInOneLine) {
  TemporaryFolder folder;
  for (const std::string command : {"cast", "gif"})
    for (const std::string speed : {"0", "0.0", "-2", "101", "1000000000000000000000", "fast", "nan", "inf", "1e2",
                                    ".5", "5.", "+2", "0x10", "2,5", "", "0.05"}) {
      SCOPED_TRACE(command + " --speed [" + speed + "]");
      slidekit::ToolIo io;
      EXPECT_EQ(slidekit::RunTool({command, kSampleShow, "-o", folder / "a.out", "--speed", speed}, io), 2);
      EXPECT_NE(io.err.find("--speed takes a number from 0.1 to 100, not"), std::string::npos) << io.err;
      EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
      EXPECT_FALSE(std::filesystem::exists(folder / "a.out"));
    }
}

TEST(ToolCast, RefusesAWrongTerminalOrValueAndAMissingFolder) {
  TemporaryFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"cast", kSampleShow, "-o", folder / "a.cast", "--term", "vt100"}, 2, "--term takes xterm-256color or truecolor"},
      {{"cast", kSampleShow, "-o", folder / "a.cast", "--timeout", "ten"}, 2, "--timeout takes a whole number"},
      {{"cast", kSampleShow, "-o", folder / "a.cast", "--screens", "1000"}, 2, "--screens takes a whole number"},
      {{"cast", kSampleShow}, 2, "no output file"},
      {{"cast", folder / "nothing", "-o", folder / "a.cast"}, 1, "is not a folder"},
      {{"cast", kSampleShow, kSampleShow, "-o", folder / "a.cast"}, 2, "too many arguments"},
  };
  for (const Case& c : cases) {
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool(c.arguments, io), c.status) << io.err;
    EXPECT_NE(io.err.find(c.says), std::string::npos) << io.err;
    EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "a.cast"));
  // An existing output is replaced only with --force.
  WriteText(folder / "b.cast", "keep");
  slidekit::ToolIo io;
  EXPECT_EQ(slidekit::RunTool({"cast", kSampleShow, "-o", folder / "b.cast"}, io), 1);
  EXPECT_EQ(ReadText(folder / "b.cast"), "keep");
  RunToolOk({"cast", kSampleShow, "-o", folder / "b.cast", "--force"});
  EXPECT_NE(ReadText(folder / "b.cast"), "keep");
}

}  // namespace
}  // namespace slidaroo
