// Screen changes kept and written again when a show comes round: the bytes,
// and the renderer's state after each update, are exactly those of a
// renderer that draws every update.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/renderer_cases.h"
#include "terminal/screen_renderer.h"
#include "terminal/update_memo.h"

namespace slidaroo {
namespace {

// A screen of text on a few backgrounds, with blinking cells and blank runs,
// different for every seed.
std::vector<std::uint8_t> Screen(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(kVideoBytes);
  const std::uint8_t backgrounds[] = {0x07, 0x1F, 0x4E, 0x70, 0x8F};
  for (int cell = 0; cell < kScreenCells; ++cell) {
    const bool text = random() % 3 == 0;
    bytes[2 * cell] = text ? static_cast<std::uint8_t>('A' + random() % 26) : ' ';
    bytes[2 * cell + 1] = backgrounds[(cell / 160 + seed) % 5];
  }
  return bytes;
}

// The renderer behind the memo, `m`, and one that draws every update, `r`,
// given the same video memory side by side.
struct Pair {
  ScreenRenderer m, r;
  UpdateMemo memo;
  VideoMemory mv, rv;
  Cursor cursor{25, 1};
  bool visible = true;
  explicit Pair(const RendererCase& c)
      : m(c.depth, kScreenRows, kScreenColumns, c.features), r(c.depth, kScreenRows, kScreenColumns, c.features) {}
  // The whole screen replaced, as a raw screen file is shown.
  void Show(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      mv.Store(i, bytes[i]);
      rv.Store(i, bytes[i]);
    }
  }
  void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    mv.Put(row, column, character, attribute);
    rv.Put(row, column, character, attribute);
  }
  void Update() {
    const std::string expected = r.Update(rv, cursor, visible);
    ASSERT_EQ(memo.Update(m, mv, cursor, visible), expected);
    ASSERT_TRUE(m.Holds(r.Saved()));
    ASSERT_TRUE(mv.touched.none());
  }
};

TEST(UpdateMemo, AShowSeenOnceKeepsNothingAndOneComingRoundIsWrittenFromTheKeptBytes) {
  for (const RendererCase& c : kRendererCases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    Pair p(c);
    std::vector<std::vector<std::uint8_t>> screens;
    for (unsigned s = 0; s < 6; ++s) screens.push_back(Screen(s));
    long reusedBefore = 0;
    for (int lap = 0; lap < 4; ++lap) {
      for (const auto& screen : screens) {
        p.Show(screen);
        p.cursor = {25, 80};
        ASSERT_NO_FATAL_FAILURE(p.Update());
      }
      // Nothing is kept until a change is met a second time (the show has
      // come round), and from then on every change is: the first lap keeps
      // nothing, and by the last every change comes from the kept bytes.
      if (lap == 0) {
        EXPECT_EQ(p.memo.Kept(), 0u);
      }
      if (lap == 3) {
        EXPECT_EQ(p.memo.Reused() - reusedBefore, 6);
      }
      reusedBefore = p.memo.Reused();
    }
    EXPECT_LE(p.memo.Kept(), 7u) << "a change kept once";
  }
}

TEST(UpdateMemo, AScreenWithBlinkingCellsIsKeptForEachPhaseAndOneWithoutForBoth) {
  for (const RendererCase& c : kRendererCases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    Pair p(c);
    auto blinking = Screen(1);
    for (int cell = 0; cell < kScreenCells; cell += 7) blinking[2 * cell + 1] |= 0x80;
    const std::vector<std::vector<std::uint8_t>> screens{Screen(0), blinking, Screen(2)};
    // The phase at each update goes round with a period of its own, so that
    // every screen comes in both phases after both phases of the one before.
    for (int step = 0; step < 3 * 4 * 8; ++step) {
      SCOPED_TRACE(step);
      p.visible = step / 3 % 4 < 2;
      p.Show(screens[static_cast<std::size_t>(step % 3)]);
      ASSERT_NO_FATAL_FAILURE(p.Update());
    }
    EXPECT_GT(p.memo.Reused(), 3 * 4 * 4);
  }
}

TEST(UpdateMemo, EveryUpdateIsTheDrawnOneWhateverChangesBetweenTheLaps) {
  for (const RendererCase& c : kRendererCases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    Pair p(c);
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> screens{Screen(1), Screen(2), Screen(3)};
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(step);
      p.Show(screens[static_cast<std::size_t>(step % 3)]);
      switch (random() % 24) {
        case 0:  // one cell of the file changed since it was last shown
          screens[random() % 3][2 * (random() % kScreenCells)] ^= 0x01;
          break;
        case 1:
          p.cursor = {static_cast<int>(1 + random() % 25), static_cast<int>(1 + random() % 81)};
          break;
        case 2:
          p.visible = !p.visible;
          break;
        case 3:
          p.Put(static_cast<int>(random() % 25), static_cast<int>(random() % 80), 'x', 0x8C);  // a blinking cell
          break;
        case 4:  // another program drew on the terminal
          p.m.Invalidate();
          p.r.Invalidate();
          break;
        case 6:  // the terminal was resized to the same size
          p.m.Resize(kScreenRows, kScreenColumns);
          p.r.Resize(kScreenRows, kScreenColumns);
          break;
        case 5:
          p.m.ForgetPenAndCursor();
          p.r.ForgetPenAndCursor();
          break;
        default:
          break;  // the show as it was
      }
      ASSERT_NO_FATAL_FAILURE(p.Update());
    }
    EXPECT_GT(p.memo.Reused(), 20) << "the test went through kept changes";
  }
}

TEST(UpdateMemo, ALoopLongerThanTheRoomKeepsItsFirstChangesAndStaysWithinTheRoom) {
  Pair p(kRendererCases[2]);
  const int screens = 120;
  for (int lap = 0; lap < 3; ++lap)
    for (int s = 0; s < screens; ++s) {
      p.Show(Screen(static_cast<unsigned>(s)));
      ASSERT_NO_FATAL_FAILURE(p.Update());
    }
  EXPECT_LT(p.memo.Kept(), static_cast<std::size_t>(screens));
  EXPECT_GT(p.memo.Kept(), 0u);
  EXPECT_LE(p.memo.Kept() * (sizeof(VideoMemory) + 2 * sizeof(ScreenRenderer::State)), UpdateMemo::kRoomBytes);
  const long before = p.memo.Reused();
  for (int s = 0; s < screens; ++s) {
    p.Show(Screen(static_cast<unsigned>(s)));
    ASSERT_NO_FATAL_FAILURE(p.Update());
  }
  EXPECT_EQ(p.memo.Reused() - before, static_cast<long>(p.memo.Kept()));
}

}  // namespace
}  // namespace slidaroo
