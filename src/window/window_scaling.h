// The frame's pixels into a window's own pixel memory: each pixel a square of
// scale x scale at the picture's place, in the window's pixel format, clipped
// to the window. This is the whole of drawing where the window's pixels are
// the program's to write (SDL's window surface): no texture, no scaled copy.
#pragma once

#include <cstdint>
#include <functional>

#include "window/window_frame.h"
#include "window/window_layout.h"

namespace slidaroo {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// A window's pixel memory. A pixel is the low `bytesPerPixel` bytes (1 to 4)
// of its value, as a little-endian machine stores them.
struct WindowPixels {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes from one row to the next
  int bytesPerPixel = 4;
  int width = 0;
  int height = 0;
};

// A colour's value in the window's format.
using WindowColourValue = std::function<std::uint32_t(Rgb)>;

// Writes `source` (in pixels of the frame, place.width / place.scale x 400:
// 640 or 720 wide) of `frame` into the window at `place`; the window's rectangle written, empty when none of it is
// in the window. `valueOf` is asked only for a colour that is neither of the
// last two.
PixelRect ScaleIntoWindow(const FramePixels& frame, PixelRect source, const ImagePlacement& place,
                          const WindowPixels& window, const WindowColourValue& valueOf);

}  // namespace slidaroo
