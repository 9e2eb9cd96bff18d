// Binary text art (.BIN): character and attribute pairs, as in the PC's text
// video buffer, 160 bytes a row of 80 cells, any number of rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kit/screen_file.h"

namespace slidekit {

struct BinImportResult {
  Image image{};            // rows past the art's end are light grey blanks
  int rows = 0;             // rows the art has
  bool iceColours = false;  // its SAUCE record says blinking means a bright background
  std::string error;        // why the file cannot be a screen
};

// The 25 rows from `firstRow` (0-based) on. A SAUCE record at the end is taken
// off, and its width honoured: a narrower art is padded with blanks, a wider
// one refused unless `crop` keeps its left 80 columns.
BinImportResult ImportBinaryText(std::span<const std::uint8_t> file, int firstRow, bool crop);

}  // namespace slidekit
