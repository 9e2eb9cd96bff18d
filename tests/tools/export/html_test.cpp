// `slidekit html`: the page played in a real browser (headless Chromium): every
// fragment, at 1x, is pixel for pixel the picture `png` draws of the frame
// the player shows; typed keys step, go back, freeze, call the overlay and
// end as the player's keys do; left alone it moves on at the player's times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/program.h"
#include "console/code_page_437.h"
#include "console/headless_backend.h"
#include "export/export_html.h"
#include "support/changed_demo.h"
#include "support/export_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

// The real program on the headless console in the sample show's folder,
// keeping what the display shows at each update.
class Snapshots final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Flush(Cursor cursor, bool screenMode) override {
    if (screenMode) shown.push_back(Video());
    HeadlessBackend::Flush(cursor, screenMode);
  }
  std::vector<VideoMemory> shown;
};

std::vector<VideoMemory> PlaySampleWithKeys(const std::vector<std::pair<std::string, double>>& keys) {
  char* here = ::getcwd(nullptr, 0);
  const std::string back = here;
  std::free(here);
  EXPECT_EQ(::chdir(kSampleShow.c_str()), 0);
  Snapshots backend;
  for (const auto& [key, after] : keys) backend.PushKey(key, backend.Clock() + after);
  RunProgram({}, backend);
  EXPECT_EQ(::chdir(back.c_str()), 0);
  return backend.shown;
}

// Runs the browser over the page; its printed lines.
std::vector<std::string> Browse(const TemporaryFolder& folder, const std::string& page, const std::vector<std::string>& steps) {
  std::string command = SystemPython() + " '" + std::string(SLIDAROO_SOURCE_DIR) + "/tests/support/browse_show.py' '" +
                        page + "' '" + folder.Path() + "'";
  for (const std::string& step : steps) command += " '" + step + "'";
  command += " 2>'" + folder.Path() + "/browser.err'";
  std::vector<std::string> lines;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(::pclose(out), 0) << ReadText(folder / "browser.err");
  return lines;
}

slidekit::Picture Shot(const TemporaryFolder& folder, const std::string& name) {
  const std::string png = ReadText(folder / (name + ".png"));
  return slidekit::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end()));
}

TEST(ToolHtml, EachFragmentAndEachKeyShowsWhatThePlayerShowsPixelForPixel) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "show.html"});
  const std::string page = ReadText(folder / "show.html");
  EXPECT_LT(page.size(), 150u * 1024);
  // Nothing to fetch: no address, no external script, style, font or image.
  for (const char* outside : {"http:", "https:", "src=", "<link", "url(", "@import", "fetch(", "XMLHttpRequest"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;

  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  // The program itself: F1 on the banner, a key for the overlay, Esc on screen 0.
  const std::vector<VideoMemory> keyed = PlaySampleWithKeys({{std::string("\0;", 2), 0}, {"x", 5}, {"\x1b", 10}});
  ASSERT_EQ(keyed.size(), 4u);  // the banner, the overlay, screen 0, the report
  const std::vector<VideoMemory> alone = PlaySampleWithKeys({});

  struct Expected {
    std::string name, fragment;
    VideoMemory video;
    bool blinkVisible = true;
  };
  std::vector<Expected> expected;
  for (const std::string& file : SampleScreenFiles()) {
    const std::string base = file.substr(0, file.size() - 4);
    const std::string fragment = base == "Banner" ? "banner" : base;
    expected.push_back({fragment, fragment, timeline.updates[*slidekit::FirstUpdateShowing(timeline, file)].video});
  }
  expected.push_back({"s1-hidden", "s1&blink=off", expected[2].video, false});
  expected.push_back({"help", "help", keyed[1]});
  expected.push_back({"end", "end", alone.back()});

  std::vector<std::string> steps;
  for (const Expected& e : expected) {
    steps.push_back("open:" + e.fragment);
    steps.push_back("shot:" + e.name);
  }
  // Keys, in the same browser.
  const std::vector<std::string> keys = {"open",        "state",     "key:x",    "state",  "key:x",     "state",
                                         "key:PAGE_UP", "state",     "key:x",    "key:x",  "key:x",     "state",
                                         "key:PAGE_UP", "state",     "key:x",    "state",  "shot:key-s3",
                                         "key:HOME",    "state",     "key:F1",   "state",  "shot:key-help",
                                         "key:x",       "state",     "key:SPACE", "state", "key:x",     "state",
                                         "click",       "state",     "key:ESCAPE", "state", "shot:key-report"};
  steps.insert(steps.end(), keys.begin(), keys.end());
  // The page of a monochrome display: the monochrome halves, drawn as such a display draws them.
  RunToolOk({"html", kSampleShow, "-o", folder / "mono.html", "--mono"});
  slidekit::ShowSettings monoSettings;
  monoSettings.mono = true;
  const slidekit::ShowTimeline mono = slidekit::PlayShow(kSampleShow, monoSettings);
  const std::vector<std::pair<std::string, VideoMemory>> monoFrames = {
      {"s1", mono.updates[*slidekit::FirstUpdateShowing(mono, "s1.scp")].video},
      {"s3", mono.updates[*slidekit::FirstUpdateShowing(mono, "s3.scp")].video},
      {"s7", mono.updates[*slidekit::FirstUpdateShowing(mono, "s7.scp")].video},
      {"help", keyed[1]}};
  steps.push_back("page:" + folder / "mono.html");
  for (const auto& [fragment, video] : monoFrames) {
    steps.push_back("open:" + fragment);
    steps.push_back("shot:mono-" + fragment);
  }
  const std::vector<std::string> lines = Browse(folder, folder / "show.html", steps);
  for (const auto& [fragment, video] : monoFrames) {
    SCOPED_TRACE("monochrome " + fragment);
    EXPECT_EQ(PixelMismatch(Shot(folder, "mono-" + fragment), PictureOf(video, true, true)), "");
  }

  for (const Expected& e : expected) {
    SCOPED_TRACE(e.fragment);
    EXPECT_EQ(PixelMismatch(Shot(folder, e.name), PictureOf(e.video, e.blinkVisible)), "");
  }
  // A screen that covers the whole screen (a raw one, or the window of rows
  // 0-24) shows in the page as `slidekit png` of its file alone draws it.
  for (const std::string& file : SampleScreenFiles()) {
    const std::uintmax_t length = std::filesystem::file_size(kSampleShow + "/" + file);
    if (length != 4000 && length != 8008) continue;
    SCOPED_TRACE("png of " + file);
    const std::string png = folder / (file + ".png");
    RunToolOk({"png", kSampleShow + "/" + file, "-o", png});
    const std::string base = file.substr(0, file.size() - 4);
    EXPECT_EQ(PixelMismatch(Shot(folder, base == "Banner" ? "banner" : base), Shot(folder, file)), "");
  }
  // The frames differ where they should: the hidden phase is not the visible one.
  EXPECT_NE(PixelMismatch(Shot(folder, "s1-hidden"), PictureOf(expected[2].video, true)), "");

  const std::vector<std::string> states = {
      "state Banner.scp screen", "state s0.scp screen",   "state s1.scp screen",  "state s0.scp screen",
      "state s3.scp screen",     "state s2.scp screen",   "state s3.scp screen",  "state s0.scp screen",
      "state help help",         "state s0.scp screen",   "state s0.scp freeze",  "state s1.scp screen",
      "state s2.scp screen",     "state report end"};
  EXPECT_EQ(lines, states);
  EXPECT_EQ(PixelMismatch(Shot(folder, "key-s3"), PictureOf(expected[4].video, true)), "");
  EXPECT_EQ(PixelMismatch(Shot(folder, "key-help"), PictureOf(keyed[1], true)), "");
  EXPECT_EQ(PixelMismatch(Shot(folder, "key-report"), PictureOf(keyed[3], true)), "");
}

TEST(ToolHtml, LeftAloneItMovesOnAtThePlayersTimes) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "show.html", "--timeout", "2", "--screens", "2"});
  slidekit::ShowSettings settings;
  settings.timeoutSeconds = 2;
  settings.lastScreenNumber = 2;
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, settings);
  const std::vector<std::string> lines =
      Browse(folder, folder / "show.html", {"open", "until:s0.scp", "until:s1.scp", "until:s2.scp", "until:end"});
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> names = {"s0.scp", "s1.scp", "s2.scp", "end"};
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    double seconds = 0;
    char name[32] = {};
    ASSERT_EQ(std::sscanf(lines[k].c_str(), "after %lf %31s", &seconds, name), 2) << lines[k];
    EXPECT_EQ(std::string(name), names[k]);
    // Never before the player's time; a loaded machine may be late.
    const std::size_t update = names[k] == "end" ? timeline.updates.size() - 1
                                                 : *slidekit::FirstUpdateShowing(timeline, names[k]);
    const double due = slidekit::SecondsAt(timeline.updates[update].tick);
    EXPECT_GE(seconds, due - 0.1);
    EXPECT_LE(seconds, due + 5);
  }
}

}  // namespace
}  // namespace slidaroo

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

// A show without its banner, screen 4 and its last screen: the page starts
// with screen 0, passes over 4 whichever way it goes, ends in the failure
// report over screen 8, and shows each frame as the player does.
TEST(ToolHtml, PassesOverMissingScreensAsThePlayerDoes) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder show, folder;
  for (const std::string& name : SampleScreenFiles())
    if (name != "Banner.scp" && name != "s4.scp" && name != "s9.scp")
      std::filesystem::copy_file(kSampleShow + "/" + name, show / name);
  RunToolOk({"html", show.Path(), "-o", folder / "show.html"});
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(show.Path(), {});
  const std::vector<std::string> lines = Browse(
      folder, folder / "show.html",
      {"open:s5", "shot:s5", "open:s4", "state", "open", "state", "key:x", "key:x", "key:x", "key:x", "state",
       "key:PAGE_UP", "state", "key:PAGE_UP", "state", "key:x", "state", "key:x", "key:x", "state", "key:x",
       "state", "shot:end-by-keys", "open:end", "shot:end"});
  const std::vector<std::string> states = {
      "state s0.scp screen",  // #s4 names no screen of this show: it plays from the start
      "state s0.scp screen", "state s5.scp screen",
      "state s5.scp screen",  // PgUp: screen 4 is passed over, and 5 comes again
      "state s5.scp screen", "state s6.scp screen", "state s8.scp screen", "state end end"};
  EXPECT_EQ(lines, states);
  EXPECT_EQ(PixelMismatch(Shot(folder, "s5"), PictureOf(timeline.updates[*slidekit::FirstUpdateShowing(timeline, "s5.scp")].video, true)), "");
  // The failure report over screen 8, reached by keys as left alone.
  const VideoMemory& end = timeline.updates.back().video;
  EXPECT_EQ(static_cast<char>(end.Character(0, 21)), 'u');  // " Tovik Slidaroo 1.00 unable to proceed."
  EXPECT_EQ(PixelMismatch(Shot(folder, "end-by-keys"), PictureOf(end, true)), "");
  EXPECT_EQ(PixelMismatch(Shot(folder, "end"), PictureOf(end, true)), "");
}

// --dots 9: the page draws the VGA's nine-dot cells, pixel for pixel the
// pictures png --dots 9 draws; a page of eight-dot cells says nothing of them.
TEST(ToolHtml, NineDotCellsAreThePicturesOfPngDotsNine) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "nine.html", "--dots", "9"});
  RunToolOk({"html", kSampleShow, "-o", folder / "eight.html"});
  EXPECT_NE(ReadText(folder / "nine.html").find("\"cellWidth\":9,"), std::string::npos);
  EXPECT_EQ(ReadText(folder / "eight.html").find("\"cellWidth\""), std::string::npos);
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  Browse(folder, folder / "nine.html", {"open:banner", "shot:nine-banner", "open:s0", "shot:nine-s0"});
  const auto videoOf = [&](const std::string& name) -> const VideoMemory& {
    return timeline.updates[*slidekit::FirstUpdateShowing(timeline, name)].video;
  };
  EXPECT_EQ(PixelMismatch(Shot(folder, "nine-banner"), PictureOf(videoOf("Banner.scp"), true, false, 9)), "");
  EXPECT_EQ(PixelMismatch(Shot(folder, "nine-s0"), PictureOf(videoOf("s0.scp"), true, false, 9)), "");
  RunToolOk({"png", kSampleShow + "/s0.scp", "-o", folder / "s0.png", "--dots", "9"});
  EXPECT_EQ(PixelMismatch(Shot(folder, "nine-s0"), Shot(folder, "s0")), "");
}

// The script of a page: everything after the show's data.
std::string ScriptOf(const std::string& page) {
  const std::size_t end = page.find("\n};\n");
  return end == std::string::npos ? std::string() : page.substr(end);
}

// The page of a test build whose demo has one rule changed (going back before
// the first screen leads to the last) follows it: the same script, other data.
TEST(ToolHtml, ThePageOfADemoWithARuleChangedFollowsItWithTheSameScript) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  slidekit::ExportRequest request;
  request.folder = kSampleShow;
  const std::string player = slidekit::MakeHtml(request, PictureFont());
  const std::string changed = slidekit::MakeHtml(request, PictureFont(), DemoBackBeforeTheFirstGoesToTheLast);
  ASSERT_FALSE(ScriptOf(player).empty());
  EXPECT_EQ(ScriptOf(changed), ScriptOf(player));
  EXPECT_NE(changed, player);
  WriteText(folder / "changed.html", changed);
  WriteText(folder / "player.html", player);

  const auto keys = [](const std::string& page) {
    return std::vector<std::string>{"open",  "key:x",     "key:x",    "key:HOME", "state", "shot:" + page + "-home",
                                         "key:SHIFT", "state", "key:PAGE_UP", "state", "key:HOME", "state",
                                         "key:PAGE_DOWN", "state", "open",  "key:x",    "key:x",    "key:PAGE_UP",
                                         "state", "key:END", "key:ENTER", "state"};
  };
  std::vector<std::string> steps = keys("changed"), second = keys("player");
  steps.push_back("page:" + folder / "player.html");
  steps.insert(steps.end(), second.begin(), second.end());
  const std::vector<std::string> lines = Browse(folder, folder / "changed.html", steps);
  const std::vector<std::string> states = {
      // The changed rule: Home leads to screen 9 (a Shift alone is no key),
      // PgUp on 9 to 8, Home on 8 to 9, PgDn on 9 to the end; PgUp on
      // screen 1 to 9, and End on 9 to the end.
      "state s9.scp screen", "state s9.scp screen", "state s8.scp screen", "state s9.scp screen", "state end end",
      "state s9.scp screen", "state end end",
      // The player's own rules, with the same script.
      "state s0.scp screen", "state s0.scp screen", "state s0.scp screen", "state s0.scp screen", "state s1.scp screen",
      "state s0.scp screen", "state s2.scp screen"};
  EXPECT_EQ(lines, states);
  // Home showed screen 9 in the one, screen 0 in the other, as the program does.
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  const VideoMemory& s9 = timeline.updates[*slidekit::FirstUpdateShowing(timeline, "s9.scp")].video;
  const VideoMemory& s0 = timeline.updates[*slidekit::FirstUpdateShowing(timeline, "s0.scp")].video;
  EXPECT_EQ(PixelMismatch(Shot(folder, "changed-home"), PictureOf(s9, true)), "");
  EXPECT_EQ(PixelMismatch(Shot(folder, "player-home"), PictureOf(s0, true)), "");
}

// The page is written as the show is explored: its first state reaches the
// writer long before the exploration's last run of the demo, and the page is
// the one made whole.
TEST(ToolHtml, TheStatesAreWrittenAsTheyAreExplored) {
  slidekit::ExportRequest request;
  request.folder = kSampleShow;
  request.settings.lastScreenNumber = 3;
  long runs = 0, runsAtFirstState = -1;
  const slidekit::ShowDemo counting = [&runs](const slidekit::ShowSettings& settings) {
    ++runs;
    slidekit::PlayersDemo(settings);
  };
  std::string page;
  slidekit::WriteHtml(
      request, PictureFont(),
      [&](std::string_view text) {
        page += text;
        if (runsAtFirstState < 0 && page.find("\"states\":[{") != std::string::npos) runsAtFirstState = runs;
      },
      counting);
  EXPECT_GT(runsAtFirstState, 0);
  EXPECT_LT(runsAtFirstState * 10, runs) << runsAtFirstState << " of " << runs << " runs";
  EXPECT_EQ(page, slidekit::MakeHtml(request, PictureFont()));
}

// Screen bytes that look like markup, in a folder whose name does: none of
// it reaches the page as markup or script; the data holds no "<", ">" or "&".
TEST(ToolHtml, ScreenBytesAndNamesNeverReachThePageAsMarkup) {
  TemporaryFolder top, folder;
  const std::string show = top / "show<script>alert(1)<\\script>&amp;";
  std::filesystem::create_directory(show);
  std::string screen;
  while (screen.size() < 4000) screen += "</script><img src=x onerror=alert(1)>&lt;";
  screen.resize(4000);
  WriteText(show + "/Banner.scp", screen);
  WriteText(show + "/s0.scp", screen.substr(7) + screen.substr(0, 7));
  RunToolOk({"html", show, "-o", folder / "show.html", "--screens", "0"});
  const std::string page = ReadText(folder / "show.html");
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
  EXPECT_EQ(scripts, 1u);
  EXPECT_EQ(page.find("</script>"), page.rfind("</script>"));
  EXPECT_EQ(page.find("onerror"), std::string::npos);
  EXPECT_EQ(page.find("alert"), std::string::npos);
  const std::size_t data = page.find("var SHOW = {"), end = page.find("\n};\n");
  ASSERT_NE(data, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(page.substr(data, end - data).find_first_of("<>&"), std::string::npos);
}

}  // namespace
}  // namespace slidaroo

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

// The picture with each pixel drawn as a square of k x k.
slidekit::Picture Scaled(const slidekit::Picture& picture, int k) {
  slidekit::Picture out(picture.width * k, picture.height * k, kPcPalette[0]);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.At(x, y) = picture.At(x / k, y / k);
  return out;
}

// How far two pictures of any sizes are apart, seen as 160 x 100 cells
// of averaged colour: the mean difference of a colour channel (0 to 255).
double AveragedDifference(const slidekit::Picture& a, const slidekit::Picture& b) {
  constexpr int kW = 160, kH = 100;
  const auto averaged = [](const slidekit::Picture& p) {
    std::vector<double> sum(kW * kH * 3), count(kW * kH);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int cell = y * kH / p.height * kW + x * kW / p.width;
        sum[cell * 3] += p.At(x, y).r;
        sum[cell * 3 + 1] += p.At(x, y).g;
        sum[cell * 3 + 2] += p.At(x, y).b;
        ++count[cell];
      }
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] /= std::max(1.0, count[i / 3]);
    return sum;
  };
  const std::vector<double> x = averaged(a), y = averaged(b);
  double total = 0;
  for (std::size_t i = 0; i < x.size(); ++i) total += std::abs(x[i] - y[i]);
  return total / static_cast<double>(x.size());
}

struct Layout {
  double viewportW = 0, viewportH = 0, left = 0, top = 0, width = 0, height = 0;
  std::string scale, rendering;
  double ratio = 1;  // device pixels a CSS pixel
};

Layout ReadLayout(const std::string& line) {
  Layout l;
  char scale[16] = {}, rendering[32] = {};
  EXPECT_EQ(std::sscanf(line.c_str(), "layout %lf %lf %lf %lf %lf %lf %15s %31s %lf", &l.viewportW, &l.viewportH,
                        &l.left, &l.top, &l.width, &l.height, scale, rendering, &l.ratio),
            9)
      << line;
  l.viewportH = std::max(1.0, l.viewportH);  // the room is a pixel at least, under the bar of a tiny window
  l.scale = scale;
  l.rendering = rendering;
  return l;
}

// In every viewport the whole screen shows, as large as fits above the
// control bar's strip: at a whole scale drawn pixel for pixel where that
// fills most of the room, else (on a phone, in a 1024 x 768 window, and
// whenever --fit or #fit asks) fitted exactly and smoothly scaled; turning
// the phone lays it out again.
TEST(ToolHtml, TheWholeScreenShowsInEveryViewportAsLargeAsFits) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "show.html"});
  RunToolOk({"html", kSampleShow, "-o", folder / "fit.html", "--fit"});
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  const auto frame = [&](const char* file) {
    return PictureOf(timeline.updates[*slidekit::FirstUpdateShowing(timeline, file)].video, true);
  };
  struct Case {
    std::string viewport, fragment, page;
    std::string scale;  // "fit", or the whole scale
    bool open = true;   // else the page open before, in a viewport changed (the phone turned)
  };
  const std::vector<Case> cases = {
      {"phone:390x844", "s3", "show", "fit"},     {"phone:844x390", "s3", "show", "fit", false},
      {"size:1300x900", "s3", "show", "2"},       {"size:1920x1080", "s3", "show", "2"},
      {"size:640x440", "s3", "show", "1"},        {"size:1024x768", "s3", "show", "fit"},
      {"size:1300x900", "s3&fit", "show", "fit"}, {"size:1920x1080", "s3", "fit", "fit"},
      {"size:1x1", "s3", "show", "fit"},          {"size:1x1", "", "show", "fit"},
      {"phone:1300x900", "s3", "show", "2"},  // a large tablet, three device pixels a CSS pixel
  };
  std::vector<std::string> steps;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    steps.push_back("page:" + folder / (c.page + ".html"));
    steps.push_back(c.viewport);
    if (c.open) steps.push_back("open:" + c.fragment);
    steps.push_back("layout");
    steps.push_back("shot:view" + std::to_string(i));
  }
  steps.push_back("errors");
  const std::vector<std::string> lines = Browse(folder, folder / "show.html", steps);
  ASSERT_EQ(lines.size(), cases.size() + 1);
  EXPECT_EQ(lines.back(), "errors 0");
  const slidekit::Picture s3 = frame("s3.scp"), s2 = frame("s2.scp");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.viewport + " #" + c.fragment + " " + c.page);
    const Layout l = ReadLayout(lines[i]);
    EXPECT_EQ(l.scale, c.scale);
    // Inside the viewport, centred, in the screen's proportions.
    EXPECT_GE(l.left, 0);
    EXPECT_GE(l.top, 0);
    EXPECT_LE(l.left + l.width, l.viewportW + 0.01);
    EXPECT_LE(l.top + l.height, l.viewportH + 0.01);
    EXPECT_NEAR(l.width / l.height, 1.6, 0.01);
    // (Each side's margin a whole number of device pixels.)
    EXPECT_NEAR(l.left * 2 + l.width, l.viewportW, 2.01);
    EXPECT_NEAR(l.top * 2 + l.height, l.viewportH, 2.01);
    if (c.scale == "fit") {
      // As large as fits: it meets two sides of the viewport.
      EXPECT_NEAR(std::max(l.width / l.viewportW, l.height / l.viewportH), 1.0, 0.002);
      EXPECT_EQ(l.rendering, "auto");
      if (c.viewport == "size:1x1") continue;
      // Smoothly scaled, it is still the screen: nearer its own picture than
      // the next screen's by far.
      const slidekit::Picture shot = Shot(folder, "view" + std::to_string(i));
      const double own = AveragedDifference(shot, s3);
      const double other = AveragedDifference(shot, s2);
      EXPECT_LT(own, 4.0);
      EXPECT_GT(other, own * 3);
    } else {
      const int k = std::stoi(c.scale);  // CSS pixels a pixel of the screen
      EXPECT_EQ(l.width, 640.0 * k);
      EXPECT_EQ(l.rendering, "pixelated");
      // The largest whole scale, and it fills more than half the room the
      // largest size would.
      const double most = std::min(l.viewportW / 640, l.viewportH / 400);
      EXPECT_EQ(k, static_cast<int>(most));
      EXPECT_GE(2.0 * k * k, most * most);
      EXPECT_EQ(PixelMismatch(Shot(folder, "view" + std::to_string(i)), Scaled(s3, k * static_cast<int>(l.ratio))), "");
    }
  }
}

}  // namespace
}  // namespace slidaroo

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

// The control bar, hidden until the mouse moves (or a finger touches), always
// on with #controls, below the picture: each control does what the player's
// key does, the menu goes to a screen as the show left alone shows it and
// plays on from there, Tab goes through every control, each named; a swipe
// to the left is "next", to the right "back one", a tap a key.
TEST(ToolHtml, TheControlsStepFreezeGoToAScreenAndAreReachedByTab) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "show.html"});
  const std::vector<std::string> lines = Browse(
      folder, folder / "show.html",
      {"size:1300x900", "open", "bar", "move", "bar", "layout", "press:next", "state", "press:next", "state",
       "press:back", "state", "press:freeze", "state", "bar", "press:next", "state", "choose:3 / 9", "state", "bar",
       "press:next", "state", "press:help", "state", "key:x", "state", "press:back", "state", "press:loop", "bar",
       "press:full", "bar", "press:full", "bar", "open:s5", "move", "press:next", "state", "open:help", "move",
       "press:next", "state",
       "open:controls", "bar", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "key:x", "state",
       "size:1300x900", "open", "fits", "phone:390x844", "open", "fits", "bar", "swipe:left", "state", "bar", "swipe:left", "state", "swipe:right", "state",
       "swipe:tap", "state", "errors"});
  const std::vector<std::string> expected = {
      "bar hidden 860 Banner false false window", "bar visible 860 Banner false false window",
      "layout 1300 860.000 10.000 30.000 1280.000 800.000 2 pixelated 1",
      "state s0.scp screen", "state s1.scp screen", "state s0.scp screen",  // next, next, back one
      "state s0.scp freeze", "bar visible 860 0/9 true false window",              // paused
      "state s1.scp screen",                                                // on after the pause
      "state s3.scp screen", "bar visible 860 3/9 false false window",             // screen 3 from the menu
      "state s4.scp screen",                                                // and on from there
      "state help help", "state s4.scp screen",                             // the key help, and a key
      "state s3.scp screen", "bar visible 860 3/9 false true window",              // back one; loop on
      "bar visible 860 3/9 false true full", "bar visible 860 3/9 false true window",  // full screen and back
      "state s6.scp screen",  // from the still of screen 5, on to the next
      "state help still",     // the still of the key help is no screen to play on from
      // #controls: on at once; Tab goes through every control, then out and round.
      "bar visible 860 Banner false false window", "focus Back one screen", "focus Pause", "focus Next screen",
      "focus Screen; go to another", "focus Key help", "focus Full screen", "focus Loop", "focus none",
      "focus Back one screen",
      "state s0.scp screen",  // a key with a control focused is the show's
      // Every control whole in a wide window and on a phone.
      "fits 1", "fits 1",
      // A phone: a touch shows the bar; swipes and a tap.
      "bar hidden 804 Banner false false window", "state s0.scp screen", "bar visible 804 0/9 false false window",
      "state s1.scp screen", "state s0.scp screen", "state s1.scp screen", "errors 0"};
  EXPECT_EQ(lines, expected);
}

// --loop, #loop or the loop button: after the report (the show's end, or
// Esc's) the report stays the timeout, then the show starts again from the
// banner; without, it stays.
TEST(ToolHtml, ALoopingPageStartsAgainFromTheBannerAfterTheReport) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "loop.html", "--loop", "--timeout", "2", "--screens", "0"});
  RunToolOk({"html", kSampleShow, "-o", folder / "once.html", "--timeout", "2", "--screens", "0"});
  const std::vector<std::string> lines = Browse(
      folder, folder / "loop.html",
      {"open", "key:ESCAPE", "state", "until:Banner.scp", "until:s0.scp", "page:" + folder / "once.html", "open:loop",
       "key:ESCAPE", "state", "until:Banner.scp", "open", "move", "press:loop", "key:ESCAPE", "until:Banner.scp",
       "open", "key:ESCAPE", "wait:3", "state"});
  ASSERT_EQ(lines.size(), 7u);
  const auto after = [&](std::size_t k, const char* frame) {
    double seconds = 0;
    char name[32] = {};
    EXPECT_EQ(std::sscanf(lines[k].c_str(), "after %lf %31s", &seconds, name), 2) << lines[k];
    EXPECT_EQ(std::string(name), frame) << lines[k];
    return seconds;
  };
  // The report held two seconds (a loaded machine may be late), then the
  // show from its start, at its times.
  EXPECT_EQ(lines[0], "state report end");
  const double again = after(1, "Banner.scp"), next = after(2, "s0.scp");
  EXPECT_GE(again, 1.9);
  EXPECT_LE(again, 6);
  EXPECT_GT(next, again + 0.5);
  EXPECT_EQ(lines[3], "state report end");
  EXPECT_GE(after(4, "Banner.scp"), 1.9);
  EXPECT_GE(after(5, "Banner.scp"), 1.9);
  EXPECT_EQ(lines[6], "state report end");  // not asked to loop
}

// A fragment that names nothing shows the start of the show (or, after a
// frame's name, the frame) and says so in one line of text, whatever it
// holds; the words a fragment takes say nothing.
TEST(ToolHtml, AFragmentThatNamesNothingSaysSoInOneLine) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "show.html"});
  struct Case {
    std::string fragment, state, says;  // says: what the note holds, or empty for no note
  };
  const std::string longWord(3000, 'x');
  const std::vector<Case> cases = {
      {"bogus", "state Banner.scp screen", "#bogus\u201d names nothing in this show: it plays from the start."},
      {"s99", "state Banner.scp screen", "#s99\u201d names nothing"},
      {"s3&bogus", "state s3 still", "#bogus\u201d names nothing in this show and is left out."},
      {"%3Cimg%20src=x%20onerror=alert(1)%3E", "state Banner.scp screen", "#<img src=x onerror=alert(1)>\u201d"},
      {"%E0%A4%A", "state Banner.scp screen", "#%E0%A4%A\u201d"},
      {longWord, "state Banner.scp screen", "#" + longWord.substr(0, 40) + "\u2026\u201d"},
      {"__proto__", "state Banner.scp screen", "#__proto__\u201d names nothing"},
      {"constructor&s3", "state Banner.scp screen", "#constructor\u201d names nothing"},
      {"&&&", "state Banner.scp screen", ""},
      {"s3&fit&controls&loop&blink=off", "state s3 still", ""},
      {"", "state Banner.scp screen", ""},
  };
  std::vector<std::string> steps = {"phone:390x844"};
  for (const Case& c : cases) steps.insert(steps.end(), {"open:" + c.fragment, "state", "note", "elements"});
  steps.push_back("errors");
  const std::vector<std::string> lines = Browse(folder, folder / "show.html", steps);
  ASSERT_EQ(lines.size(), cases.size() * 3 + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.fragment.substr(0, 60));
    EXPECT_EQ(lines[i * 3], c.state);
    if (c.says.empty()) {
      EXPECT_EQ(lines[i * 3 + 1], "note 0");
    } else {
      EXPECT_EQ(lines[i * 3 + 1].rfind("note 1 \u201c#", 0), 0u) << lines[i * 3 + 1];
      EXPECT_NE(lines[i * 3 + 1].find(c.says), std::string::npos) << lines[i * 3 + 1];
    }
    EXPECT_EQ(lines[i * 3 + 2], "elements 1 0");  // the page's one script, no image made of the text
  }
  EXPECT_EQ(lines.back(), "errors 0");
}

// A folder with no screen to play makes no page: one line says so, the
// status is 1 and nothing is written; one screen is enough.
TEST(ToolHtmlInput, AFolderWithNoScreenIsRefusedInOneLine) {
  TemporaryFolder top;
  const std::string empty = top / "empty", others = top / "others", one = top / "one";
  for (const std::string& f : {empty, others, one}) std::filesystem::create_directory(f);
  WriteText(others + "/notes.txt", std::string("not a screen"));
  WriteText(others + "/s1000.scp", std::string(4000, 'x'));  // past the highest number a show plays
  WriteText(one + "/S5.SCP", std::string(4000, 'x'));
  for (const std::string& f : {empty, others}) {
    SCOPED_TRACE(f);
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool({"html", f, "-o", top / "out.html"}, io), 1);
    EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
    EXPECT_EQ(io.err.rfind("slidekit html: ", 0), 0u) << io.err;
    EXPECT_NE(io.err.find("holds no screen"), std::string::npos) << io.err;
    EXPECT_FALSE(std::filesystem::exists(top / "out.html"));
  }
  slidekit::ToolIo io;
  EXPECT_EQ(slidekit::RunTool({"html", one, "-o", top / "out.html", "--screens", "5"}, io), 0) << io.err;
  EXPECT_TRUE(std::filesystem::exists(top / "out.html"));
}

}  // namespace
}  // namespace slidaroo

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

// The characters of what the display shows, as Unicode: the rows as lines.
std::string TextOf(const VideoMemory& video) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    if (row) text += '\n';
    for (int col = 0; col < 80; ++col) AppendUtf8(text, kCodePage437[video.Character(row, col)]);
  }
  return text;
}

std::vector<std::string> TrimmedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Over the picture, the screen's characters as Unicode in a layer of their
// own: the accessibility tree holds them in a polite live region (read again
// when the screen changes), a selection copies them as they stand, the
// browser's find finds a word of them; the picture stays the exact one.
TEST(ToolHtml, TheScreensTextIsReadSelectedAndFoundOverTheExactPicture) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  RunToolOk({"html", kSampleShow, "-o", folder / "show.html"});
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  const auto video = [&](const char* file) {
    return timeline.updates[*slidekit::FirstUpdateShowing(timeline, file)].video;
  };
  const std::string s3 = TextOf(video("s3.scp")), banner = TextOf(video("Banner.scp")), s0 = TextOf(video("s0.scp"));
  ASSERT_NE(s3.find("Orchard"), std::string::npos);
  ASSERT_EQ(banner.find("Orchard"), std::string::npos);
  const std::vector<std::string> lines = Browse(
      folder, folder / "show.html",
      {"size:1300x900", "open:s3", "ax:ax-s3", "copy:copy-s3", "find:Orchard", "find:Qzxj", "shot:s3", "open",
       "ax:ax-banner", "find:Orchard", "key:x", "ax:ax-s0", "phone:390x844", "open:s3", "find:Orchard",
       "copy:copy-phone", "errors"});
  const std::vector<std::string> expected = {"ax polite",
                                             "find Orchard true text",
                                             "find Qzxj false none",
                                             "ax polite",
                                             "find Orchard false none",
                                             "ax polite",
                                             "find Orchard true text",
                                             "errors 0"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(ReadText(folder / "copy-s3.txt"), s3);
  EXPECT_EQ(ReadText(folder / "copy-phone.txt"), s3);
  // The tree reads the screen shown, line for line, and another after a key.
  const auto reads = [&](const std::string& tree, const std::string& screen) {
    const std::string text = ReadText(folder / (tree + ".txt"));
    for (const std::string& line : TrimmedLines(screen))
      if (text.find(line) == std::string::npos) return "no line \"" + line + "\"";
    return std::string();
  };
  EXPECT_EQ(reads("ax-s3", s3), "");
  EXPECT_EQ(reads("ax-banner", banner), "");
  EXPECT_EQ(reads("ax-s0", s0), "");
  EXPECT_NE(reads("ax-banner", s0), "");
  EXPECT_EQ(PixelMismatch(Shot(folder, "s3"), Scaled(PictureOf(video("s3.scp"), true), 2)), "");
}

}  // namespace
}  // namespace slidaroo
