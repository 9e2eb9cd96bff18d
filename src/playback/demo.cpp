// Placeholder until the demo lands.
#include "playback/demo.h"

#include "app/error_trap.h"
#include "playback/display.h"

namespace slidaroo {

std::int16_t MonoDisplay = 0;
std::uint16_t VideoSegment = 0;

void DetectDisplay() {}
void PresentImage() {}
void RunDemo() { throw UnhandledError{"Not built yet", ": the demo"}; }
void ResetPlaybackState() {}

}  // namespace slidaroo
