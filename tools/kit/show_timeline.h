// A show as the player shows it, left alone: the program's own demo run on the
// headless console with its virtual clock and no keys, and the video memory
// kept at every update of the display. The web page, the terminal recording
// and the animated picture are all made from this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/video_memory.h"
#include "console/tick_clock.h"

namespace slidekit {

// Where a show's settings were read: the Demo.exe in its folder, the
// template a new show copies (for a folder with no Demo.exe), or the records
// the tool itself was built with (when no template is found either: the
// template holds them as built).
enum class SettingsSource { Folder, Template, Built };

// What a show runs with: seconds per screen, the highest screen number, and
// the kind of display.
struct ShowSettings {
  double timeoutSeconds = 30;
  std::int16_t lastScreenNumber = 9;
  bool mono = false;
  SettingsSource source = SettingsSource::Built;
  std::string executable;  // the Demo.exe read, unless the source is Built
};

// The settings stored in the records of this Demo.exe, as the settings
// commands read them. Throws ToolError when it is no regular file, cannot be
// read or holds no record.
ShowSettings ReadExecutableSettings(const std::string& executable);

// The settings of the show in `folder`: those of the Demo.exe there, else
// those of the template (`templatePath`, FindTemplate() in the one-argument
// form), else the records as built. Throws as the one above.
ShowSettings ReadShowSettings(const std::string& folder, const std::optional<std::string>& templatePath);
ShowSettings ReadShowSettings(const std::string& folder);

// One update of the display: what it shows from this moment on.
struct DisplayUpdate {
  std::int64_t tick = 0;        // clock ticks (1/18.2 s) since the run started
  slidaroo::VideoMemory video;  // with the marks of the cells stored since the update before
  slidaroo::Cursor cursor;
  std::string screenFile;       // the screen file opened last ("Banner.scp", "s3.scp"); empty before
};

struct ShowTimeline {
  ShowSettings settings;
  std::vector<DisplayUpdate> updates;  // in order; the last one is the end of the run
  std::int64_t endTick = 0;            // when the run ended
};

// Plays the show in `folder` unattended, from a clock that starts on a whole
// second. Throws ToolError when the folder cannot be entered.
ShowTimeline PlayShow(const std::string& folder, const ShowSettings& settings);

// The same, handing each update to `onUpdate` as the run makes it and keeping
// none: what a long show costs does not grow with it. Returns the tick at
// which the run ended. Whatever `onUpdate` throws ends the run and is thrown
// on.
using UpdateSink = std::function<void(const DisplayUpdate&)>;
std::int64_t PlayShow(const std::string& folder, const ShowSettings& settings, const UpdateSink& onUpdate);

// The player's own key help overlay (drawn over the whole screen, whatever
// was under it), computed on the headless console.
slidaroo::VideoMemory KeyHelpOverlay(bool mono);

// The clock a run starts from: 10:00, a whole second.
inline constexpr double kRunClockStart = 36000.0;
// The clock repeats its place within the second every this many ticks (5 s).
inline constexpr std::int64_t kClockCycleTicks = 91;

// Blinking cells show for kBlinkTicks ticks from the start, then hide as long.
constexpr bool BlinkVisibleAt(std::int64_t tick) { return tick / slidaroo::kBlinkTicks % 2 == 0; }
constexpr double SecondsAt(std::int64_t tick) { return static_cast<double>(tick) / slidaroo::kTicksPerSecond; }

// True when some cell of the video looks different in the two blink phases.
bool ShowsBlinkingCells(const slidaroo::VideoMemory& video, bool mono);

// One moment at which what the display shows changes: an update, or a blink
// edge while cells that blink are shown.
struct ShownFrame {
  std::int64_t tick = 0;
  std::size_t update = 0;  // index into ShowTimeline::updates
  bool blinkVisible = true;
};
std::vector<ShownFrame> ShownFrames(const ShowTimeline& timeline);

// The frames above as the updates come: each update is kept until the next
// one (or the end) says how long it shows, and its frames are handed on,
// with the update they show, as soon as they are known.
class ShownFrameStream {
 public:
  using Sink = std::function<void(const ShownFrame&, const DisplayUpdate&)>;
  ShownFrameStream(bool mono, Sink sink) : mono_(mono), sink_(std::move(sink)) {}
  void Add(const DisplayUpdate& update);
  // The run ended at `endTick`: the last update's blink edges up to it.
  void End(std::int64_t endTick);

 private:
  void EdgesUntil(std::int64_t until);

  bool mono_;
  Sink sink_;
  DisplayUpdate last_;
  bool started_ = false;
  std::size_t index_ = 0;
};

// The first update that shows this screen file (its name in any letter case:
// "banner.scp", "s3.scp"), or nothing when the run never shows it.
std::optional<std::size_t> FirstUpdateShowing(const ShowTimeline& timeline, const std::string& screenFile);

}  // namespace slidekit
