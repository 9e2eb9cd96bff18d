#include "kit/shown_screen.h"

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "console/headless_backend.h"
#include "playback/display.h"
#include "playback/playback_state.h"

namespace slidekit {

Image ShownScreen(const Image& image, const slidaroo::ScreenFormat& format, bool mono) {
  // The console keeps using the back end it was started on, so it lives on
  // until the next screen replaces it.
  static std::unique_ptr<slidaroo::HeadlessBackend> backend;
  slidaroo::HeadlessBackend::Options options;
  options.monochrome = mono;
  backend = std::make_unique<slidaroo::HeadlessBackend>(options);
  slidaroo::StartConsole(*backend);
  slidaroo::DetectDisplay();
  std::copy(image.begin(), image.end(), slidaroo::Playback.ScreenImage.begin());
  slidaroo::Playback.FormatTag = std::string(1, format.tag);
  slidaroo::Playback.ScreenWindow = format.window;
  slidaroo::PresentImage();
  Image shown{};
  const auto& video = slidaroo::ConsoleVideo().bytes;
  std::copy(video.begin(), video.end(), shown.begin());
  slidaroo::Playback = {};
  return shown;
}

}  // namespace slidekit
