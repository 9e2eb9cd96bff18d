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
  // A terminal whose entry does not say but that takes the sequence, as
  // screenshots of each show: every xterm since 2012, rxvt-unicode and
  // mlterm. Others (the Linux console among them) would print part of it.
  if (term && (term->rfind("xterm", 0) == 0 || term->rfind("rxvt-unicode", 0) == 0 || term->rfind("mlterm", 0) == 0)) {
    shapes.pcCursor = kBlinkingUnderline;
    shapes.userCursor = kDefaultCursorShape;
  }
  return shapes;
}

}  // namespace slidaroo
