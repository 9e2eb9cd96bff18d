// The key help overlay, cell by cell, and the key that closes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "playback/key_help.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

using namespace playback_testing;

struct Cell {
  std::uint8_t character;
  std::uint8_t attribute;
};

// The finished overlay as the viewer sees it, from its description alone.
std::vector<std::vector<Cell>> ExpectedOverlay() {
  const std::string group = " \x04> ";
  std::vector<std::vector<Cell>> cells(26, std::vector<Cell>(81));
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      cells[r][c] = {static_cast<std::uint8_t>(group[static_cast<std::size_t>(((c - 1) + 2 * (r - 1)) % 4)]), 0x70};
  for (int r = 7; r <= 18; ++r)
    for (int c = 22; c <= 58; ++c) cells[r][c] = {' ', 0x1F};
  for (int c = 23; c <= 59; ++c) cells[19][c] = {' ', 0x0F};
  for (int r = 8; r <= 19; ++r) cells[r][59] = {' ', 0x0F};
  const auto text = [&](int r, int c, const std::string& s, std::uint8_t attribute) {
    for (std::size_t i = 0; i < s.size(); ++i)
      cells[r][c + static_cast<int>(i)] = {static_cast<std::uint8_t>(s[i]), attribute};
  };
  text(8, 31, "Tovik Slidaroo\xF8 Help", 0x1F);
  const char* keys[] = {"       F1", "      Esc", "     Home", "     PgUp", "    Space", "any other"};
  const char* meanings[] = {"Call this help page", "Exit Slidaroo", "Rewind the demo", "Go back one page",
                            "Freeze the display", "go to the next page"};
  for (int i = 0; i < 6; ++i) {
    text(10 + i, 25, keys[i], 0x1E);
    text(10 + i, 37, meanings[i], 0x1B);
  }
  return cells;
}

TEST(PlaybackKeyHelp, DrawsTheOverlayCellByCell) {
  for (bool monochrome : {false, true}) {
    HeadlessBackend backend(HeadlessBackend::Options{.monochrome = monochrome});
    StartAfresh(backend);
    SetColor(4, 2);
    WriteText(std::string(300, 'q'), false);
    backend.PushKey(std::string("\0;", 2));
    backend.PushKey("x");
    ShowKeyHelp();

    const auto expected = ExpectedOverlay();
    const VideoMemory& v = ConsoleVideo();
    int wrong = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        // The notice is the one text of the box left to us: any 31 characters.
        if (r == 17 && c >= 25 && c <= 55) {
          if (v.Attribute(16, c - 1) != 0x1F || v.Character(16, c - 1) < 0x20) ++wrong;
          continue;
        }
        const Cell& e = expected[r][c];
        if (v.Character(r - 1, c - 1) != e.character || v.Attribute(r - 1, c - 1) != e.attribute) {
          ADD_FAILURE() << "row " << r << " column " << c;
          ++wrong;
        }
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(v.Character(16, 25 - 1), ' ');  // the notice is there
    EXPECT_EQ(ConsoleAttribute(), 0x1F);
    EXPECT_EQ(ConsoleCursor(), (Cursor{17, 56}));
    // F1 again closed it with its two bytes taken at once; the next key waits.
    EXPECT_EQ(backend.Polls(), 1);
    EXPECT_EQ(backend.KeysLeft(), 1u);
  }
}

TEST(PlaybackKeyHelp, WaitsForAKeyWithoutTimeLimit) {
  HeadlessBackend backend;
  StartAfresh(backend);
  backend.PushKey("a", backend.Clock() + 7200);
  ShowKeyHelp();
  EXPECT_GE(backend.Clock(), 36000 + 7200);
  EXPECT_EQ(backend.KeysLeft(), 0u);
  // The overlay is complete before the wait begins: from the first poll on, only polls.
  const auto& events = backend.Events();
  const auto firstPoll = std::find_if(events.begin(), events.end(),
                                      [](const ConsoleEvent& e) { return e.op == ConsoleOp::PollKey; });
  EXPECT_TRUE(std::none_of(firstPoll, events.end(), [](const ConsoleEvent& e) {
    return e.op != ConsoleOp::PollKey;
  }));
}

}  // namespace
}  // namespace slidaroo
