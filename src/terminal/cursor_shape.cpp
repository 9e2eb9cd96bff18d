#include "terminal/cursor_shape.h"

namespace slidaroo {

CursorShapes ChooseCursorShapes(const std::optional<std::string>& term, const std::optional<std::string>& underline,
                                const std::optional<std::string>& reset) {
  CursorShapes shapes;
  if (underline && !underline->empty()) {
    shapes.pcCursor = *underline;
    shapes.userCursor = reset && !reset->empty() ? *reset : kDefaultCursorShape;
    return shapes;
  }
  // An xterm whose entry does not say: every xterm since 2012 takes the
  // sequence. Others (the Linux console among them) would print part of it.
  if (term && term->rfind("xterm", 0) == 0) {
    shapes.pcCursor = kBlinkingUnderline;
    shapes.userCursor = kDefaultCursorShape;
  }
  return shapes;
}

}  // namespace slidaroo
