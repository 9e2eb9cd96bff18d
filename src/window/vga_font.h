// The VGA 8 x 16 font, built into the program: the build makes its table from
// the console font of the build machine (Debian's console-data default font),
// so that a show needs no font file when it runs.
#pragma once

#include "console/screen_pixels.h"

namespace slidaroo {

extern const FontGlyphs kVgaFont;

}  // namespace slidaroo
