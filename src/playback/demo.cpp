#include "playback/demo.h"

#include <array>
#include <string>
#include <string_view>

#include "playback/finish_run.h"
#include "runtime/number_reading.h"
#include "console/console.h"
#include "playback/display.h"
#include "playback/key_help.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "settings/settings_records.h"

namespace slidaroo {

namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kFreezeSeconds = 3600;

// What one screen's wait works with: the key taken and the second it ends in.
struct ScreenWait {
  std::string key;
  std::int32_t deadline = 0;
};

// Seconds as ClockSeconds gives them, compared as real numbers so that
// nothing wraps or loses the fraction past any hour of the day.
bool ClockPassed(std::int32_t deadline) { return static_cast<double>(ClockSeconds()) > deadline; }

std::int32_t PresentSecond() { return RoundToInt32(static_cast<double>(ClockSeconds())); }

void Freeze(ScreenWait& wait) {
  Playback.Stage = DemoStage::Frozen;
  wait.deadline += kFreezeSeconds;
  wait.key.clear();
}
void GoBackOnePage(ScreenWait&) {
  std::int16_t& index = Playback.ScreenIndex;
  index = static_cast<std::int16_t>(index > 0 ? index - 2 : index - 1);
}
void Rewind(ScreenWait&) { Playback.ScreenIndex = -1; }
void Quit(ScreenWait&) { FinishRun(true); }
// The same screen again, loaded and copied anew with a full timeout.
void CallKeyHelp(ScreenWait&) {
  ShowKeyHelp();
  Playback.ScreenIndex = static_cast<std::int16_t>(Playback.ScreenIndex - 1);
}

struct KeyAction {
  std::string_view code;  // compared with the whole key
  void (*act)(ScreenWait&);
};

// Tested in this order, each against the key as the actions before left it.
// Every other key, extended keys included, has no action.
constexpr std::array<KeyAction, 5> kKeyActions{{
    {" "sv, Freeze},
    {"\0I"sv, GoBackOnePage},
    {"\0G"sv, Rewind},
    {"\x1B"sv, Quit},
    {"\0;"sv, CallKeyHelp},
}};

}  // namespace

std::vector<std::string> ScreenActionKeys() {
  std::vector<std::string> keys;
  for (const KeyAction& action : kKeyActions) keys.emplace_back(action.code);
  return keys;
}

void ShowScreen(std::string_view baseName) {
  Playback.Stage = DemoStage::Between;
  switch (LoadScreenFile(baseName)) {
    case LoadOutcome::Skipped:
      return;
    case LoadOutcome::Unrecognised:
      FinishRun();
    case LoadOutcome::Loaded:
      break;
  }
  const std::int32_t shownAt = PresentSecond();
  PresentImage();
  ScreenWait wait;
  wait.deadline = RoundToInt32(shownAt + Playback.ScreenTimeoutSource() - 1);

  // Each pass polls the keyboard before it looks at the clock, so a key that
  // is already waiting is taken even when the deadline has passed.
  Playback.Stage = DemoStage::Waiting;
  for (;;) {
    wait.key = PollKeyUntil(wait.deadline);
    const bool late = ClockPassed(wait.deadline);
    if (late || !wait.key.empty()) break;
  }

  wait.deadline = PresentSecond();
  Playback.Stage = DemoStage::Acting;
  for (const KeyAction& action : kKeyActions)
    if (wait.key == action.code) action.act(wait);

  // After a timeout this ends at once; after Space it is the freeze, which
  // any key ends. A key taken here has no action of its own.
  for (;;) {
    if (wait.key.empty()) wait.key = PollKeyUntil(wait.deadline);
    const bool late = ClockPassed(wait.deadline);
    if (late || !wait.key.empty()) break;
  }
  Playback.Stage = DemoStage::Between;
  MoveCursor(1, 1);
}

std::string NumberedScreenName(int index) { return "s" + std::to_string(index); }

void RunDemo() { RunDemo(LastScreenNumber()); }

void RunDemo(std::int16_t lastScreenNumber) {
  ShowScreen(kBannerName);
  // Whatever a key did to the index during the banner is undone here.
  Playback.ScreenIndex = 0;
  RunScreens(lastScreenNumber);
}

void RunScreens(std::int16_t lastScreenNumber) {
  while (Playback.ScreenIndex <= lastScreenNumber) {
    if (Playback.BetweenScreens) Playback.BetweenScreens();
    // Screens passed over one after another poll no key: a signal that asks
    // for the end is acted on between them.
    EndRunIfAsked();
    ShowScreen(NumberedScreenName(Playback.ScreenIndex));
    Playback.ScreenIndex = static_cast<std::int16_t>(Playback.ScreenIndex + 1);
  }
}

void RunScreensToReport(std::int16_t lastScreenNumber) {
  RunScreens(lastScreenNumber);
  FinishRun();
}

void RunDemoToReport(std::int16_t lastScreenNumber) {
  const std::uint8_t attribute = ReadCellAttribute(24, 80);
  Playback.SavedForeground = static_cast<std::int16_t>(attribute & 15);
  Playback.SavedBackground = static_cast<std::int16_t>(attribute / 16);
  DetectDisplay();
  RunDemo(lastScreenNumber);
  FinishRun();
}

}  // namespace slidaroo
