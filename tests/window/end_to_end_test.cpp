// The window back end end to end: Demo.exe started with no terminal on a
// display server of the test's own, X (Xvfb) and Wayland (weston), its window
// read back pixel for pixel and compared with the companion tool's pictures
// of the same screens, keys typed with xdotool, the window closed, signals
// sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

#include "console/console.h"
#include "console/headless_backend.h"
#include "console/screen_pixels.h"
#include "playback/key_help.h"
#include "support/playback_test_support.h"
#include "export/png_file.h"
#include "kit/screen_file.h"
#include "support/pty_session.h"
#include "support/wayland_display.h"
#include "support/x_display.h"
#include "kit/tool_files.h"
#include "window/vga_font.h"

namespace slidaroo {
namespace {

using testing::DisplayServer;
using testing::Screenshot;
using testing::TemporaryFolder;
using testing::VirtualDisplay;
using testing::WaitUntil;
using testing::WaylandDisplay;
using testing::WindowProgram;

namespace fs = std::filesystem;

const fs::path kShow = fs::path(SLIDAROO_BINARY_DIR) / "sample";
const std::string kSlidekit = std::string(SLIDAROO_BINARY_DIR) + "/slidekit";
const std::string kReport = " Tovik Slidaroo 1.00 completed successfully.\n";

// 640 x 400 pixels (720 x 400 in nine-dot cells), row by row.
using Picture = std::vector<Rgb>;

// The picture `slidekit png` makes of one screen file, in cells `cellWidth` dots wide.
Picture ToolPicture(const fs::path& screen, bool mono, const TemporaryFolder& scratch, int cellWidth = kGlyphWidth) {
  const std::string png = scratch / (screen.filename().string() + (mono ? ".mono.png" : ".png"));
  const std::string command = kSlidekit + " png " + screen.string() + (mono ? " --mono" : "") + " --dots " +
                              std::to_string(cellWidth) + " -o " + png + " --force >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const slidekit::Picture p = slidekit::DecodePng(slidekit::ReadInput(png));
  EXPECT_EQ(p.width, ScreenPixelWidth(cellWidth));
  EXPECT_EQ(p.height, kScreenPixelHeight);
  return p.pixels;
}

// The screenshot of a window at `scale`, brought back to 1x: nothing when some
// block of scale x scale pixels is not of one colour (the scaling is not exact).
std::optional<Picture> DownScale(const Screenshot& shot, int scale, int width = kScreenPixelWidth) {
  if (shot.width != width * scale || shot.height != kScreenPixelHeight * scale) return std::nullopt;
  Picture picture;
  picture.reserve(static_cast<std::size_t>(width) * kScreenPixelHeight);
  for (int y = 0; y < kScreenPixelHeight; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb p = shot.At(x * scale, y * scale);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          if (shot.At(x * scale + dx, y * scale + dy) != p) return std::nullopt;
      picture.push_back(p);
    }
  return picture;
}

// A cell whose pixels differ, and the scan lines that differ in it.
struct CellDifference {
  int row, column;
  std::set<int> lines;
};

std::vector<CellDifference> Differences(const Picture& actual, const Picture& expected, int cellWidth = kGlyphWidth) {
  std::vector<CellDifference> cells;
  if (actual.size() != expected.size()) return {{0, 0, {-1}}};
  const int width = ScreenPixelWidth(cellWidth);
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      CellDifference d{r, c, {}};
      for (int dy = 0; dy < kGlyphHeight; ++dy)
        for (int dx = 0; dx < cellWidth; ++dx) {
          const std::size_t at = static_cast<std::size_t>((r * kGlyphHeight + dy) * width + c * cellWidth + dx);
          if (actual[at] != expected[at]) d.lines.insert(dy);
        }
      if (!d.lines.empty()) cells.push_back(d);
    }
  return cells;
}

// The window shows `expected` in the blink phase that shows blinking cells
// and the cursor: the only difference is the cursor, the two scan lines at the
// foot of its cell.
bool ShowsWithCursor(const Picture& actual, const Picture& expected, int cellWidth = kGlyphWidth) {
  const auto d = Differences(actual, expected, cellWidth);
  return d.size() == 1 && d[0].lines == std::set<int>{14, 15};
}

// ... in the other phase: blinking cells blank, no cursor. Only cells that
// blink on the screen (`blinking`) differ, and at least one does.
bool ShowsBlinkHidden(const Picture& actual, const Picture& expected, const std::set<std::pair<int, int>>& blinking,
                      int cellWidth = kGlyphWidth) {
  const auto d = Differences(actual, expected, cellWidth);
  if (d.empty()) return false;
  for (const auto& cell : d)
    if (!blinking.contains({cell.row, cell.column})) return false;
  return true;
}

std::set<std::pair<int, int>> BlinkingCells(const fs::path& screen) {
  const auto bytes = slidekit::ReadInput(screen.string());
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < kScreenCells; ++i)
    if (bytes[static_cast<std::size_t>(i * 2 + 1)] & 0x80) cells.insert({i / kScreenColumns, i % kScreenColumns});
  return cells;
}

// For the sanitizer builds: leaks of system libraries that SDL uses.
constexpr const char* kLeakSuppressions =
    "LSAN_OPTIONS=print_suppressions=0:suppressions=" SLIDAROO_SOURCE_DIR "/tests/support/lsan_suppressions.txt";

// The environment of a program started from a desktop: a display, no
// terminal.
std::vector<std::string> DesktopEnvironment(const DisplayServer& display, std::vector<std::string> extra = {}) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp", kLeakSuppressions};
  // On Wayland SDL loads libraries of its own (libdecor and its plugin,
  // xkbcommon, Mesa's drivers) and unloads them when it quits: what they
  // keep to the end the leak checker can no longer name, nor be told to
  // leave. The program's own code is the same on both displays, and the X
  // cases check it for leaks.
  if (dynamic_cast<const WaylandDisplay*>(&display) != nullptr) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (std::string& variable : display.Environment()) env.push_back(std::move(variable));
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A copy of the sample show in a folder of its own.
void CopyShow(const TemporaryFolder& folder) {
  for (const auto& entry : fs::directory_iterator(kShow)) fs::copy_file(entry.path(), folder / entry.path().filename().string());
}

// The kind of display server the window is shown on: the program takes X
// where DISPLAY is set, Wayland where only WAYLAND_DISPLAY is.
enum class DisplayKind { kX11, kWayland };

std::string KindName(DisplayKind kind) { return kind == DisplayKind::kX11 ? "X11" : "Wayland"; }
std::string CaseName(const ::testing::TestParamInfo<DisplayKind>& info) { return KindName(info.param); }
void PrintTo(DisplayKind kind, std::ostream* out) { *out << KindName(kind); }

class WindowEndToEnd : public ::testing::TestWithParam<DisplayKind> {
 protected:
  void SetUp() override {
    SLIDAROO_REQUIRE(GetParam() == DisplayKind::kX11 ? VirtualDisplay::kNeeds : WaylandDisplay::kNeeds);
  }

  // A display server of the kind under test, with one screen of this size.
  void StartDisplay(int width, int height) {
    display_.reset();
    if (GetParam() == DisplayKind::kX11)
      display_ = std::make_unique<VirtualDisplay>(width, height);
    else
      display_ = std::make_unique<WaylandDisplay>(width, height);
  }

  // Starts Demo.exe in the show's folder on a display of this size.
  void Start(int width, int height, std::vector<std::string> extraEnvironment = {},
             std::vector<std::string> arguments = {}) {
    StartDisplay(width, height);
    CopyShow(folder_);
    std::vector<std::string> argv = {SLIDAROO_DEMO_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_.emplace(argv, DesktopEnvironment(*display_, std::move(extraEnvironment)), folder_.Path());
    window_ = display_->WaitForWindow("Slidaroo");
    ASSERT_NE(window_, 0UL) << "no window; the program said: " << program_->Errors();
  }

  // The window's picture at 1x, when it is drawn at this scale exactly.
  std::optional<Picture> WindowPicture(int scale, int width = kScreenPixelWidth) {
    const auto geometry = display_->WindowGeometry(window_);
    if (!geometry) return std::nullopt;
    return DownScale(display_->Capture(geometry->x, geometry->y, geometry->width, geometry->height), scale, width);
  }

  // Waits until the window shows `expected` with its cursor, and (when
  // `blinking` is given) also in the hidden blink phase.
  bool WaitForScreen(const Picture& expected, int scale, const std::set<std::pair<int, int>>* blinking = nullptr,
                     double seconds = 20, int cellWidth = kGlyphWidth) {
    bool visible = false, hidden = blinking == nullptr;
    WaitUntil(
        [&] {
          if (const auto picture = WindowPicture(scale, ScreenPixelWidth(cellWidth))) {
            visible = visible || ShowsWithCursor(*picture, expected, cellWidth);
            if (!hidden) hidden = ShowsBlinkHidden(*picture, expected, *blinking, cellWidth);
          }
          return visible && hidden;
        },
        seconds);
    return visible && hidden;
  }

  void ExpectWindowSize(int width, int height) {
    const auto geometry = display_->WindowGeometry(window_);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, width);
    EXPECT_EQ(geometry->height, height);
  }

  TemporaryFolder folder_, scratch_;
  std::unique_ptr<DisplayServer> display_;
  std::optional<WindowProgram> program_;
  unsigned long window_ = 0;
};

TEST_P(WindowEndToEnd, PlaysTheShowAsTheToolsPicturesBlinksStepsOnAndEndsWithTheReport) {
  SLIDAROO_REQUIRE(VirtualDisplay::kTypingNeeds);
  Start(1600, 1000);
  const auto geometry = display_->WindowGeometry(window_);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_EQ(geometry->height, 800);

  // The banner, at 2x, pixel for pixel the tool's picture; its blinking
  // cells seen in both phases.
  const auto blinking = BlinkingCells(kShow / "Banner.scp");
  ASSERT_FALSE(blinking.empty()) << "the sample banner has blinking cells";
  EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", false, scratch_), 2, &blinking));

  // A key steps on to the first numbered screen.
  ASSERT_TRUE(display_->TypeKeys(window_, {"n"}));
  const Picture s0 = ToolPicture(kShow / "s0.scp", false, scratch_);
  EXPECT_TRUE(WaitForScreen(s0, 2));

  // F1 calls up the key help overlay over it, as the program draws it.
  HeadlessBackend reference;
  VideoMemory overlay;
  {
    VideoMemory start;
    const auto bytes = slidekit::ReadInput((kShow / "s0.scp").string());
    std::copy(bytes.begin(), bytes.end(), start.bytes.begin());
    reference.SetInitialVideo(start);
    playback_testing::StartAfresh(reference);
    reference.PushKey("x");
    ShowKeyHelp();
    overlay = ConsoleVideo();
  }
  Picture overlayPicture(static_cast<std::size_t>(kScreenPixelWidth) * kScreenPixelHeight);
  DrawScreenPixels(overlay.bytes, kVgaFont, false, true, overlayPicture.data(), kScreenPixelWidth);
  ASSERT_TRUE(display_->TypeKeys(window_, {"F1"}));
  EXPECT_TRUE(WaitForScreen(overlayPicture, 2));

  // A key closes the overlay; Esc ends the run: status 0, the window gone,
  // the report on standard output.
  ASSERT_TRUE(display_->TypeKeys(window_, {"x", "Escape"}));
  EXPECT_EQ(program_->WaitForExit(), 0) << program_->Errors();
  EXPECT_EQ(program_->Output(), kReport);
  EXPECT_EQ(program_->Errors(), "");
  EXPECT_EQ(display_->WaitForWindow("Slidaroo", 0.5), 0UL) << "the window closes at exit";
}

// SLIDAROO_WINDOW=dots9: the VGA's nine-dot cells, 1440 x 800 at 2x, pixel
// for pixel the picture `png --dots 9` draws.
TEST_P(WindowEndToEnd, NineDotCellsAreThePicturesOfPngDotsNine) {
  Start(1600, 1000, {"SLIDAROO_WINDOW=dots9"});
  ExpectWindowSize(1440, 800);
  const auto blinking = BlinkingCells(kShow / "Banner.scp");
  EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", false, scratch_, 9), 2, &blinking, 20, 9));
}

TEST_P(WindowEndToEnd, AtOneTimesOnASmallDisplayAndInMonochromeWithNoColor) {
  Start(1000, 700, {"NO_COLOR=1"});
  ExpectWindowSize(640, 400);
  // (On a monochrome display the banner's mapped attributes do not blink.)
  EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", true, scratch_), 1));
}

TEST_P(WindowEndToEnd, FullscreenFillsTheDisplayWithThePictureCentredOnBlack) {
  Start(1500, 1000, {"SLIDAROO_WINDOW=fullscreen"});
  const Picture banner = ToolPicture(kShow / "Banner.scp", false, scratch_);
  // Scale 2 is the largest that fits: 1280 x 800 at (110, 100).
  bool shown = WaitUntil(
      [&] {
        const Screenshot screen = display_->CaptureScreen();
        Screenshot middle;
        middle.width = 1280;
        middle.height = 800;
        for (int y = 100; y < 900; ++y)
          for (int x = 110; x < 1390; ++x) middle.pixels.push_back(screen.At(x, y));
        const auto picture = DownScale(middle, 2);
        if (!picture || !ShowsWithCursor(*picture, banner)) return false;
        for (int y = 0; y < 1000; ++y)
          for (int x = 0; x < 1500; ++x)
            if ((x < 110 || x >= 1390 || y < 100 || y >= 900) && screen.At(x, y) != Rgb{0, 0, 0}) return false;
        return true;
      },
      20);
  EXPECT_TRUE(shown);
}

// What only X lets a test do from outside: weston resizes a window only while
// the user drags its border.
using WindowEndToEndOnX = WindowEndToEnd;

TEST_P(WindowEndToEndOnX, AResizedWindowShowsThePictureCentredAtTheLargestScaleThatFits) {
  Start(1600, 1000);
  const Picture banner = ToolPicture(kShow / "Banner.scp", false, scratch_);
  ASSERT_TRUE(WaitForScreen(banner, 2));
  struct Case {
    int width, height, scale, x, y;
  };
  for (const Case c : {Case{1400, 880, 2, 60, 40}, Case{1000, 500, 1, 180, 50}}) {
    static_cast<VirtualDisplay&>(*display_).ResizeWindow(window_, c.width, c.height);
    const bool shown = WaitUntil(
        [&] {
          const auto g = display_->WindowGeometry(window_);
          if (!g || g->width != c.width || g->height != c.height) return false;
          const Screenshot all = display_->Capture(g->x, g->y, g->width, g->height);
          Screenshot middle;
          middle.width = kScreenPixelWidth * c.scale;
          middle.height = kScreenPixelHeight * c.scale;
          for (int y = 0; y < middle.height; ++y)
            for (int x = 0; x < middle.width; ++x) middle.pixels.push_back(all.At(c.x + x, c.y + y));
          const auto picture = DownScale(middle, c.scale);
          if (!picture || !ShowsWithCursor(*picture, banner)) return false;
          // Black around it.
          for (int y = 0; y < all.height; ++y)
            for (int x = 0; x < all.width; ++x)
              if ((x < c.x || x >= c.x + middle.width || y < c.y || y >= c.y + middle.height) &&
                  all.At(x, y) != Rgb{0, 0, 0})
                return false;
          return true;
        },
        20);
    EXPECT_TRUE(shown) << c.width << "x" << c.height;
  }
}

// A show with no screens, as a launcher with no working folder starts it: the
// failure report stays in sight until the viewer acts; the status and the
// report on standard output are as ever.
TEST_P(WindowEndToEnd, TheFailureReportStaysInSightUntilAKeyAClickOrAClose) {
  SLIDAROO_REQUIRE(VirtualDisplay::kTypingNeeds);
  const std::string failure = " Tovik Slidaroo 1.00 unable to proceed.\n";
  for (const std::string end : {"key", "click", "close"}) {
    program_.reset();
    StartDisplay(1600, 1000);
    TemporaryFolder empty;
    program_.emplace(std::vector<std::string>{SLIDAROO_DEMO_EXE}, DesktopEnvironment(*display_), empty.Path());
    window_ = display_->WaitForWindow("Slidaroo");
    ASSERT_NE(window_, 0UL) << "no window, or gone at once; the program said: " << program_->Output();
    EXPECT_EQ(program_->WaitForExit(1), std::nullopt) << "the window closed on its failure report";
    if (end == "key") {
      ASSERT_TRUE(display_->TypeKeys(window_, {"x"}));
    } else if (end == "click") {
      ASSERT_TRUE(display_->Click(window_));
    } else {
      ASSERT_TRUE(display_->CloseWindow(window_));
    }
    EXPECT_EQ(program_->WaitForExit(5), 0) << end << ": " << program_->Errors();
    EXPECT_EQ(program_->Output(), failure);
  }
}

// SLIDAROO_LOOP=1 in a window: the show starts again after each report in the
// same window, never another; Esc ends the loop with that lap's report.
TEST_P(WindowEndToEnd, ALoopPlaysTheShowAgainInTheSameWindowUntilEsc) {
  SLIDAROO_REQUIRE(VirtualDisplay::kTypingNeeds);
  StartDisplay(1600, 1000);
  // A short show: the banner and screen 0, each up for about a second.
  std::ifstream in(SLIDAROO_DEMO_EXE, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [key, digits] : {std::pair{"TIMEOUT", "002"}, {"SCREENS", "000"}}) {
    const std::size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    bytes.replace(at + std::strlen(key), 3, digits);
  }
  const std::string exe = folder_ / "Demo.exe";
  std::ofstream(exe, std::ios::binary) << bytes;
  fs::permissions(exe, fs::perms::owner_all);
  for (const char* name : {"Banner.scp", "s0.scp"}) fs::copy_file(kShow / name, folder_ / name);
  program_.emplace(std::vector<std::string>{exe}, DesktopEnvironment(*display_, {"SLIDAROO_LOOP=1"}), folder_.Path());
  window_ = display_->WaitForWindow("Slidaroo");
  ASSERT_NE(window_, 0UL) << "no window; the program said: " << program_->Errors();
  const Picture banner = ToolPicture(kShow / "Banner.scp", false, scratch_);
  const Picture zero = ToolPicture(kShow / "s0.scp", false, scratch_);
  // Three laps: the banner, screen 0, the banner again, ... in the one window.
  for (int lap = 1; lap <= 3; ++lap) {
    SCOPED_TRACE("lap " + std::to_string(lap));
    ASSERT_TRUE(WaitForScreen(banner, 2, nullptr, 10));
    ASSERT_TRUE(WaitForScreen(zero, 2, nullptr, 10));
    EXPECT_EQ(display_->WaitForWindow("Slidaroo", 1), window_);
  }
  ASSERT_EQ(program_->WaitForExit(0.1), std::nullopt);
  ASSERT_TRUE(display_->TypeKeys(window_, {"Escape"}));
  EXPECT_EQ(program_->WaitForExit(5), 0) << program_->Errors();
  // Each lap's report, the last one's included.
  const std::string output = program_->Output();
  EXPECT_GE(std::count(output.begin(), output.end(), '\n'), 3) << output;
  EXPECT_TRUE(output.ends_with(kReport)) << output;
  EXPECT_EQ(program_->Errors(), "");
}

TEST_P(WindowEndToEnd, ClosingTheWindowEndsTheRunAsAHangUp) {
  Start(1600, 1000);
  ASSERT_TRUE(display_->CloseWindow(window_));
  EXPECT_EQ(program_->WaitForExit(), 129);
  EXPECT_EQ(program_->Output(), "") << "no report: the run did not finish";
}

TEST_P(WindowEndToEnd, ADisplayThatGoesAwayEndsTheRunAsAHangUp) {
  Start(1600, 1000);
  EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", false, scratch_), 2));
  display_->Stop();
  EXPECT_EQ(program_->WaitForExit(), 129);
  EXPECT_EQ(program_->Errors(), "");
}

TEST_P(WindowEndToEnd, ADisplayThatStopsAnsweringEndsTheRunAsAMissingDisplay) {
  Start(1600, 1000);
  EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", false, scratch_), 2));
  // The cursor's next blink is drawn, and its drawing waits for an answer.
  display_->Pause();
  EXPECT_EQ(program_->WaitForExit(15), 255);
  display_->Resume();
  EXPECT_EQ(program_->Output(), "");
  EXPECT_EQ(program_->Errors(), "Slidaroo lost its window: the display does not answer.\n");
}

TEST_P(WindowEndToEnd, SignalsEndTheRunWithTheirOwnStatus) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    display_.reset();
    program_.reset();
    Start(1600, 1000);
    // Let the wait block first: a signal must wake it at once.
    EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", false, scratch_), 2));
    program_->Signal(signal);
    EXPECT_EQ(program_->WaitForExit(5), 128 + signal);
    fs::remove_all(folder_.Path());
    fs::create_directory(folder_.Path());
  }
}

TEST_P(WindowEndToEnd, CtrlCInTheWindowEndsTheRunAsInATerminal) {
  SLIDAROO_REQUIRE(VirtualDisplay::kTypingNeeds);
  Start(1600, 1000);
  EXPECT_TRUE(WaitForScreen(ToolPicture(kShow / "Banner.scp", false, scratch_), 2));
  ASSERT_TRUE(display_->TypeKeys(window_, {"ctrl+c"}));
  EXPECT_EQ(program_->WaitForExit(), 130);
  EXPECT_EQ(program_->Output(), "");
}

TEST_P(WindowEndToEnd, TheInformationPageOpensAWindowAndAnyKeyEndsIt) {
  SLIDAROO_REQUIRE(VirtualDisplay::kTypingNeeds);
  Start(1600, 1000, {}, {"HELP"});
  ASSERT_TRUE(display_->TypeKeys(window_, {"x"}));
  EXPECT_EQ(program_->WaitForExit(), 0) << program_->Errors();
}

TEST_P(WindowEndToEnd, SettingsCommandsNeverOpenAWindow) {
  StartDisplay(800, 600);
  WindowProgram program({SLIDAROO_DEMO_EXE, "TIMEOUT"}, DesktopEnvironment(*display_), folder_.Path());
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(program.Output(), std::string(" Tovik Slidaroo v1.00  working . . . \n") +
                                  "Tovik Slidaroo was not able to locate DEMO.exe.  Please change\n"
                                  "to the correct directory and try your command again.\n");
  EXPECT_EQ(display_->WaitForWindow("Slidaroo", 0.2), 0UL);
}

INSTANTIATE_TEST_SUITE_P(Display, WindowEndToEnd, ::testing::Values(DisplayKind::kX11, DisplayKind::kWayland),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Display, WindowEndToEndOnX, ::testing::Values(DisplayKind::kX11),
                         CaseName);

TEST(WindowChoice, ADisplayThatCannotBeReachedRefusesTheRunInOneLine) {
  TemporaryFolder folder, runtime;
  // A display number that no server of this machine can hold; a compositor
  // socket in an empty folder of the test's own.
  for (const std::vector<std::string>& display :
       {std::vector<std::string>{"DISPLAY=:65000"},
        std::vector<std::string>{"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR=" + runtime.Path()}}) {
    SCOPED_TRACE(display.front());
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", kLeakSuppressions};
    environment.insert(environment.end(), display.begin(), display.end());
    WindowProgram program({SLIDAROO_DEMO_EXE}, environment, folder.Path());
    EXPECT_EQ(program.WaitForExit(), 255);
    EXPECT_EQ(program.Output(), "");
    const std::string errors = program.Errors();
    EXPECT_TRUE(errors.starts_with("Slidaroo could not open a window: ")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// A display server that takes the connection and never answers: a socket
// that listens where display `number` would, or a Wayland compositor in
// `runtime` would, and reads nothing.
class SilentDisplay {
 public:
  SilentDisplay() {
    fs::create_directories(kSocketFolder);
    for (number_ = 4000; number_ < 4100; ++number_) {
      path_ = kSocketFolder + "/X" + std::to_string(number_);
      if (fs::exists(path_) || fs::exists("/tmp/.X" + std::to_string(number_) + "-lock")) continue;
      if (Listen()) break;
    }
    environment_ = {"DISPLAY=" + Name()};
  }
  explicit SilentDisplay(const TemporaryFolder& runtime) : path_(runtime / kCompositor) {
    Listen();
    environment_ = {std::string("WAYLAND_DISPLAY=") + kCompositor, "XDG_RUNTIME_DIR=" + runtime.Path()};
  }
  ~SilentDisplay() {
    if (socket_ < 0) return;
    close(socket_);
    fs::remove(path_);
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  bool Listening() const { return socket_ >= 0; }
  std::string Name() const { return ":" + std::to_string(number_); }
  // What names it to a program.
  const std::vector<std::string>& Environment() const { return environment_; }

 private:
  bool Listen() {
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(socket_, 8) == 0) return true;
    close(socket_);
    socket_ = -1;
    return false;
  }

  static inline const std::string kSocketFolder = "/tmp/.X11-unix";
  static constexpr char kCompositor[] = "wayland-silent";
  int number_ = 0;
  int socket_ = -1;
  std::string path_;
  std::vector<std::string> environment_;
};

TEST(WindowChoice, ADisplayThatNeverAnswersRefusesTheRunInOneLineWithinSeconds) {
  TemporaryFolder runtime;
  SilentDisplay x, wayland(runtime);
  for (const SilentDisplay* display : {&x, &wayland}) {
    SCOPED_TRACE(display->Environment().front());
    ASSERT_TRUE(display->Listening());
    TemporaryFolder folder;
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", kLeakSuppressions};
    environment.insert(environment.end(), display->Environment().begin(), display->Environment().end());
    WindowProgram program({SLIDAROO_DEMO_EXE}, environment, folder.Path());
    const std::optional<int> status = program.WaitForExit(15);
    if (!status) program.Signal(SIGKILL);
    EXPECT_EQ(status, 255) << "the run waits for an answer that never comes";
    EXPECT_EQ(program.Output(), "");
    EXPECT_EQ(program.Errors(), "Slidaroo could not open a window: the display does not answer.\n");
  }
}

// SDL's Wayland driver cannot start on a compositor without a seat (it ends
// with a segmentation fault): weston's headless back end has none.
TEST(WindowChoice, ACompositorWithoutASeatRefusesTheRunInOneLine) {
  SLIDAROO_REQUIRE(WaylandDisplay::kHeadlessNeeds);
  WaylandDisplay compositor(1600, 1000, WaylandDisplay::Backend::kHeadless);
  TemporaryFolder folder;
  CopyShow(folder);
  WindowProgram program({SLIDAROO_DEMO_EXE}, DesktopEnvironment(compositor), folder.Path());
  EXPECT_EQ(program.WaitForExit(), 255);
  EXPECT_EQ(program.Output(), "");
  EXPECT_EQ(program.Errors(), "Slidaroo could not open a window: the Wayland compositor has no seat.\n");
  EXPECT_EQ(compositor.WaitForWindow("Slidaroo", 0.2), 0UL);
}

TEST(WindowChoice, WithoutTerminalAndDisplayTheRunIsRefusedAsBefore) {
  TemporaryFolder folder;
  WindowProgram program({SLIDAROO_DEMO_EXE}, {"PATH=/usr/bin:/bin"}, folder.Path());
  EXPECT_EQ(program.WaitForExit(), 255);
  EXPECT_EQ(program.Output(), "");
  EXPECT_EQ(program.Errors(), "Slidaroo needs a terminal on standard input and output.\n");
}

}  // namespace
}  // namespace slidaroo
