// Display detection and presentation of the screen image.
#pragma once

#include <cstdint>

namespace slidaroo {

// -1 on a monochrome adapter, 0 on a colour one (0 until DetectDisplay).
extern std::int16_t MonoDisplay;
// 0xB000 monochrome, 0xB800 colour (0 until DetectDisplay).
extern std::uint16_t VideoSegment;

// Probes the display with a character at row 1, column 1.
void DetectDisplay();
// Copies the screen image to the display in wipe order, with the window
// notice for window formats.
void PresentImage();

// Back to the state at start-up: no display probed.
void ResetDisplayState();

}  // namespace slidaroo
