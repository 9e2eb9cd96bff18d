// The sample show made at build time from examples/sample/: its files have the
// formats and the cells their sources give, and it plays through to the
// success report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "playback/screen_image.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

const std::filesystem::path kShow = std::filesystem::path(SLIDAROO_BINARY_DIR) / "sample";

std::vector<std::uint8_t> ReadShowFile(const std::string& name) {
  std::ifstream in(kShow / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The characters of one row of a raw screen (or of a window's colour half,
// given its columns and where its cells start).
std::string RowText(const std::vector<std::uint8_t>& file, int row, int columns = 80, int start = 0) {
  std::string text;
  for (int c = 0; c < columns; ++c) text += static_cast<char>(file[static_cast<std::size_t>(start + (row * columns + c) * 2)]);
  return text;
}

TEST(SampleShow, HoldsTheBannerAndTenNumberedScreensOfTheirFormats) {
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"Banner.scp", 4000}, {"s0.scp", 4000}, {"s1.scp", 4000}, {"s2.scp", 4000},
      {"s3.scp", 2648},     {"s4.scp", 2408}, {"s5.scp", 3528}, {"s6.scp", 6408},
      {"s7.scp", 8008},     {"s8.scp", 4000}, {"s9.scp", 4000}};
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(kShow))
    if (entry.path().extension() == ".scp") present.insert(entry.path().filename().string());
  std::set<std::string> names;
  for (const auto& [name, length] : expected) {
    names.insert(name);
    EXPECT_EQ(std::filesystem::file_size(kShow / name), length) << name;
  }
  EXPECT_EQ(present, names);
}

TEST(SampleShow, ScreensHoldWhatTheirSourcesDraw) {
  const std::vector<std::uint8_t> banner = ReadShowFile("Banner.scp");
  EXPECT_EQ(RowText(banner, 2).substr(30, 19), "Welcome to Slidaroo");
  for (const char* key : {"PgUp", "Home", "Space", "F1", "Esc"}) {
    bool found = false;
    for (int row = 0; row < 25; ++row) found = found || RowText(banner, row).find(key) != std::string::npos;
    EXPECT_TRUE(found) << key;
  }
  EXPECT_EQ(banner[0], 0xC9);  // the double-line corner of the frame

  // Every character, 16 rows of 16 from row 5, column 25, one blank between.
  const std::vector<std::uint8_t> glyphs = ReadShowFile("s0.scp");
  for (int b = 0; b < 256; ++b)
    ASSERT_EQ(glyphs[static_cast<std::size_t>(ImageOffset(5 + b / 16, 25 + b % 16 * 2))], b) << b;

  // Every attribute byte: the 128 pairs, and the same with the blink bit.
  const std::vector<std::uint8_t> colours = ReadShowFile("s1.scp");
  std::set<int> attributes;
  for (std::size_t i = 1; i < colours.size(); i += 2) attributes.insert(colours[i]);
  EXPECT_EQ(attributes.size(), 256u);
}

TEST(SampleShow, WindowFilesHaveSensibleMonochromeHalves) {
  struct Case {
    const char* name;
    int columns;
  };
  for (const Case& c : {Case{"s3.scp", 60}, Case{"s4.scp", 60}, Case{"s5.scp", 80}, Case{"s6.scp", 80},
                        Case{"s7.scp", 80}}) {
    const std::vector<std::uint8_t> file = ReadShowFile(c.name);
    const std::size_t half = file.size() / 2;
    int mapped = 0, chosen = 0;
    for (std::size_t i = 2; i + 2 < half; i += 2) {
      EXPECT_EQ(file[i], file[half + i]) << c.name << ": the halves hold the same characters";
      (file[half + i + 1] == MapMonoAttribute(file[i + 1]) ? mapped : chosen)++;
    }
    EXPECT_GT(mapped, 0) << c.name;
    if (std::string(c.name) == "s4.scp" || std::string(c.name) == "s7.scp") {
      EXPECT_GT(chosen, 0) << c.name;
    }
  }
  // The dialog's input fields are underlined on a monochrome display.
  const std::vector<std::uint8_t> dialog = ReadShowFile("s4.scp");
  const std::string fieldRow = RowText(dialog, 2, 60, 2);
  const std::size_t field = fieldRow.find("Late accounts");
  ASSERT_NE(field, std::string::npos);
  EXPECT_EQ(dialog[2 + (2 * 60 + field) * 2 + 1], 0x30);
  EXPECT_EQ(dialog[dialog.size() / 2 + 2 + (2 * 60 + field) * 2 + 1], 0x01);
}

class SampleShowRun : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(kShow);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }
  std::filesystem::path previous_;
};

// Unattended, as built: the banner and screens 0 to 9, about 29 seconds each,
// the five window files each with the notice, then the report.
TEST_P(SampleShowRun, PlaysThroughToTheSuccessReport) {
  HeadlessBackend::Options options;
  options.monochrome = GetParam();
  HeadlessBackend backend(options);
  const double start = backend.Clock();
  EXPECT_EQ(RunProgram({}, backend, &backend), 0);

  const VideoMemory& video = ConsoleVideo();
  std::string top;
  for (int c = 0; c < 80; ++c) top += static_cast<char>(video.Character(0, c));
  EXPECT_EQ(top.substr(0, 44), " Tovik Slidaroo 1.00 completed successfully.");
  const double seconds = backend.Clock() - start;
  EXPECT_GT(seconds, 11 * 28.0);
  EXPECT_LT(seconds, 11 * 30.0);
  int notices = 0;
  for (const ConsoleEvent& e : backend.EventsOf(ConsoleOp::WriteText))
    notices += e.text.find("Image file displayed in position") != std::string::npos;
  EXPECT_EQ(notices, 5);
  // The last screen, read as the display kind needs, is what the image holds.
  const std::vector<std::uint8_t> last = ReadShowFile("s9.scp");
  for (std::size_t i = 0; i < last.size(); ++i)
    ASSERT_EQ(Playback.ScreenImage[i], i % 2 == 1 && GetParam() ? MapMonoAttribute(last[i]) : last[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(ColourAndMonochrome, SampleShowRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Monochrome" : "Colour"; });

// In a terminal of 80 x 25, as a new user watches it: the banner, the
// character set in its glyphs and colours, a window over the application, and
// Esc to the report.
TEST(SampleShowInATerminal, PlaysFromTheBannerToTheReport) {
  testing::PtyOptions options;
  options.workingDirectory = kShow.string();
  options.extraEnvironment = {"COLORTERM=truecolor"};
  testing::PtySession show({SLIDAROO_DEMO_EXE}, options);
  ASSERT_TRUE(show.WaitForText("Welcome to Slidaroo"));
  show.Send("x");
  ASSERT_TRUE(show.WaitForText("Screen 0: the PC character set"));
  const slidekit::VtermCell smiley = show.Screen().Cell(5, 27);  // byte 0x01 of the table
  EXPECT_EQ(smiley.text, "\u263A");
  EXPECT_EQ(smiley.foreground, (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(smiley.background, (Rgb{0x00, 0x00, 0xAA}));
  show.Send("xxxx");  // on to the dialog over the menu over the application
  ASSERT_TRUE(show.WaitForText("Print report"));
  EXPECT_TRUE(show.Screen().Contains("Balance sheet"));
  EXPECT_TRUE(show.Screen().Contains("Image file displayed in position used by Tovik Choosely"));
  show.Send("\x1b");
  ASSERT_TRUE(show.WaitForText("Tovik Slidaroo 1.00 completed successfully."));
  EXPECT_EQ(show.WaitForExit(), 0);
}

}  // namespace
}  // namespace slidaroo
