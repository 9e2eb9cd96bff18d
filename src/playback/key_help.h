// The key help overlay that F1 calls up while a screen waits: a striped
// pattern over the whole screen, a blue box with a drop shadow holding the
// demo's keys, and a wait for one key. It draws over the screen and restores
// nothing; presenting the next screen replaces it.
#pragma once

#include <string_view>

namespace slidaroo {

// Draws the overlay, waits for a key and takes it. Leaves the colours bright
// white on blue and the cursor just after the maker's notice (row 17, column 56).
void ShowKeyHelp();

// Moves the cursor to (row, column), 1-based, and writes the text there
// without a line end.
void PrintAt(int row, int column, std::string_view text);

}  // namespace slidaroo
