// `slidekit video`: decoded by FFmpeg's own programs (ffprobe for the frames'
// times, ffmpeg for their pixels), every frame is the picture `png` draws of
// what the player shows at that moment: the WebM's pixel for pixel, the MP4's
// within 45 dB of PSNR (measured and printed); each frame at the show's own
// time, the report held for the timeout; both played to their end by a real
// browser's <video> element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <sstream>

#include "export/png_file.h"
#include "support/export_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

const std::vector<testing::Outside> kVideoDecoder = {testing::Program("ffmpeg", "ffmpeg"),
                                                     testing::Program("ffprobe", "ffmpeg")};

// What a command prints on standard output.
std::string Output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return text;
}

struct ProbedVideo {
  std::map<std::string, std::string> fields;  // of the stream and the file: codec_name, pix_fmt, duration ...
  std::vector<double> times;                  // each frame's, in seconds, in the order they show
};

ProbedVideo Probe(const std::string& path) {
  ProbedVideo probed;
  std::istringstream fields(Output("ffprobe -v error -select_streams v:0 -show_entries "
                                   "stream=codec_name,profile,pix_fmt,width,height,color_space,color_range:"
                                   "format=duration -of default=noprint_wrappers=1 '" + path + "'"));
  for (std::string line; std::getline(fields, line);)
    if (const std::size_t eq = line.find('='); eq != std::string::npos)
      probed.fields[line.substr(0, eq)] = line.substr(eq + 1);
  std::istringstream times(
      Output("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 '" + path + "'"));
  for (std::string line; std::getline(times, line);) {
    line = line.substr(0, line.find(','));
    if (!line.empty()) probed.times.push_back(std::stod(line));
  }
  return probed;
}

// Each frame decoded as 8-bit RGB, in the order they show, handed to `frame`.
std::size_t DecodeFrames(const std::string& path, int width, int height,
                         const std::function<void(std::size_t, const std::string&)>& frame) {
  const std::string command =
      "ffmpeg -v error -i '" + path + "' -fps_mode passthrough -enc_time_base -1 -f rawvideo -pix_fmt rgb24 -";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return 0;
  std::string rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, '\0');
  std::size_t count = 0;
  while (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) frame(count++, rgb);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return count;
}

// The picture at scale 1 (`width` pixels across) drawn with each pixel K x K.
std::string Scaled(const std::string& rgb, int scale, int width = slidekit::kScreenPixelWidth) {
  if (scale == 1) return rgb;
  const std::size_t row = static_cast<std::size_t>(width * scale) * 3;
  std::string out(row * static_cast<std::size_t>(slidekit::kScreenPixelHeight * scale), '\0');
  for (int y = 0; y < slidekit::kScreenPixelHeight; ++y) {
    char* line = &out[static_cast<std::size_t>(y * scale) * row];
    for (int x = 0; x < width; ++x)
      for (int j = 0; j < scale; ++j) std::memcpy(line + (x * scale + j) * 3, &rgb[static_cast<std::size_t>(y * width + x) * 3], 3);
    for (int k = 1; k < scale; ++k) std::memcpy(line + static_cast<std::size_t>(k) * row, line, row);
  }
  return out;
}

// Peak signal to noise in dB over the three colours of every pixel; infinite
// for equal pictures.
double Psnr(const std::string& got, const std::string& expected) {
  double squares = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const double d = static_cast<unsigned char>(got[i]) - static_cast<unsigned char>(expected[i]);
    squares += d * d;
  }
  if (squares == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(got.size())));
}

std::string FirstDifference(const std::string& got, const std::string& expected, int width) {
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected[i]) {
      const std::size_t pixel = i / 3;
      return "pixel " + std::to_string(pixel % static_cast<std::size_t>(width)) + "," +
             std::to_string(pixel / static_cast<std::size_t>(width)) + " differs";
    }
  return {};
}

// The show's frames as a video of milliseconds holds them at `speed`: of
// those within one millisecond the last; a picture that is the one before
// adds its time to it.
std::vector<ExpectedFrame> VideoFrames(const std::vector<ExpectedFrame>& frames, double speed) {
  const auto milliseconds = [&](const ExpectedFrame& f) {
    return std::llround(slidekit::SecondsAt(f.tick - frames[0].tick) / speed * 1000);
  };
  std::vector<ExpectedFrame> video;
  for (const ExpectedFrame& f : frames) {
    if (!video.empty() && milliseconds(video.back()) == milliseconds(f))
      video.back().rgb = f.rgb;
    else
      video.push_back(f);
    if (video.size() > 1 && video.back().rgb == video[video.size() - 2].rgb) video.pop_back();
  }
  return video;
}

struct VideoCase {
  std::string file;  // show.webm or show.mp4
  slidekit::ShowSettings settings;
  std::vector<std::string> options;
  int scale = 2;
  double speed = 1;
  int cellWidth = 8;
};

// Makes the video of the sample show, then checks every frame decoded against
// the pictures of the show's frames: returns the lowest PSNR of a frame.
double ExpectFramesOfTheShow(const VideoCase& c, const TemporaryFolder& folder) {
  const bool webm = c.file.ends_with(".webm");
  const std::string path = folder / c.file;
  std::vector<std::string> arguments = {"video", kSampleShow};
  if (c.options.empty() || c.options[0] != "-o") arguments.insert(arguments.end(), {"-o", path});
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  slidekit::ToolIo io;
  EXPECT_EQ(slidekit::RunTool(arguments, io), 0) << io.err;
  if (!io.out.empty()) WriteText(path, io.out);  // written to standard output

  const std::vector<ExpectedFrame> expected =
      VideoFrames(ExpectedFrames(slidekit::PlayShow(kSampleShow, c.settings), c.cellWidth), c.speed);
  EXPECT_GT(expected.size(), 5u);
  const int width = ScreenPixelWidth(c.cellWidth) * c.scale, height = slidekit::kScreenPixelHeight * c.scale;
  const ProbedVideo probed = Probe(path);
  EXPECT_EQ(probed.fields.at("codec_name"), webm ? "vp9" : "h264");
  EXPECT_EQ(probed.fields.at("pix_fmt"), webm ? "gbrp" : "yuvj420p");  // 4:2:0 in full range
  EXPECT_EQ(probed.fields.at("color_range"), "pc");
  EXPECT_EQ(probed.fields.at("width"), std::to_string(width));
  EXPECT_EQ(probed.fields.at("height"), std::to_string(height));
  if (!webm) {
    EXPECT_EQ(probed.fields.at("color_space"), "bt709");
  }

  // Each frame at its moment of the show, one frame however long it stands;
  // the last, the report, for the timeout at the speed, at least a second.
  EXPECT_EQ(probed.times.size(), expected.size());
  for (std::size_t k = 0; k < std::min(probed.times.size(), expected.size()); ++k)
    EXPECT_NEAR(probed.times[k], slidekit::SecondsAt(expected[k].tick - expected[0].tick) / c.speed, 0.0006) << k;
  const double end = slidekit::SecondsAt(expected.back().tick - expected[0].tick) / c.speed +
                     std::max(1.0, c.settings.timeoutSeconds / c.speed);
  // A WebM on standard output has no index to hold its duration.
  if (probed.fields.at("duration") != "N/A") {
    EXPECT_NEAR(std::stod(probed.fields.at("duration")), end, 0.002);
  }

  double lowest = INFINITY, sum = 0;
  // Blinking cells bring the same two frames back at every edge: each pair of
  // a frame and its picture is measured once.
  std::map<std::pair<std::size_t, std::size_t>, double> measured;
  const std::size_t decoded = DecodeFrames(path, width, height, [&](std::size_t k, const std::string& rgb) {
    if (k >= expected.size()) return;
    const std::pair<std::size_t, std::size_t> key{std::hash<std::string>{}(rgb), std::hash<std::string>{}(expected[k].rgb)};
    auto found = measured.find(key);
    if (found == measured.end()) {
      const std::string picture = Scaled(expected[k].rgb, c.scale, ScreenPixelWidth(c.cellWidth));
      found = measured.emplace(key, rgb == picture ? INFINITY : Psnr(rgb, picture)).first;
      if (webm) {
        EXPECT_EQ(FirstDifference(rgb, picture, width), "") << "frame " << k << " at tick " << expected[k].tick;
      }
    }
    const double psnr = found->second;
    lowest = std::min(lowest, psnr);
    sum += std::isinf(psnr) ? 99 : psnr;
    if (webm)
      EXPECT_EQ(psnr, INFINITY) << "frame " << k << " at tick " << expected[k].tick;
    else
      EXPECT_GE(psnr, 45.0) << "frame " << k << " at tick " << expected[k].tick;
  });
  EXPECT_EQ(decoded, expected.size());
  std::printf("%s of the sample show (%s): %zu frames, %ju bytes; PSNR against png: lowest %.2f dB, mean %.2f dB\n",
              c.file.c_str(), [&] {
                std::string options;
                for (const std::string& o : c.options) options += (options.empty() ? "" : " ") + o;
                return options;
              }().c_str(),
              decoded, static_cast<std::uintmax_t>(std::filesystem::file_size(path)), lowest,
              decoded ? sum / static_cast<double>(decoded) : 0.0);
  return lowest;
}

TEST(ToolVideo, EveryWebmFrameIsThePictureOfItsMomentPixelForPixel) {
  SLIDAROO_REQUIRE(kVideoDecoder);
  TemporaryFolder folder;
  EXPECT_EQ(ExpectFramesOfTheShow({"show.webm", {}, {"--scale", "1"}, 1}, folder), INFINITY);
}

TEST(ToolVideo, EveryMp4FrameIsWithinFortyFiveDecibelsOfThePictureAndTheIndexComesFirst) {
  SLIDAROO_REQUIRE(kVideoDecoder);
  TemporaryFolder folder;
  EXPECT_GE(ExpectFramesOfTheShow({"show.mp4", {}, {}, 2}, folder), 45.0);
  // The index (moov) before the pictures (mdat), so that a browser plays the
  // file as it loads.
  const std::string mp4 = ReadText(folder / "show.mp4");
  ASSERT_NE(mp4.find("moov"), std::string::npos);
  EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));
}

TEST(ToolVideo, MonochromeSpeedAndOtherSettingsToo) {
  SLIDAROO_REQUIRE(kVideoDecoder);
  slidekit::ShowSettings settings;
  settings.mono = true;
  settings.timeoutSeconds = 3;
  settings.lastScreenNumber = 4;
  TemporaryFolder folder;
  ExpectFramesOfTheShow(
      {"show.webm", settings, {"--mono", "--timeout", "3", "--screens", "4", "--speed", "2.5", "--scale", "1"}, 1, 2.5},
      folder);
  // At 4 times the speed the report's hold would be under a second: a second.
  settings.mono = false;
  EXPECT_GE(ExpectFramesOfTheShow({"show.mp4", settings, {"--timeout", "3", "--screens", "4", "--speed", "4"}, 2, 4},
                                  folder),
            45.0);
}

// On standard output nothing can be gone back to: the MP4 comes in parts,
// the WebM without its index, and both hold the same frames at their times.
TEST(ToolVideo, OnStandardOutputTheFramesAreTheSame) {
  SLIDAROO_REQUIRE(kVideoDecoder);
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 2;
  settings.timeoutSeconds = 2;
  TemporaryFolder folder;
  ExpectFramesOfTheShow({"out.webm", settings, {"-o", "-", "--format", "webm", "--screens", "2", "--timeout", "2"}, 2},
                        folder);
  EXPECT_GE(ExpectFramesOfTheShow(
                {"out.mp4", settings, {"-o", "-", "--format", "mp4", "--screens", "2", "--timeout", "2"}, 2}, folder),
            45.0);
}

TEST(ToolVideo, AtScaleTwoTheFirstFrameIsWhatPngDrawsOfTheBannerEachPixelFourTimes) {
  SLIDAROO_REQUIRE(kVideoDecoder);
  TemporaryFolder folder;
  RunToolOk({"video", kSampleShow, "-o", folder / "show.webm", "--screens", "0", "--timeout", "2"});
  RunToolOk({"png", kSampleShow + "/Banner.scp", "-o", folder / "banner.png"});
  const std::string png = ReadText(folder / "banner.png");
  const std::string banner =
      Scaled(RgbBytes(slidekit::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end()))), 2);
  std::string first;
  DecodeFrames(folder / "show.webm", 1280, 800, [&](std::size_t k, const std::string& rgb) {
    if (k == 0) first = rgb;
  });
  EXPECT_EQ(FirstDifference(first, banner, 1280), "");
  EXPECT_EQ(first.size(), banner.size());
}

// With the VGA's nine-dot cells the frames are those png --dots 9 draws,
// 720 x 400 at scale 1.
TEST(ToolVideo, NineDotFramesAreThePicturesPngDraws) {
  SLIDAROO_REQUIRE(kVideoDecoder);
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 4;
  settings.timeoutSeconds = 5;
  TemporaryFolder folder;
  ExpectFramesOfTheShow(
      {"show.webm", settings, {"--dots", "9", "--screens", "4", "--timeout", "5", "--scale", "1"}, 1, 1, 9}, folder);
  EXPECT_GE(
      ExpectFramesOfTheShow({"show.mp4", settings, {"--dots", "9", "--screens", "4", "--timeout", "5"}, 2, 1, 9}, folder),
      45.0);
  RunToolOk({"png", kSampleShow + "/Banner.scp", "-o", folder / "banner.png", "--dots", "9"});
  const std::string png = ReadText(folder / "banner.png");
  const std::string banner = RgbBytes(slidekit::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end())));
  std::string first;
  DecodeFrames(folder / "show.webm", 720, 400, [&](std::size_t k, const std::string& rgb) {
    if (k == 0) first = rgb;
  });
  EXPECT_EQ(first.size(), banner.size());
  EXPECT_EQ(FirstDifference(first, banner, 720), "");
}

// A wrong command line is one line and status 2, and leaves no file.
TEST(ToolVideo, RefusesWhatItCannotMakeInOneLine) {
  TemporaryFolder folder;
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"-o", folder / "show.avi"}, "names a .webm or .mp4 file"},
      {{"-o", folder / "show"}, "names a .webm or .mp4 file"},
      {{"-o", folder / "show.webm.txt"}, "names a .webm or .mp4 file"},
      {{"-o", folder / "show.mp4", "--scale", "3"}, "--scale is 2 or 4, not 3"},
      {{"-o", folder / "show.mp4", "--scale", "1"}, "--scale is 2 or 4, not 1"},
      {{"-o", folder / "show.webm", "--scale", "5"}, "--scale takes a whole number from 1 to 4"},
      {{"-o", folder / "show.webm", "--scale", "0"}, "--scale takes a whole number from 1 to 4"},
      {{"-o", folder / "show.webm", "--speed", "0"}, "--speed"},
      {{"-o", folder / "show.webm", "--speed", "-2"}, "--speed"},
      {{"-o", folder / "show.webm", "--dots", "7"}, "--dots"},
      {{"-o", folder / "show.webm", "--format", "mp4"}, "tell two kinds of video"},
      {{"-o", "-", "--format", "mkv"}, "--format takes webm or mp4"},
      {{"-o", "-"}, "needs --format webm or --format mp4"},
  };
  for (const auto& [options, message] : refused) {
    std::vector<std::string> arguments = {"video", kSampleShow};
    arguments.insert(arguments.end(), options.begin(), options.end());
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool(arguments, io), 2) << options[1] << ": " << io.err;
    EXPECT_NE(io.err.find(message), std::string::npos) << io.err;
    EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
    EXPECT_EQ(io.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  // An existing file is kept without --force.
  WriteText(folder / "old.mp4", "old");
  slidekit::ToolIo io;
  EXPECT_EQ(slidekit::RunTool({"video", kSampleShow, "-o", folder / "old.mp4"}, io), 1) << io.err;
  EXPECT_EQ(ReadText(folder / "old.mp4"), "old");
}

// Chromium plays both to their end, and shows the report as the last frame.
TEST(ToolVideoInABrowser, PlaysTheMp4AndTheWebmToTheirEnd) {
  SLIDAROO_REQUIRE(kBrowser);
  TemporaryFolder folder;
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 2;
  settings.timeoutSeconds = 3;
  const std::vector<ExpectedFrame> expected = VideoFrames(ExpectedFrames(slidekit::PlayShow(kSampleShow, settings)), 2);
  const double end = slidekit::SecondsAt(expected.back().tick - expected[0].tick) / 2 + 1.5;
  for (const std::string file : {"show.mp4", "show.webm"}) {
    SCOPED_TRACE(file);
    RunToolOk({"video", kSampleShow, "-o", folder / file, "--screens", "2", "--timeout", "3", "--speed", "2"});
    const std::string played = Output(SystemPython() + " '" + std::string(SLIDAROO_SOURCE_DIR) +
                                      "/tests/support/play_video.py' '" + (folder / file) + "' '" +
                                      (folder / "last.png") + "'");
    std::istringstream in(played);
    std::string word;
    double duration = 0;
    int frames = 0, width = 0, height = 0;
    in >> word >> duration >> frames >> width >> height;
    ASSERT_EQ(word, "ended") << played;
    EXPECT_NEAR(duration, end, 0.01);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 800);
    const std::string png = ReadText(folder / "last.png");
    const std::string shown = RgbBytes(slidekit::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end())));
    const double psnr = Psnr(shown, Scaled(expected.back().rgb, 2));
    std::printf("%s in Chromium: ended at %.3f s after %d frames; its last frame against png: %.2f dB\n",
                file.c_str(), duration, frames, psnr);
    EXPECT_GE(psnr, 45.0);
  }
}

}  // namespace
}  // namespace slidaroo
