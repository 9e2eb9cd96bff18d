// What the tests of the exported shows (web page, recording, animated
// picture) share: the sample show, the tool run in the test's process, the
// frames the program shows and their pictures as `png` draws them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/console_font.h"
#include "export/png_file.h"
#include "export/screen_picture.h"
#include "kit/show_timeline.h"
#include "cli/command_table.h"
#include "kit/tool_files.h"
#include "support/outside_programs.h"

namespace slidaroo::export_testing {

inline const std::string kSampleShow = std::string(SLIDAROO_BINARY_DIR) + "/sample";

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Runs the tool; a failure shows what it said.
inline void RunToolOk(const std::vector<std::string>& arguments) {
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool(arguments, io), 0) << io.err;
}

inline const slidekit::CodePageFont& PictureFont() {
  static const slidekit::CodePageFont font =
      slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath()));
  return font;
}

// The picture `png` draws of what the display shows: 640 x 400 (720 x 400
// in cells 9 dots wide).
inline slidekit::Picture PictureOf(const VideoMemory& video, bool blinkVisible, bool mono = false,
                                   int cellWidth = slidekit::kGlyphWidth) {
  slidekit::Picture picture(ScreenPixelWidth(cellWidth), slidekit::kScreenPixelHeight, kPcPalette[0]);
  slidekit::DrawScreen(video.bytes, PictureFont(), mono, picture, 0, 0, blinkVisible, cellWidth);
  return picture;
}

// The first pixel where two pictures differ, or empty.
inline std::string PixelMismatch(const slidekit::Picture& got, const slidekit::Picture& expected) {
  if (got.width != expected.width || got.height != expected.height)
    return "the picture is " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", not " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (!(got.At(x, y) == expected.At(x, y)))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is #" + std::to_string(got.At(x, y).r) +
               "," + std::to_string(got.At(x, y).g) + "," + std::to_string(got.At(x, y).b);
  return {};
}

// The picture's pixels as 8-bit RGB, row by row.
inline std::string RgbBytes(const slidekit::Picture& picture) {
  std::string rgb;
  for (const Rgb& p : picture.pixels) rgb += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
  return rgb;
}

struct ExpectedFrame {
  std::int64_t tick;
  std::string rgb;
};

// What the show shows, each change a frame: the pictures `png` draws.
inline std::vector<ExpectedFrame> ExpectedFrames(const slidekit::ShowTimeline& timeline,
                                                 int cellWidth = slidekit::kGlyphWidth) {
  std::vector<ExpectedFrame> frames;
  for (const slidekit::ShownFrame& f : slidekit::ShownFrames(timeline)) {
    std::string rgb =
        RgbBytes(PictureOf(timeline.updates[f.update].video, f.blinkVisible, timeline.settings.mono, cellWidth));
    if (!frames.empty() && frames.back().rgb == rgb) continue;
    frames.push_back({f.tick, std::move(rgb)});
  }
  return frames;
}

using testing::SystemPython;

// What the players of the exported shows need (SLIDAROO_REQUIRE): the web
// page's browser, driven from Python (support/browse_show.py), the animated
// picture's decoder (support/gif_frames.py), the recording's player.
inline const std::vector<testing::Outside> kBrowser = {
    testing::Program("chromium", "chromium"), testing::Program("chromedriver", "chromium-driver"),
    testing::PythonModule("selenium.webdriver", "python3-selenium"), testing::PythonModule("PIL.Image", "python3-pil")};
inline const std::vector<testing::Outside> kGifDecoder = {testing::PythonModule("PIL.Image", "python3-pil")};
inline const std::vector<testing::Outside> kRecordingPlayer = {testing::Program("asciinema", "asciinema")};

// The screen files of the sample show in the order it plays them.
inline std::vector<std::string> SampleScreenFiles() {
  std::vector<std::string> names = {"Banner.scp"};
  for (int n = 0; n <= 9; ++n) names.push_back("s" + std::to_string(n) + ".scp");
  return names;
}

// A show in `show` of the program and of as many of the sample's screens
// without blinking cells as `names` names, copied under those names in the
// order the sample plays them: its frames change only when a screen does.
inline void MakeStillShow(const std::string& show, const std::vector<std::string>& names) {
  const slidekit::ShowTimeline sample = slidekit::PlayShow(kSampleShow, {});
  std::vector<std::string> still;
  for (const std::string& name : SampleScreenFiles()) {
    const auto update = slidekit::FirstUpdateShowing(sample, name);
    if (update && !slidekit::ShowsBlinkingCells(sample.updates[*update].video, false)) still.push_back(name);
  }
  ASSERT_GE(still.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k)
    std::filesystem::copy_file(kSampleShow + "/" + still[k], show + "/" + names[k]);
  std::filesystem::copy_file(SLIDAROO_DEMO_EXE, show + "/Demo.exe");
}

}  // namespace slidaroo::export_testing
