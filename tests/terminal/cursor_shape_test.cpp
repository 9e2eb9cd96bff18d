/*
 * Runs ChooseCursorShapes over a table of terminals and compares both returned strings byte for
 * byte, with no terminal involved.
 */
#include "terminal/cursor_shape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace slidaroo {
namespace {

TEST(CursorShape, TheUnderlineGoesOnlyToTerminalsThatTakeIt) {
  // An empty optional stands for an absent value, which is distinct from an empty string.
  const std::optional<std::string> none;
  struct Case {
    const char* name;
    std::optional<std::string> term, underline, reset;
    std::string pc, user;
  };
  // Without Ss and Se the name decides, and a shared prefix is not enough: "rxvt-unicode-256color"
  // gets "\x1b[3 q" while "rxvt" gets two empty strings. Ss alone still pairs with "\x1b[0 q".
  const Case cases[] = {
      {"the entry's Ss and Se", "st-256color", "\x1b[3 q", "\x1b[2 q", "\x1b[3 q", "\x1b[2 q"},
      {"Ss without Se", "foot", "\x1b[3 q", none, "\x1b[3 q", "\x1b[0 q"},
      {"an xterm whose entry has none", "xterm", none, none, "\x1b[3 q", "\x1b[0 q"},
      {"rxvt-unicode, whose entry has none", "rxvt-unicode-256color", none, none, "\x1b[3 q", "\x1b[0 q"},
      {"mlterm, whose entry has none", "mlterm", none, none, "\x1b[3 q", "\x1b[0 q"},
      {"the Linux console", "linux", none, none, "", ""},
      {"an older rxvt", "rxvt", none, none, "", ""},
      {"screen", "screen", none, none, "", ""},
      {"no TERM", none, none, none, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CursorShapes shapes = ChooseCursorShapes(k.term, k.underline, k.reset);
    EXPECT_EQ(shapes.pcCursor, k.pc);
    EXPECT_EQ(shapes.userCursor, k.user);
  }
}

}  // namespace
}  // namespace slidaroo
