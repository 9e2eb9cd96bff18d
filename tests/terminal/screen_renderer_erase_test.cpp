// The whole-screen erase: where most of the screen turns into blanks of one
// background, the renderer draws the update once when lower bounds of the
// two drawings' lengths tell which is shorter. Whatever the bounds decide,
// the bytes must be those of drawing both and keeping the shorter.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/cell_look.h"
#include "terminal/screen_renderer.h"

namespace slidaroo {
namespace {

// One screen after another, each made from the one before by a kind of
// change that slide shows make: a page of one background with text and
// frames, the same page on another background, stripes, scattered cells, a
// screen of blinking cells, one of many colours.
struct Screens {
  std::mt19937 rng;
  explicit Screens(unsigned seed) : rng(seed) {}
  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::uint8_t Glyph() {
    static const std::uint8_t glyphs[] = {'A', 'b', '#', ' ', 0x00, 0xFF, 0xB0, 0xB1, 0xC4, 0xCD, 0xDB, 0xFE, 0x01, 0xE9};
    return glyphs[Pick(static_cast<int>(sizeof glyphs))];
  }

  void Page(VideoMemory& v, std::uint8_t background) {
    const auto blank = static_cast<std::uint8_t>(background << 4 | Pick(16));
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) v.Put(r, c, Pick(3) ? ' ' : 0x00, blank);
    // A frame, lines of text, and a few cells in a colour of their own.
    const int top = Pick(10), left = Pick(30), bottom = top + 3 + Pick(12), right = left + 10 + Pick(40);
    const auto frame = static_cast<std::uint8_t>(background << 4 | Pick(16));
    for (int c = left; c <= right; ++c) v.Put(top, c, 0xCD, frame), v.Put(bottom, c, 0xCD, frame);
    for (int r = top; r <= bottom; ++r) v.Put(r, left, 0xBA, frame), v.Put(r, right, 0xBA, frame);
    for (int line = 0, n = Pick(6); line < n; ++line) {
      const int row = Pick(kScreenRows), from = Pick(60), length = 1 + Pick(20);
      const auto ink = static_cast<std::uint8_t>(background << 4 | Pick(16));
      for (int c = from; c < from + length; ++c) v.Put(row, c, Pick(5) ? static_cast<std::uint8_t>('a' + Pick(26)) : ' ', ink);
    }
    for (int i = 0, n = Pick(30); i < n; ++i) v.Put(Pick(kScreenRows), Pick(kScreenColumns), Glyph(), static_cast<std::uint8_t>(rng()));
  }

  // Every cell new, in short runs of one look, many of them blanks of one
  // background: drawn cell by cell, where the bounds are closest to the
  // lengths.
  void Confetti(VideoMemory& v) {
    const auto blank = static_cast<std::uint8_t>(Pick(8) << 4 | 7);
    const std::uint8_t looks[] = {blank, static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng() & 0x7F),
                                  static_cast<std::uint8_t>(Pick(8) << 4 | Pick(16))};
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns;) {
        const int kind = Pick(5), length = 1 + Pick(4);
        const std::uint8_t ch = kind == 0 || kind == 4 ? ' ' : Glyph();
        for (int k = 0; k < length && c < kScreenColumns; ++k, ++c) v.Put(r, c, ch, looks[kind % 4]);
      }
  }

  void Next(VideoMemory& v) {
    switch (Pick(8)) {
      case 6:
      case 7:
        Confetti(v);
        break;
      case 0:
      case 1:
        Page(v, static_cast<std::uint8_t>(Pick(8)));
        break;
      case 2: {  // stripes of two backgrounds
        const auto a = static_cast<std::uint8_t>(Pick(8) << 4 | 7), b = static_cast<std::uint8_t>(Pick(8) << 4 | 15);
        const int width = 1 + Pick(12);
        for (int r = 0; r < kScreenRows; ++r)
          for (int c = 0; c < kScreenColumns; ++c) v.Put(r, c, Pick(8) ? ' ' : Glyph(), (c / width + r) % 2 ? a : b);
        break;
      }
      case 3:  // scattered cells on what is there
        for (int i = 0, n = 1 + Pick(600); i < n; ++i)
          v.Put(Pick(kScreenRows), Pick(kScreenColumns), Glyph(), static_cast<std::uint8_t>(Pick(4) ? Pick(8) << 4 | Pick(16) : rng()));
        break;
      case 4: {  // a rectangle of one look
        const int r0 = Pick(kScreenRows), c0 = Pick(kScreenColumns);
        const int h = 1 + Pick(kScreenRows - r0), w = 1 + Pick(kScreenColumns - c0);
        const std::uint8_t ch = Pick(3) ? ' ' : Glyph(), attribute = static_cast<std::uint8_t>(rng());
        for (int r = r0; r < r0 + h; ++r)
          for (int c = c0; c < c0 + w; ++c) v.Put(r, c, ch, attribute);
        break;
      }
      default:  // many colours, few blanks
        for (int r = 0; r < kScreenRows; ++r)
          for (int c = 0; c < kScreenColumns; ++c)
            v.Put(r, c, Pick(2) ? ' ' : Glyph(), static_cast<std::uint8_t>(Pick(3) ? 0x17 : rng()));
    }
  }
};

TEST(ScreenRendererErase, DrawingOnceGivesTheBytesOfDrawingBothAndKeepingTheShorter) {
  const std::pair<int, int> sizes[] = {{25, 80}, {24, 80}, {25, 79}, {30, 100}, {12, 40}};
  const ColourDepth depths[] = {ColourDepth::Palette256, ColourDepth::TrueColour, ColourDepth::Ansi16,
                                ColourDepth::Monochrome};
  const RendererFeatures features[] = {{true, true, false}, {false, true, false}, {false, true, true}};
  unsigned seed = 1;
  std::size_t updates = 0, erases = 0, choices = 0, exact = 0;
  for (const auto& [rows, columns] : sizes)
    for (const ColourDepth depth : depths)
      for (const RendererFeatures& feature : features) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + " depth " +
                     std::to_string(static_cast<int>(depth)) + (feature.repeat ? " with" : " without") + " repeat" +
                     (feature.onlyMovesAndRenditions ? ", moves and renditions only" : ""));
        ScreenRenderer once(depth, rows, columns, feature), both(depth, rows, columns, feature);
        both.DrawBothAlways();
        Screens screens(seed++);
        VideoMemory video;
        for (int step = 0; step < 60; ++step) {
          screens.Next(video);
          const bool visible = screens.Pick(4) != 0;
          VideoMemory copy = video;
          const std::string a = once.Update(video, {1, 1}, visible);
          const std::string b = both.Update(copy, {1, 1}, visible);
          ++updates;
          if (step > 0 && b.find("\x1b[2J") != std::string::npos) ++erases;
          ASSERT_EQ(a, b) << "step " << step;
          // The bound is a lower bound, and on screens drawn cell by cell
          // often the length itself.
          if (const auto& choice = both.LastEraseChoice()) {
            ++choices;
            ASSERT_LE(choice->erasedLeast, choice->erased) << "step " << step;
            exact += choice->erasedLeast == choice->erased;
          }
        }
      }
  // The erase is kept often enough that the choice is really made.
  EXPECT_GT(erases, updates / 10);
  EXPECT_GT(choices, updates / 4);
  EXPECT_GT(exact, choices / 20);
}

}  // namespace
}  // namespace slidaroo
