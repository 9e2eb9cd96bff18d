// A show as an animated GIF (through giflib): 640 x 400 pixels at scale 1
// (720 x 400 in nine-dot cells),
// the sixteen PC colours as its palette, one frame for each change of what
// the unattended show shows, each with its delay, every frame after the first
// only the rectangle that changed, looping for ever. A still longer than a
// frame's delay holds (655.35 s) goes on over frames of one unchanged pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "kit/console_font.h"
#include "kit/show_timeline.h"

namespace slidekit {

inline constexpr int kMaxGifScale = 8;

// Pre: 1 <= scale <= kMaxGifScale, speed > 0. The last frame, the report,
// stays for the show's timeout (at least a second) before the picture starts
// again; every time, the timeout's too, is divided by `speed`.
// Throws ToolError when giflib fails.
std::vector<std::uint8_t> MakeGif(const ShowTimeline& timeline, const CodePageFont& font, int scale,
                                  double speed = 1, int cellWidth = kGlyphWidth);

// The same picture made as the show runs: each frame is encoded and handed
// to `write` as soon as the next one gives its delay. Throws ToolError when
// giflib fails, and whatever `write` throws.
class GifStream {
 public:
  using Writer = std::function<void(std::span<const std::uint8_t>)>;
  // Pre: 1 <= scale <= kMaxGifScale, speed > 0, cellWidth 8 or 9 (a
  // picture 640 or 720 pixels wide at scale 1).
  GifStream(const CodePageFont& font, int scale, bool mono, double timeoutSeconds, double speed, int cellWidth,
            Writer write);
  ~GifStream();
  void Add(const DisplayUpdate& update);
  void End(std::int64_t endTick);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The delay in hundredths of a second of a frame from one of these ticks to
// the next, at `speed`, rounded so that the delays add up to the time of the
// last one.
int GifDelay(std::int64_t fromTick, std::int64_t toTick, double speed = 1);

}  // namespace slidekit
