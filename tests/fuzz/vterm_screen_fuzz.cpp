// The emulator that record and grab read screens with, on any bytes a program
// may write, fed whole and in pieces cut anywhere: it never crashes or hangs,
// and the screen read back (the cells as the emulator holds them, the PC
// screen, the cursor) and the answers to the program are the same however the
// bytes were cut.
//
// Input: the first byte chooses up to 8 cut points from the next 8 bytes; the
// rest is the program's output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/vterm_screen.h"
#include "fuzz_support.h"

using slidaroo::fuzz::InputReader;

namespace {

struct Read {
  slidekit::Image cells;
  std::vector<std::string> rows;
  int cursorRow, cursorColumn;
  std::string replies;
  bool operator==(const Read&) const = default;
};

Read Feed(const std::vector<std::string_view>& pieces) {
  slidekit::VtermScreen screen(slidaroo::kImageRows, slidaroo::kImageColumns);
  Read read{};
  for (const std::string_view piece : pieces) {
    screen.Feed(piece);
    read.replies += screen.TakeReplies();
  }
  read.cells = screen.Cells();
  for (int row = 0; row < screen.Rows(); ++row) read.rows.push_back(screen.RowText(row));
  read.cursorRow = screen.CursorRow();
  read.cursorColumn = screen.CursorColumn();
  FUZZ_CHECK(read.cursorRow >= 0 && read.cursorRow < screen.Rows(), "the cursor off the screen's rows");
  FUZZ_CHECK(read.cursorColumn >= 0 && read.cursorColumn <= screen.Columns(), "the cursor off the screen's columns");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const slidaroo::fuzz::CutStream stream = slidaroo::fuzz::ReadCutStream(input);
  const Read whole = Feed({stream.whole});
  FUZZ_CHECK(Feed(stream.pieces) == whole, "the screen changed with where the bytes were cut");
  return 0;
}
