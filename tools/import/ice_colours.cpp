/*
 * Tests bit 7 of the attribute bytes, which sit at odd offsets.
 */
#include "import/ice_colours.h"

namespace slidekit {

bool HasBlinkingCells(const Image& image) {
  for (std::size_t i = 1; i < image.size(); i += 2)
    if ((image[i] & 0x80) != 0) return true;
  return false;
}

}  // namespace slidekit
