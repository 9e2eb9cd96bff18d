// record's mirror of the program's screen on the user's terminal: what it
// sends when nothing changed, and how often it draws a flood.
#include "capture/record_mirror.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "capture/vterm_screen.h"

namespace slidaroo {
namespace {

using namespace std::chrono_literals;

slidekit::RecordMirror Mirror() { return slidekit::RecordMirror(ColourDepth::Palette256, RendererFeatures{}, 26, 80); }

// A draw with nothing new (no cell, cursor, mode or status changed) sends
// nothing; a change of the cursor alone, or of the status line, is drawn.
TEST(ToolRecordMirror, SendsNothingWhenNothingChanged) {
  slidekit::VtermScreen screen(25, 80);
  slidekit::RecordMirror mirror = Mirror();
  screen.Feed("\x1b[44mhello\x1b[2;1Hworld");
  ASSERT_NE(mirror.Draw(screen, "status"), "");
  EXPECT_EQ(mirror.Draw(screen, "status"), "");
  screen.Feed("\x1b[31m");  // a rendition alone changes nothing on the screen
  EXPECT_EQ(mirror.Draw(screen, "status"), "");
  screen.Feed("\x1b[5;5H");
  EXPECT_NE(mirror.Draw(screen, "status"), "");
  EXPECT_NE(mirror.Draw(screen, "another status"), "");
  screen.Feed("\x1b[?25l");
  EXPECT_NE(mirror.Draw(screen, "another status"), "");
  EXPECT_EQ(mirror.Draw(screen, "another status"), "");
}

// Output that brings in most rows anew at each draw is faster than anyone
// reads: the next draw waits 1/15 s, also when the output has paused. A draw
// of a few new rows leaves the next one due at once when the output pauses.
TEST(ToolRecordMirror, DrawsAFloodFifteenTimesASecond) {
  slidekit::VtermScreen screen(25, 80);
  slidekit::RecordMirror mirror = Mirror();
  std::string page;
  for (int line = 0; line < 25; ++line) page += "\r\nfirst page, line " + std::to_string(line);
  screen.Feed(page);
  mirror.Draw(screen, "status");
  EXPECT_TRUE(mirror.FrameDue(slidekit::RecordMirror::Clock::now(), false));  // the first draw is no flood

  page.clear();
  for (int line = 0; line < 25; ++line) page += "\r\nsecond page, line " + std::to_string(line);
  screen.Feed(page);
  const auto before = slidekit::RecordMirror::Clock::now();
  mirror.Draw(screen, "status");
  const auto next = mirror.NextFrameAt();
  EXPECT_GE(next - before, 66ms);
  EXPECT_FALSE(mirror.FrameDue(next - 1ms, false));
  EXPECT_TRUE(mirror.FrameDue(next, true));

  screen.Feed("\r\none more line\r\nand another");
  mirror.Draw(screen, "status");
  EXPECT_TRUE(mirror.FrameDue(slidekit::RecordMirror::Clock::now(), false));
  EXPECT_FALSE(mirror.FrameDue(slidekit::RecordMirror::Clock::now(), true));
}

}  // namespace
}  // namespace slidaroo
