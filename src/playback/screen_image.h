// The screen image's layout, 25 rows of 80 cells (the image itself is
// Playback.ScreenImage, playback/playback_state.h), and the formats a screen
// file may have.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace slidaroo {

inline constexpr int kImageRows = 25;
inline constexpr int kImageColumns = 80;
inline constexpr int kImageBytes = kImageRows * kImageColumns * 2;

// Cell (row, column), both 0-based, starts at row * 160 + column * 2: the
// character byte, then the attribute byte, as in the text video buffer.
constexpr int ImageOffset(int row, int column) { return row * kImageColumns * 2 + column * 2; }

// A rectangle of the screen, rows and columns 0-based.
struct WindowRect {
  std::int16_t topRow = 0;
  std::int16_t rows = 0;
  std::int16_t leftColumn = 0;
  std::int16_t columns = 0;
  bool operator==(const WindowRect&) const = default;
};

// One screen file format: nothing in a file names its format, its length does.
struct ScreenFormat {
  std::int64_t length;
  char tag;
  WindowRect window;
};

inline constexpr char kRawTag = 'C';

// Compared in this order; the first equal length decides. Two lengths share
// "L". A window file is two halves of rows * columns * 2 + 4 bytes each: the
// colour image, then the monochrome one.
inline constexpr std::array<ScreenFormat, 6> kScreenFormats{{
    {4000, 'C', {0, 25, 0, 80}},
    {8008, 'L', {0, 25, 0, 80}},
    {6408, 'E', {0, 20, 0, 80}},
    {3528, 'S', {0, 11, 0, 80}},
    {2648, 'M', {0, 11, 20, 60}},
    {2408, 'L', {11, 10, 20, 60}},
}};

// The format of a file of this length, or nothing when no format has it.
std::optional<ScreenFormat> FindScreenFormat(std::int64_t length);

}  // namespace slidaroo
