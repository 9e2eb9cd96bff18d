/*
 * Fits the 400-line picture into an area by one shared rule; a new window's scale is also capped
 * at 2, a placed picture's is not.
 */
#include "window/window_layout.h"

#include <algorithm>

#include "console/screen_pixels.h"

namespace slidaroo {

namespace {

constexpr int kPreferredScale = 2;

int LargestScale(PixelSize area, int pictureWidth) {
  return std::max(1, std::min(area.width / pictureWidth, area.height / kScreenPixelHeight));
}

}  // namespace

int WindowScale(PixelSize usableArea, int pictureWidth) {
  return std::min(kPreferredScale, LargestScale(usableArea, pictureWidth));
}

ImagePlacement PlaceImage(PixelSize output, int pictureWidth) {
  ImagePlacement p;
  p.scale = LargestScale(output, pictureWidth);
  p.width = pictureWidth * p.scale;
  p.height = kScreenPixelHeight * p.scale;
  // Halves rounded down on both sides, so a spare odd pixel goes right and below.
  p.x = (output.width - p.width) / 2;
  p.y = (output.height - p.height) / 2;
  // Division truncates towards zero, so negative offsets need their own rounding: 639 pixels for a
  // 640 picture give -1, not 0.
  if (output.width < p.width) p.x = -((p.width - output.width + 1) / 2);
  if (output.height < p.height) p.y = -((p.height - output.height + 1) / 2);
  return p;
}

}  // namespace slidaroo
