// The display probe, the two-way wipe and the window notice.
#include <gtest/gtest.h>

#include <set>

#include "playback/display.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

using namespace playback_testing;

// The probe has to settle the display kind with a single read, at segment 0xB000, offset 0, on
// either display. Starting the cursor at row 9, column 30 shows that its final place at row 2,
// column 1 is the probe's doing.
TEST(PlaybackDisplay, ProbeFindsTheDisplayKind) {
  for (bool monochrome : {false, true}) {
    HeadlessBackend backend(HeadlessBackend::Options{.monochrome = monochrome, .startCursor = {9, 30}});
    StartAfresh(backend);
    EXPECT_EQ(Playback.MonoDisplay, 0);
    // MonoDisplay is 0 both before the probe and on a colour display, so only VideoSegment tells a
    // probed colour display from an unprobed one.
    EXPECT_EQ(Playback.VideoSegment, 0);
    DetectDisplay();
    EXPECT_EQ(Playback.MonoDisplay, monochrome ? -1 : 0);
    EXPECT_EQ(Playback.VideoSegment, monochrome ? 0xB000 : 0xB800);
    EXPECT_EQ(ConsoleVideo().Character(0, 0), 0xFA);
    EXPECT_EQ(ConsoleVideo().Attribute(0, 0), 0x0D);
    EXPECT_EQ(ConsoleCursor(), (Cursor{2, 1}));
    EXPECT_EQ(ConsoleAttribute(), 0x0D);
    const auto reads = backend.EventsOf(ConsoleOp::ReadVideoByte);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].a, 0xB000);
    EXPECT_EQ(reads[0].b, 0);
  }
}

class PlaybackPresentTest : public ::testing::Test {
 protected:
  // The probe must run before a test presents an image, because PresentImage stores into the
  // segment that DetectDisplay leaves in VideoSegment.
  void Start(bool monochrome) {
    backend_ = HeadlessBackend(HeadlessBackend::Options{.monochrome = monochrome});
    StartAfresh(backend_);
    DetectDisplay();
  }
  InFreshFolder folder_;
  HeadlessBackend backend_;
};

// Even-numbered stores carry characters down each column from the top left, while odd ones carry
// attributes back from the bottom right. Store 2k goes to row k % 25, column k / 25: store 50 has
// k = 25, hence row 0, column 1, offset 2.
TEST_F(PlaybackPresentTest, WipeStoresEveryByteOnceInItsOrder) {
  for (bool monochrome : {false, true}) {
    Start(monochrome);
    WriteBytes("s0.scp", RawScreen(Marked('w')));
    ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
    // The log already holds the events of the probe and the load; only those from here on belong
    // to the wipe.
    const std::size_t before = backend_.Events().size();
    PresentImage();
    std::vector<ConsoleEvent> stores;
    for (std::size_t i = before; i < backend_.Events().size(); ++i)
      if (backend_.Events()[i].op == ConsoleOp::WriteVideoByte) stores.push_back(backend_.Events()[i]);
    ASSERT_EQ(stores.size(), 4000u);
    const auto expect = [&](std::size_t i, int offset) {
      EXPECT_EQ(stores[i].a, Playback.VideoSegment) << i;
      EXPECT_EQ(stores[i].b, offset) << i;
      EXPECT_EQ(stores[i].c, Playback.ScreenImage[static_cast<std::size_t>(offset)]) << i;
    };
    expect(0, 0);
    expect(1, 3999);
    expect(2, 160);     // the character of cell (1, 0)
    expect(3, 3839);    // the attribute of cell (23, 79)
    expect(50, 2);      // column 1 starts after the 25 rows of column 0
    expect(3998, 3998);
    expect(3999, 1);
    std::set<int> offsets;
    for (const auto& s : stores) offsets.insert(s.b);
    // With exactly 4000 stores, 4000 distinct offsets mean that no byte is written twice, which
    // the sampled positions alone could not show.
    EXPECT_EQ(offsets.size(), 4000u);
    EXPECT_TRUE(std::equal(Playback.ScreenImage.begin(), Playback.ScreenImage.end(), ConsoleVideo().bytes.begin()));
    EXPECT_EQ(ConsoleCursor(), (Cursor{1, 1}));  // no notice for a raw screen
    EXPECT_EQ(backend_.EventsOf(ConsoleOp::WriteText).size(), 2u);  // the probe and the empty line
  }
}

// Every window format, the full-screen one included, gets the notice over
// row 23; the image keeps its own cells there.
TEST_F(PlaybackPresentTest, WindowFormatsGetTheNotice) {
  const std::string notice = " Image file displayed in position used by Tovik Choosely ";
  ASSERT_EQ(notice.size(), 57u);
  for (const ScreenFormat& format : kScreenFormats) {
    if (format.tag == kRawTag) continue;
    SCOPED_TRACE(format.length);
    Start(false);
    // Loading a full raw screen first means the image is already filled when the window file is
    // read.
    WriteBytes("s0.scp", RawScreen(Marked('r')));
    WriteBytes("s1.scp", WindowFile(format, Marked('C'), Marked('M')));
    ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
    ASSERT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
    PresentImage();
    const VideoMemory& v = ConsoleVideo();
    for (int c = 0; c < 80; ++c) {
      // The 57 characters take zero-based columns 12 to 68, so column 68 is checked against
      // notice[56].
      const bool inNotice = c >= 12 && c < 69;
      const std::size_t k = ImageOffset(22, c);
      EXPECT_EQ(v.bytes[k], inNotice ? static_cast<std::uint8_t>(notice[static_cast<std::size_t>(c - 12)]) : Playback.ScreenImage[k]) << c;
      EXPECT_EQ(v.bytes[k + 1], inNotice ? 0x0F : Playback.ScreenImage[k + 1]) << c;
    }
    // The notice begins with a space, so another character here shows it was drawn on the display
    // and not into ScreenImage.
    EXPECT_NE(Playback.ScreenImage[ImageOffset(22, 12)], ' ');
    EXPECT_EQ(ConsoleCursor(), (Cursor{24, 1}));
    EXPECT_EQ(ConsoleAttribute(), 0x0F);
    for (int r = 0; r < 25; ++r) {
      if (r == 22) continue;
      for (int c = 0; c < 80; ++c) ASSERT_EQ(v.Character(r, c), Playback.ScreenImage[ImageOffset(r, c)]);
    }
  }
}

}  // namespace
}  // namespace slidaroo
