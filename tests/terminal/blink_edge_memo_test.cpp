// Blink edges kept and written again while the screen stands still: the
// bytes, and the renderer's state whenever it is used again, are exactly
// those of the renderer run at every edge.
#include <gtest/gtest.h>

#include <string>

#include "terminal/blink_edge_memo.h"
#include "support/renderer_cases.h"
#include "terminal/screen_renderer.h"

namespace slidaroo {
namespace {

// A banner: steady framed text, a blinking line, a blinking blank and a
// blinking reverse cell.
VideoMemory Banner() {
  VideoMemory video;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, ' ', 0x1F);
  const std::string title = "Slide show", prompt = "Press any key to begin";
  for (std::size_t i = 0; i < title.size(); ++i) video.Put(2, 30 + static_cast<int>(i), static_cast<std::uint8_t>(title[i]), 0x1E);
  for (std::size_t i = 0; i < prompt.size(); ++i)
    video.Put(23, 29 + static_cast<int>(i), static_cast<std::uint8_t>(prompt[i]), 0x8E);
  video.Put(10, 0, ' ', 0x87);
  video.Put(12, 79, 'R', 0xF0);
  video.touched.reset();  // as after the update that drew it
  return video;
}

// The renderer within the memo, `m`, and a renderer run at every edge, `r`,
// side by side.
struct Pair {
  VideoMemory mv = Banner(), rv = Banner();
  ScreenRenderer r;
  BlinkEdgeMemo m;
  Cursor cursor{25, 1};
  bool visible = true;
  explicit Pair(const RendererCase& c) : r(c.depth, kScreenRows, kScreenColumns, c.features), m(r) {
    mv.touched.set();
    rv.touched.set();
    EXPECT_EQ(m.Renderer().Update(mv, cursor, true), r.Update(rv, cursor, true));
  }
  void Edges(int n) {
    for (int i = 0; i < n; ++i) {
      visible = !visible;
      const std::string expected = r.Update(rv, cursor, visible);
      EXPECT_EQ(m.Edge(mv, cursor, visible), expected) << "edge " << i;
    }
  }
  void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    mv.Put(row, column, character, attribute);
    rv.Put(row, column, character, attribute);
  }
};

TEST(BlinkEdgeMemo, EdgesAndTheStateLeftAreThoseOfTheRendererRunAtEveryEdge) {
  for (const RendererCase& c : kRendererCases)
    for (int edges = 0; edges <= 7; ++edges) {
      SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(c.depth) << ", " << edges << " edges");
      Pair p(c);
      p.Edges(edges);
      // The renderer's next use other than an edge: a store and its update.
      EXPECT_TRUE(p.m.Renderer() == p.r);
      EXPECT_EQ(p.m.Renderer().EndBelowDrawing(), p.r.EndBelowDrawing());
      p.Put(23, 29, 'p', 0x8E);
      p.cursor = {5, 7};
      EXPECT_EQ(p.m.Renderer().Update(p.mv, p.cursor, p.visible), p.r.Update(p.rv, p.cursor, p.visible));
      EXPECT_FALSE(p.m.Repeating());
      // The new screen's edges are learnt again.
      p.Edges(6);
      EXPECT_TRUE(p.m.Repeating());
      EXPECT_TRUE(p.m.Renderer() == p.r);
    }
}

TEST(BlinkEdgeMemo, RepeatingEdgesLeaveTheRendererAlone) {
  for (const RendererCase& c : kRendererCases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    Pair p(c);
    p.Edges(4);
    ASSERT_TRUE(p.m.Repeating()) << "a still screen's edges repeat from the second pair on";
    const long made = p.m.EdgesMade();
    p.Edges(5);
    EXPECT_EQ(p.m.EdgesMade(), made) << "the renderer ran at a kept edge";
    EXPECT_FALSE(p.m.Edge(p.mv, p.cursor, !p.visible).empty());
  }
}

TEST(BlinkEdgeMemo, AStoreOrACursorMoveAtAnEdgeIsDrawnAsTheRendererWould) {
  for (const RendererCase& c : kRendererCases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    Pair p(c);
    p.Edges(5);
    ASSERT_TRUE(p.m.Repeating());
    // Stored into without an update between: the next edge draws it.
    p.Put(23, 30, 'X', 0x8E);
    p.Put(0, 0, 'Y', 0x1E);
    p.Edges(1);
    EXPECT_FALSE(p.m.Repeating());
    p.Edges(5);
    ASSERT_TRUE(p.m.Repeating());
    p.cursor = {1, 81};
    p.Edges(1);
    EXPECT_FALSE(p.m.Repeating());
    p.Edges(5);
    EXPECT_TRUE(p.m.Renderer() == p.r);
  }
}

// The same phase twice is no edge of the pair: the renderer decides.
TEST(BlinkEdgeMemo, ThePhaseAlreadyShownIsLeftToTheRenderer) {
  Pair p(kRendererCases[1]);
  p.Edges(5);
  ASSERT_TRUE(p.m.Repeating());
  EXPECT_EQ(p.m.Edge(p.mv, p.cursor, p.visible), p.r.Update(p.rv, p.cursor, p.visible));
  p.Edges(3);
  EXPECT_TRUE(p.m.Renderer() == p.r);
}

}  // namespace
}  // namespace slidaroo
