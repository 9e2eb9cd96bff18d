// The demo: the banner and the numbered screens, each up for its timeout or
// until the viewer's key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slidaroo {

// The base names of the files the demo shows: the banner, and screen `index`
// ("s" and the number, as the number is written: no leading zeros).
inline constexpr std::string_view kBannerName = "Banner";
std::string NumberedScreenName(int index);

// Plays the banner and screens 0 to lastScreenNumber; returns when the
// sequence has run through (Esc and an unrecognised file end the run inside).
void RunDemo(std::int16_t lastScreenNumber);
// The same with LastScreenNumber of the loaded record, taken once, before the
// banner.
void RunDemo();

// The numbered screens from Playback.ScreenIndex on, as RunDemo plays them
// after the banner.
void RunScreens(std::int16_t lastScreenNumber);
// What RunDemoToReport does from there on: the same, then the report.
[[noreturn]] void RunScreensToReport(std::int16_t lastScreenNumber);

// The demo run as start-up makes it: the user's colours read before anything
// is written, the display probed, the screen count taken once, the demo, and
// the end-of-run report, which ends the program.
[[noreturn]] void RunDemoToReport(std::int16_t lastScreenNumber);

// The keys a screen acts on, as the program reads them, in the order it tests
// them; every other key has no action of its own (it only ends the wait).
std::vector<std::string> ScreenActionKeys();

// Loads one screen file, shows it, waits for the timeout or a key and acts on
// the key. Returns at once for a file that does not open; ends the run for Esc
// and for a file of no known format.
void ShowScreen(std::string_view baseName);

}  // namespace slidaroo
