/*
 * Cuts one 25-row screen out of character and attribute pairs. The SAUCE record comes off first,
 * because its width sets the row length on which the row count and the offsets rest. A failed
 * check returns early with `error` set, before the image is filled.
 */
#include "import/bin_import.h"

#include <algorithm>

#include "import/sauce_record.h"

namespace slidekit {

namespace {

using slidaroo::ImageOffset;
using slidaroo::kImageColumns;
using slidaroo::kImageRows;

constexpr std::uint8_t kBlankAttribute = 0x07;

}  // namespace

BinImportResult ImportBinaryText(std::span<const std::uint8_t> file, int firstRow, bool crop) {
  BinImportResult result;
  const SauceSplit split = SplitSauce(file);
  std::span<const std::uint8_t> cells = split.content;
  int width = kImageColumns;
  if (split.record) {
    result.iceColours = split.record->iceColours;
    // A width of 0 in the record keeps the default of 80.
    if (split.record->width > 0) width = split.record->width;
  }
  if (cells.empty()) {
    result.error = "has no cells";
    return result;
  }
  if (cells.size() % 2 != 0) {
    result.error = "has " + std::to_string(cells.size()) + (cells.size() == 1 ? " byte" : " bytes") +
                   ", an odd number: binary text is pairs of a character and an attribute";
    return result;
  }
  if (width > kImageColumns && !crop) {
    result.error = "is " + std::to_string(width) + " columns wide, and a screen has 80 (--crop keeps the left 80)";
    return result;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 2;
  // Rounds up, so a partial last row counts: 330 bytes at 160 a row make 3 rows.
  result.rows = static_cast<int>((cells.size() + rowBytes - 1) / rowBytes);
  if (firstRow < 0 || firstRow >= result.rows) {
    result.error = "has " + std::to_string(result.rows) + (result.rows == 1 ? " row" : " rows") +
                   ", so there is no row " + std::to_string(firstRow);
    return result;
  }
  // Blanks go down first, so narrow art, a short last row and rows past the end need no padding
  // later.
  for (std::size_t i = 0; i < result.image.size(); i += 2) {
    result.image[i] = ' ';
    result.image[i + 1] = kBlankAttribute;
  }
  for (int row = 0; row < kImageRows && firstRow + row < result.rows; ++row)
    for (int column = 0; column < std::min(width, kImageColumns); ++column) {
      // Steps by the art's own row length, not the screen's: at width 100, row 2 starts at byte
      // 400.
      const std::size_t from = static_cast<std::size_t>(firstRow + row) * rowBytes + static_cast<std::size_t>(column) * 2;
      if (from + 1 >= cells.size()) break;  // the last row may end early
      const auto to = static_cast<std::size_t>(ImageOffset(row, column));
      result.image[to] = cells[from];
      result.image[to + 1] = cells[from + 1];
    }
  return result;
}

}  // namespace slidekit
