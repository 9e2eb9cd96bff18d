#include "playback/screen_image.h"

namespace slidaroo {

namespace {

// Every window format's halves hold its rectangle exactly, and the raw one
// holds the whole screen.
constexpr bool FormatsAreConsistent() {
  for (const ScreenFormat& f : kScreenFormats) {
    const std::int64_t cells = std::int64_t{f.window.rows} * f.window.columns;
    // With 11 rows of 60 columns there are 660 cells, so each half takes 1320 + 4 bytes and the
    // file 2648.
    const std::int64_t expected = f.tag == kRawTag ? cells * 2 : 2 * (cells * 2 + 4);
    if (f.length != expected) return false;
    if (f.window.topRow + f.window.rows > kImageRows) return false;
    if (f.window.leftColumn + f.window.columns > kImageColumns) return false;
  }
  return true;
}
static_assert(FormatsAreConsistent());

}  // namespace

std::optional<ScreenFormat> FindScreenFormat(std::int64_t length) {
  for (const ScreenFormat& f : kScreenFormats)
    if (f.length == length) return f;
  return std::nullopt;
}

}  // namespace slidaroo
