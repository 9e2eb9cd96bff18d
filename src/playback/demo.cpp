// Placeholder until the demo sequence lands.
#include "playback/demo.h"

#include "app/error_trap.h"
#include "playback/display.h"
#include "playback/screen_image.h"

namespace slidaroo {

void RunDemo() { throw UnhandledError{"Not built yet", ": the demo"}; }
void ResetPlaybackState() {
  ResetScreenImage();
  ResetDisplayState();
}

}  // namespace slidaroo
