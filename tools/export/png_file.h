// A picture as the bytes of a PNG file (8-bit RGB), written with libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "console/pc_palette.h"

namespace slidekit {

struct Picture {
  int width = 0, height = 0;
  std::vector<slidaroo::Rgb> pixels;  // row by row, top first

  Picture() = default;
  Picture(int w, int h, slidaroo::Rgb fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  slidaroo::Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  const slidaroo::Rgb& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Throws ToolError when libpng fails.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

// Pre: the bytes of an 8-bit RGB PNG file. Throws ToolError otherwise.
Picture DecodePng(const std::vector<std::uint8_t>& file);

}  // namespace slidekit
