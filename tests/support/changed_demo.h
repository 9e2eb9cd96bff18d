// The player's demo as a test build with one rule changed might have it:
// going back before the first screen (Home, or PgUp on screen 0) leads to the
// last screen in place of the first. Built from the program's own screens, so
// that every other rule is the player's.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "playback/demo.h"
#include "playback/display.h"
#include "playback/finish_run.h"
#include "playback/playback_state.h"
#include "kit/show_timeline.h"

namespace slidaroo::export_testing {

inline void DemoBackBeforeTheFirstGoesToTheLast(const slidekit::ShowSettings& settings) {
  const std::uint8_t attribute = ReadCellAttribute(24, 80);
  Playback.SavedForeground = static_cast<std::int16_t>(attribute & 15);
  Playback.SavedBackground = static_cast<std::int16_t>(attribute / 16);
  DetectDisplay();
  ShowScreen(kBannerName);
  std::int16_t& index = Playback.ScreenIndex;
  index = 0;
  while (index <= settings.lastScreenNumber) {
    ShowScreen(NumberedScreenName(index));
    if (index == -1) index = static_cast<std::int16_t>(settings.lastScreenNumber - 1);  // the changed rule
    index = static_cast<std::int16_t>(index + 1);
  }
  FinishRun();
}

}  // namespace slidaroo::export_testing
