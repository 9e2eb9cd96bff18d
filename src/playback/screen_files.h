// Screen files: how one is named, tested, recognised by its length and read
// into the screen image for a colour or a monochrome display, and where a
// window file's cells lie (the layout the companion tool reads and writes
// window files by).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "playback/screen_image.h"

namespace slidaroo {

enum class LoadOutcome {
  Skipped,       // the file does not open: nothing written, nothing changed
  Unrecognised,  // its length is no format's: the message is written
  Loaded,        // the image holds the file's cells
};

// Loads the screen file of this base name (".scp" appended unless the name has
// an extension) into Playback.ScreenImage, from the monochrome half or with
// mapped attributes when Playback.MonoDisplay is -1. Puts the error trap in
// force and clears ErrorFlag first; ErrorFlag is -1 afterwards when the file
// was skipped, was not read in full, or has an unknown length.
LoadOutcome LoadScreenFile(std::string_view baseName);

// The 1-based position of the full stop that starts the name's extension, or
// 0. The full stops of up to five "..\" or ".\" path steps do not count.
std::int16_t FindExtensionDot(std::string_view name);

// The name a load opens for a base name.
std::string ScreenFileName(std::string_view baseName);

// The attribute shown on a monochrome display in place of a colour one.
std::uint8_t MapMonoAttribute(std::uint8_t attribute);
// Every attribute of an image of cells (character, attribute) so mapped.
void MapMonoAttributes(std::span<std::uint8_t> cells);

// A window file is two halves, the colour cells and the monochrome ones. Each
// half starts with two unread bytes, then holds the window's cells row by row,
// two bytes a cell as in the screen image, then two more unread bytes.
// Where the cells of one half of a window file of this length start.
constexpr std::int64_t WindowCellsStart(std::int64_t length, bool monoHalf) { return (monoHalf ? length / 2 : 0) + 2; }
// Calls place(index, offset) for each cell of the window, row by row: the
// cell's index in a half of the file (its bytes at WindowCellsStart + 2 *
// index) and its offset in the screen image.
template <typename Place>
void ForEachWindowCell(const WindowRect& window, Place place) {
  std::size_t index = 0;
  for (int row = window.topRow; row < window.topRow + window.rows; ++row)
    for (int column = window.leftColumn; column < window.leftColumn + window.columns; ++column, ++index)
      place(index, ImageOffset(row, column));
}

}  // namespace slidaroo
