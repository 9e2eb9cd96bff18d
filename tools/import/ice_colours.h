// Art in iCE colours, where the blink bit stands for a bright background: the
// importers keep the bit, so the player blinks those cells, and the commands
// warn of it when the screen has any.
#pragma once

#include <string_view>

#include "kit/screen_file.h"

namespace slidekit {

inline constexpr std::string_view kIceColoursWarning =
    "the art uses iCE colours (blinking stands for a bright background); those cells keep the blink bit, "
    "so the player blinks them";

// Whether any cell of the screen has the blink bit set.
bool HasBlinkingCells(const Image& image);

}  // namespace slidekit
