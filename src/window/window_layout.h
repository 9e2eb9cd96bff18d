// Where the screen's picture goes: the scale of a new window, and the place of
// the picture in a window of any size, at a whole-number scale so that every
// pixel of the font stays a sharp square.
#pragma once

#include "console/screen_pixels.h"

namespace slidaroo {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct ImagePlacement {
  int scale = 1;
  int x = 0;  // the picture's top-left corner in the window (may be negative)
  int y = 0;
  int width = 0;  // the picture's size at that scale
  int height = 0;
  bool operator==(const ImagePlacement&) const = default;
};

// The window's scale: 2 (1280 x 800, or 1440 x 800 for a picture 720 wide)
// unless the display's usable area is smaller, then 1.
int WindowScale(PixelSize usableArea, int pictureWidth = kScreenPixelWidth);

// The picture (`pictureWidth` x 400 at 1x) in a window (or a full screen) of
// this size: the largest whole-number scale at which all of it fits, at least
// 1, centred, the rest black. A window smaller than the picture shows its
// middle.
ImagePlacement PlaceImage(PixelSize output, int pictureWidth = kScreenPixelWidth);

}  // namespace slidaroo
