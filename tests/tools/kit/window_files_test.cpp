// Window files cut by the tool, read back by the player's own loader, and
// screens laid over one another as the tool pictures them.
#include <gtest/gtest.h>

#include "playback/display.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "support/playback_test_support.h"
#include "kit/screen_file.h"
#include "cli/command_table.h"

namespace slidaroo {
namespace {

using namespace playback_testing;

// Every cell different from its neighbours, characters and attributes alike.
std::pair<std::uint8_t, std::uint8_t> Busy(int r, int c) {
  // Both values wrap at 256. One column to the right adds 1 to the character and 5 to the
  // attribute, one row down adds 80 and 11, so a cut shifted by a cell or a row shows up. Row 11,
  // column 20 gives character 900 - 768 = 132 and attribute 121 + 100 + 3 = 224.
  return {static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r * 11 + c * 5 + 3)};
}

class ToolWindow : public ::testing::TestWithParam<ScreenFormat> {};

TEST_P(ToolWindow, CutThenLoadedByThePlayerGivesBackTheRectangle) {
  const ScreenFormat format = GetParam();
  InFreshFolder folder;
  WriteBytes("whole.scp", RawScreen(Busy));
  WriteBytes("before.scp", RawScreen(Marked('#')));
  slidekit::ToolIo io;
  // The format is chosen by the length of the file to be made. One cut serves both passes of the
  // loop below, so it has to carry the colour and the monochrome cells.
  ASSERT_EQ(slidekit::RunTool({"window", std::to_string(format.length), "whole.scp", "-o", "cut.scp"}, io), 0)
      << io.err;

  for (const bool mono : {false, true}) {
    HeadlessBackend backend(HeadlessBackend::Options{.monochrome = mono});
    StartAfresh(backend);
    // The player's flag holds -1 for true, not 1.
    Playback.MonoDisplay = mono ? -1 : 0;
    ASSERT_EQ(LoadScreenFile("before"), LoadOutcome::Loaded);
    // Taken between the two loads: it holds what lay under the window, already in this pass's
    // display mode, so cells outside the window are compared without mapping them again.
    const auto before = Playback.ScreenImage;
    ASSERT_EQ(LoadScreenFile("cut"), LoadOutcome::Loaded);
    EXPECT_EQ(ErrorFlag, 0);
    EXPECT_EQ(Playback.FormatTag, std::string(1, format.tag));
    const WindowRect& w = format.window;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        // Offset of the cell's character byte; its attribute is the byte after it.
        const auto at = static_cast<std::size_t>(ImageOffset(r, c));
        const bool inside = r >= w.topRow && r < w.topRow + w.rows && c >= w.leftColumn && c < w.leftColumn + w.columns;
        const auto [ch, attr] = Busy(r, c);
        const std::uint8_t expectedChar = inside ? ch : before[at];
        // The cut's monochrome half must equal the colour attributes put through the player's own
        // mapping.
        const std::uint8_t expectedAttr = inside ? (mono ? MapMonoAttribute(attr) : attr) : before[at + 1];
        ASSERT_EQ(Playback.ScreenImage[at], expectedChar) << r << "," << c << (mono ? " mono" : " colour");
        ASSERT_EQ(Playback.ScreenImage[at + 1], expectedAttr) << r << "," << c << (mono ? " mono" : " colour");
      }
  }
}

// Entry 0 is left out. The file length becomes the test name, and gtest needs those names to be
// unique, so two formats of the same length could not both be listed.
INSTANTIATE_TEST_SUITE_P(EveryWindowFormat, ToolWindow,
                         ::testing::Values(kScreenFormats[1], kScreenFormats[2], kScreenFormats[3], kScreenFormats[4],
                                           kScreenFormats[5]),
                         [](const ::testing::TestParamInfo<ScreenFormat>& p) { return std::to_string(p.param.length); });

TEST(ToolWindowCommand, RefusesWhatIsNotAWindowFormatOrARawScreen) {
  InFreshFolder folder;
  WriteBytes("whole.scp", RawScreen(Busy));
  // One byte short of a raw screen.
  WriteBytes("short.scp", Bytes(3999, 0x41));
  const struct {
    std::vector<std::string> args;
    // 2 for a mistake in the command line, 1 for an input file that is missing or of the wrong
    // size.
    int status;
    std::string says;
  } cases[] = {
      {{"window", "4000", "whole.scp", "-o", "x.scp"}, 2, "is not a window format"},
      {{"window", "L", "whole.scp", "-o", "x.scp"}, 2, "is not a window format"},
      {{"window", "2408", "short.scp", "-o", "x.scp"}, 1, "is not a raw screen (4000 bytes): it has 3999"},
      {{"window", "2408", "missing.scp", "-o", "x.scp"}, 1, "cannot open missing.scp"},
      {{"window", "2408", "whole.scp"}, 2, "no output file given"},
  };
  for (const auto& c : cases) {
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool(c.args, io), c.status) << c.args[1] << " " << c.args[2];
    EXPECT_NE(io.err.find(c.says), std::string::npos) << io.err;
    // Exactly one line of error text, whatever the cause.
    EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
  }
  // Checked once after all the cases, as those that name an output all name x.scp: a refused
  // command must leave no file behind.
  EXPECT_FALSE(std::ifstream("x.scp").good());
}

// The tool lays files as the player does: a window over what came before, a
// monochrome half or mapped raw attributes.
TEST(ToolLayScreenFile, LaysWindowsOverEarlierScreens) {
  const ScreenFormat& dialog = kScreenFormats[5];
  const Bytes raw = RawScreen(Marked('a'));
  const Bytes window = WindowFile(dialog, Marked('c'), Marked('m'));
  for (const slidekit::Half half : {slidekit::Half::Colour, slidekit::Half::Mono}) {
    slidekit::Image image{};
    ASSERT_TRUE(slidekit::LayScreenFile(raw, half, image));
    // The raw screen goes first, since it fills the whole image and would wipe out a window laid
    // before it.
    ASSERT_TRUE(slidekit::LayScreenFile(window, half, image));
    const bool mono = half == slidekit::Half::Mono;
    // Two cells of one column on either side of the window's top edge: row 11 is its first row,
    // row 10 still shows the raw screen.
    const auto inside = static_cast<std::size_t>(ImageOffset(11, 20));
    const auto outside = static_cast<std::size_t>(ImageOffset(10, 20));
    EXPECT_EQ(image[inside], mono ? 'm' : 'c');
    EXPECT_EQ(image[inside + 1], Marked(mono ? 'm' : 'c')(11, 20).second);
    EXPECT_EQ(image[outside], 'a');
    const std::uint8_t rawAttribute = Marked('a')(10, 20).second;
    // A raw screen has a single set of attributes, so the monochrome picture maps them. The window
    // brings its own monochrome half, which is taken unmapped.
    EXPECT_EQ(image[outside + 1], mono ? MapMonoAttribute(rawAttribute) : rawAttribute);
  }
  slidekit::Image untouched{};
  // 2647 bytes match no format: the call returns false and must leave the image as it was, here
  // all zero.
  EXPECT_FALSE(slidekit::LayScreenFile(Bytes(2647), slidekit::Half::Colour, untouched));
  EXPECT_EQ(untouched, slidekit::Image{});
}

}  // namespace
}  // namespace slidaroo
