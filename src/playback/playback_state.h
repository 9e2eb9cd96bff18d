// The program-wide values of the show, in one place: what the demo, the screen
// files, the display and the end-of-run report share through a run. There is
// one instance, Playback; `Playback = {}` puts every value back as at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "playback/screen_image.h"
#include "settings/settings_records.h"

namespace slidaroo {

// Where the demo stands within a screen: between screens (loading one, or
// none), waiting for the screen's timeout or a key, acting on the key taken
// (or on none, after the timeout) until the next screen, or frozen by Space.
enum class DemoStage : std::uint8_t { Between, Waiting, Acting, Frozen };

struct PlaybackState {
  // The number of the numbered screen being shown; the keys steer the
  // sequence by changing it. 0 at start.
  std::int16_t ScreenIndex = 0;
  // Where the demo stands: it only sets it; a driver of the demo reads it to
  // tell apart moments that hold the same screen (the tool derives a show's
  // web page this way).
  DemoStage Stage = DemoStage::Between;
  // Where each screen reads its timeout in seconds, afresh for every screen:
  // TimeoutSeconds of the loaded record (a test may point it elsewhere; the
  // reset points it back).
  std::function<double()> ScreenTimeoutSource = TimeoutSeconds;

  // The screen image, 25 rows of 80 cells that the screen files fill and the
  // display is copied from. All zero at start; never cleared afterwards, so a
  // window file is shown over whatever earlier screens left outside its
  // rectangle. No initializer of its own: the one instance is zero as every
  // static object is, `= {}` zeroes it, and an initializer would clear its
  // 4,000 bytes a second time at every start-up.
  std::array<std::uint8_t, kImageBytes> ScreenImage;
  // The format the latest recognised screen file had: "C" for a raw capture,
  // another letter for a window format; empty before the first.
  std::string FormatTag;
  // The rectangle the latest recognised screen file fills.
  WindowRect ScreenWindow;

  // -1 on a monochrome adapter, 0 on a colour one (0 until DetectDisplay).
  std::int16_t MonoDisplay = 0;
  // 0xB000 monochrome, 0xB800 colour (0 until DetectDisplay).
  std::uint16_t VideoSegment = 0;

  // The colours of the user's screen at start (from the cell at row 24,
  // column 80), which the success report puts back.
  std::int16_t SavedForeground = 0;
  std::int16_t SavedBackground = 0;

  // Called before each numbered screen, where the demo stands between two:
  // a driver of the demo may note there where it stands (empty: nothing).
  std::function<void()> BetweenScreens;

  // The viewer ended the show with Esc (at a screen, or at the failure report
  // kept in sight): a show played in a loop ends with it.
  bool LeftWithEsc = false;
};

extern PlaybackState Playback;

}  // namespace slidaroo
