// `slidekit gif`: decoded by another decoder (Pillow), every frame, composed
// over the ones before it, is the picture `png` draws of what the player shows
// at that moment; the delays add up to the show's time; it loops for ever.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "export/export_gif.h"
#include "support/export_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

struct DecodedGif {
  int width = 0, height = 0;
  std::string loop;
  std::vector<std::pair<int, std::uint32_t>> frames;  // delay in ms, CRC-32 of the RGB pixels
};

DecodedGif Decode(const TemporaryFolder& folder, const std::string& gif, const std::string& whole = "") {
  const std::string command = SystemPython() + " '" + std::string(SLIDAROO_SOURCE_DIR) + "/tests/support/gif_frames.py' '" +
                              gif + "' '" + folder.Path() + "' " + whole + " > '" + folder.Path() + "/frames.txt'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream in(ReadText(folder / "frames.txt"));
  DecodedGif decoded;
  std::size_t count = 0;
  in >> decoded.width >> decoded.height >> decoded.loop >> count;
  for (std::size_t i = 0; i < count; ++i) {
    int delay = 0;
    std::string crc;
    in >> delay >> crc;
    decoded.frames.push_back({delay, static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16))});
  }
  return decoded;
}

std::uint32_t Crc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void ExpectFramesOfTheShow(const slidekit::ShowSettings& settings, const std::vector<std::string>& options,
                           int cellWidth = 8) {
  TemporaryFolder folder;
  std::vector<std::string> arguments = {"gif", kSampleShow, "-o", folder / "show.gif", "--scale", "1"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  RunToolOk(arguments);
  const std::vector<ExpectedFrame> expected = ExpectedFrames(slidekit::PlayShow(kSampleShow, settings), cellWidth);
  ASSERT_GT(expected.size(), 11u);
  const DecodedGif gif = Decode(folder, folder / "show.gif", "0 " + std::to_string(expected.size() - 1));
  EXPECT_EQ(gif.width, 80 * cellWidth);
  EXPECT_EQ(gif.height, 400);
  EXPECT_EQ(gif.loop, "0");  // for ever
  ASSERT_EQ(gif.frames.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    ASSERT_EQ(gif.frames[k].second, Crc(expected[k].rgb)) << "frame " << k << " at tick " << expected[k].tick;
  // The first and the last pixel for pixel.
  EXPECT_EQ(ReadText(folder / "frame-0.rgb"), expected.front().rgb);
  EXPECT_EQ(ReadText(folder / ("frame-" + std::to_string(expected.size() - 1) + ".rgb")), expected.back().rgb);

  // The delays add up to the show's time, then the report stays for the timeout.
  long total = 0;
  for (std::size_t k = 0; k + 1 < gif.frames.size(); ++k) {
    total += gif.frames[k].first;
    EXPECT_NEAR(total, slidekit::SecondsAt(expected[k + 1].tick - expected.front().tick) * 1000, 10) << k;
  }
  EXPECT_EQ(gif.frames.back().first, static_cast<int>(settings.timeoutSeconds * 1000));
}

TEST(ToolGif, EachFrameDecodedIsThePictureOfWhatThePlayerShowsThen) {
  SLIDAROO_REQUIRE(kGifDecoder);
  ExpectFramesOfTheShow({}, {});
}

// --dots 9: every frame is the nine-dot picture png draws of that moment.
TEST(ToolGif, NineDotFramesAreThePicturesPngDraws) {
  SLIDAROO_REQUIRE(kGifDecoder);
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 4;
  ExpectFramesOfTheShow(settings, {"--dots", "9", "--screens", "4"}, 9);
  TemporaryFolder folder;
  RunToolOk({"gif", kSampleShow, "-o", folder / "show.gif", "--scale", "1", "--screens", "0", "--dots", "9"});
  RunToolOk({"png", kSampleShow + "/Banner.scp", "-o", folder / "banner.png", "--dots", "9"});
  Decode(folder, folder / "show.gif", "0");
  const std::string png = ReadText(folder / "banner.png");
  EXPECT_EQ(ReadText(folder / "frame-0.rgb"), RgbBytes(slidekit::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end()))));
}

TEST(ToolGif, TheFirstFrameIsWhatPngDrawsOfTheBanner) {
  SLIDAROO_REQUIRE(kGifDecoder);
  TemporaryFolder folder;
  RunToolOk({"gif", kSampleShow, "-o", folder / "show.gif", "--scale", "1", "--screens", "0"});
  RunToolOk({"png", kSampleShow + "/Banner.scp", "-o", folder / "banner.png"});
  Decode(folder, folder / "show.gif", "0");
  const std::string png = ReadText(folder / "banner.png");
  EXPECT_EQ(ReadText(folder / "frame-0.rgb"), RgbBytes(slidekit::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end()))));
}

TEST(ToolGif, MonochromeAndOtherSettingsToo) {
  SLIDAROO_REQUIRE(kGifDecoder);
  slidekit::ShowSettings settings;
  settings.mono = true;
  settings.timeoutSeconds = 3;
  settings.lastScreenNumber = 4;
  ExpectFramesOfTheShow(settings, {"--mono", "--timeout", "3", "--screens", "4"});
}

TEST(ToolGif, AtScaleTwoEachPixelIsASquareOfFour) {
  SLIDAROO_REQUIRE(kGifDecoder);
  TemporaryFolder folder;
  RunToolOk({"gif", kSampleShow, "-o", folder / "show.gif", "--screens", "0", "--timeout", "2"});
  const DecodedGif gif = Decode(folder, folder / "show.gif", "0");
  EXPECT_EQ(gif.width, 1280);
  EXPECT_EQ(gif.height, 800);
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 0;
  settings.timeoutSeconds = 2;
  const std::string small = ExpectedFrames(slidekit::PlayShow(kSampleShow, settings)).front().rgb;
  const std::string big = ReadText(folder / "frame-0.rgb");
  ASSERT_EQ(big.size(), small.size() * 4);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1280; ++x)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(big[static_cast<std::size_t>((y * 1280 + x) * 3 + ch)],
                  small[static_cast<std::size_t>((y / 2 * 640 + x / 2) * 3 + ch)])
            << x << "," << y;
}

// --speed N: the same frames, the delays divided by N and still adding up;
// the report held for the timeout divided by N, at least a second.
TEST(ToolGif, ASpeedDividesTheDelays) {
  SLIDAROO_REQUIRE(kGifDecoder);
  TemporaryFolder folder;
  slidekit::ShowSettings settings;
  settings.lastScreenNumber = 2;
  settings.timeoutSeconds = 8;
  const std::vector<ExpectedFrame> expected = ExpectedFrames(slidekit::PlayShow(kSampleShow, settings));
  struct Case {
    std::string speed;
    double factor;
    int reportMs;
  };
  for (const Case& c : std::vector<Case>{{"4", 4, 2000}, {"0.5", 0.5, 16000}, {"16", 16, 1000}}) {
    SCOPED_TRACE(c.speed);
    RunToolOk({"gif", kSampleShow, "-o", folder / "show.gif", "--scale", "1", "--screens", "2", "--timeout", "8",
               "--speed", c.speed, "--force"});
    const DecodedGif gif = Decode(folder, folder / "show.gif");
    ASSERT_EQ(gif.frames.size(), expected.size());
    long total = 0;
    for (std::size_t k = 0; k + 1 < gif.frames.size(); ++k) {
      EXPECT_EQ(gif.frames[k].second, Crc(expected[k].rgb)) << k;
      total += gif.frames[k].first;
      EXPECT_NEAR(total, slidekit::SecondsAt(expected[k + 1].tick - expected.front().tick) * 1000 / c.factor, 10) << k;
    }
    EXPECT_EQ(gif.frames.back().first, c.reportMs);
  }
}

// A still longer than a frame's delay field holds (655.35 s) is the same
// picture over several frames, each delay in the field and over half of it,
// that add up to the still's time: the picture at every moment is the one the
// player shows then.
TEST(ToolGif, AStillLongerThanTheDelayFieldHoldsKeepsItsTime) {
  SLIDAROO_REQUIRE(kGifDecoder);
  TemporaryFolder show;
  ASSERT_NO_FATAL_FAILURE(MakeStillShow(show.Path(), {"Banner.scp", "s0.scp", "s1.scp"}));
  struct Case {
    std::string timeout, speed;
  };
  for (const Case& c : std::vector<Case>{{"999", "1"}, {"400", "0.5"}}) {
    SCOPED_TRACE("--timeout " + c.timeout + " --speed " + c.speed);
    TemporaryFolder folder;
    RunToolOk({"gif", show.Path(), "-o", folder / "show.gif", "--scale", "1", "--screens", "1", "--timeout",
               c.timeout, "--speed", c.speed});
    slidekit::ShowSettings settings;
    settings.lastScreenNumber = 1;
    settings.timeoutSeconds = std::stoi(c.timeout);
    const double speed = std::stod(c.speed);
    const std::vector<ExpectedFrame> expected = ExpectedFrames(slidekit::PlayShow(show.Path(), settings));
    const DecodedGif gif = Decode(folder, folder / "show.gif");
    // The decoded frames, a picture repeated counted once with its delays added.
    std::vector<std::pair<long, std::uint32_t>> stills;
    int longest = 0;
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
      const auto [delay, crc] = gif.frames[k];
      EXPECT_LE(delay, 655350) << k;
      const bool repeated = !stills.empty() && stills.back().second == crc;
      if (repeated || (k + 1 < gif.frames.size() && gif.frames[k + 1].second == crc)) {
        EXPECT_GT(delay, 327670) << "a short part of a long still, frame " << k;
      }
      if (repeated)
        stills.back().first += delay;
      else
        stills.push_back({delay, crc});
      longest = std::max(longest, delay);
    }
    EXPECT_GT(longest, 327670);  // the case has long stills
    ASSERT_EQ(stills.size(), expected.size());
    long total = 0;
    for (std::size_t k = 0; k + 1 < stills.size(); ++k) {
      ASSERT_EQ(stills[k].second, Crc(expected[k].rgb)) << "still " << k << " at tick " << expected[k].tick;
      total += stills[k].first;
      EXPECT_NEAR(total, slidekit::SecondsAt(expected[k + 1].tick - expected.front().tick) * 1000 / speed, 10) << k;
    }
    EXPECT_EQ(stills.back().second, Crc(expected.back().rgb));
    EXPECT_EQ(stills.back().first, std::lround(settings.timeoutSeconds * 1000 / speed));
  }
}

TEST(ToolGif, DelaysAreRoundedSoThatTheyAddUp) {
  // Ticks of 1/18.2 s in hundredths: 5 or 6 each, never drifting.
  long sum = 0;
  for (std::int64_t t = 0; t < 1000; ++t) {
    const int d = slidekit::GifDelay(t, t + 1);
    EXPECT_TRUE(d == 5 || d == 6) << t;
    sum += d;
  }
  EXPECT_EQ(sum, std::lround(1000 / 18.2 * 100));
  slidekit::ToolIo io;
  EXPECT_EQ(slidekit::RunTool({"gif", kSampleShow, "-o", "/nonexistent/x.gif", "--scale", "9"}, io), 2);
  EXPECT_NE(io.err.find("--scale takes a whole number from 1 to 8"), std::string::npos) << io.err;
}

}  // namespace
}  // namespace slidaroo
