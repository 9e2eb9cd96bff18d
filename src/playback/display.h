// Display detection and presentation of the screen image.
#pragma once

namespace slidaroo {

// Probes the display with a character at row 1, column 1.
void DetectDisplay();
// Copies the screen image to the display in wipe order, with the window
// notice for window formats.
void PresentImage();

}  // namespace slidaroo
