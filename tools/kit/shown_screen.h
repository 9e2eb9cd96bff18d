// A screen as the player shows it: the player's own presentation run on a
// headless console, so that what the tool draws is what the show draws (the
// notice that a window-format file brings on row 23, say).
#pragma once

#include "playback/screen_image.h"
#include "kit/screen_file.h"

namespace slidekit {

// What the display holds once the player has presented `image`, the screen
// image after a file of `format`, on a colour display (or, with `mono`, a
// monochrome one).
Image ShownScreen(const Image& image, const slidaroo::ScreenFormat& format, bool mono);

}  // namespace slidekit
