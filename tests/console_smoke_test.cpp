/*
 * Writes one glyph through a headless console and checks its cell, counted from 0, and the cursor,
 * from 1.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless_backend.h"

namespace slidaroo {
namespace {

TEST(ConsoleSmoke, WritesAGlyphIntoVideoMemory) {
  HeadlessBackend backend;
  StartConsole(backend);
  WriteText("A", false);
  EXPECT_EQ(ConsoleVideo().Character(0, 0), 'A');
  EXPECT_EQ(ConsoleCursor(), (Cursor{1, 2}));
}

}  // namespace
}  // namespace slidaroo
