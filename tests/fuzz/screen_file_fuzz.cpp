// Loads a screen file of any bytes and any length, then shows it as the demo
// does and renders the display for a terminal. Holds when the outcome follows
// the length, the image holds exactly the file's cells (the rest untouched),
// and nothing from the file reaches the terminal but code page 437 glyphs.
//
// Input: one byte of choices, one byte of filler for the image left by earlier
// screens, then the file. Choice bits 0-2 fit the file to a format's length
// (0: as it is), bit 3 a monochrome display, bits 4-5 the colour depth, bit 6
// the blink phase.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/error_trap.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "fuzz_support.h"
#include "playback/display.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "playback/screen_image.h"

using namespace slidaroo;
using slidaroo::fuzz::InputReader;

namespace {

struct Format {
  std::size_t length;
  int top, rows, left, columns;  // 0 rows: the raw layout
};
// Kept apart from the program's own table on purpose: an independent account.
constexpr std::array<Format, 6> kFormats{{
    {4000, 0, 0, 0, 0},
    {8008, 0, 25, 0, 80},
    {6408, 0, 20, 0, 80},
    {3528, 0, 11, 0, 80},
    {2648, 0, 11, 20, 60},
    {2408, 11, 10, 20, 60},
}};

const Format* FormatOf(std::size_t length) {
  for (const auto& f : kFormats)
    if (f.length == length) return &f;
  return nullptr;
}

// The image a load must leave, from the image before it.
std::array<std::uint8_t, kImageBytes> ExpectedImage(const std::array<std::uint8_t, kImageBytes>& before,
                                                    const std::vector<std::uint8_t>& file, const Format& f,
                                                    bool mono) {
  auto image = before;
  if (f.rows == 0) {
    std::copy(file.begin(), file.end(), image.begin());
    if (mono)
      for (int i = 1; i < kImageBytes; i += 2) image[i] = MapMonoAttribute(image[i]);
    return image;
  }
  std::size_t at = (mono ? file.size() / 2 : 0) + 2;
  for (int r = f.top; r < f.top + f.rows; ++r)
    for (int c = f.left; c < f.left + f.columns; ++c, at += 2) {
      image[static_cast<std::size_t>(ImageOffset(r, c))] = file[at];
      image[static_cast<std::size_t>(ImageOffset(r, c)) + 1] = file[at + 1];
    }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::uint8_t filler = input.Byte();
  const auto rest = input.Rest();
  std::vector<std::uint8_t> file(rest.begin(), rest.end());
  if (const int fit = choice & 7; fit >= 1 && fit <= 6) file.resize(kFormats[static_cast<std::size_t>(fit - 1)].length, filler);
  const bool mono = (choice & 8) != 0;
  const auto depth = static_cast<ColourDepth>((choice >> 4) & 3);
  const bool blinkVisible = (choice & 0x40) == 0;

  fuzz::WriteWholeFile("s0.scp", file);
  HeadlessBackend::Options options;
  options.monochrome = mono;
  HeadlessBackend backend(options);
  StartConsole(backend);
  ResetErrorTrap();
  Playback = {};
  DetectDisplay();
  FUZZ_CHECK((Playback.MonoDisplay == -1) == mono, "the display probe missed the display kind");
  for (int i = 0; i < kImageBytes; ++i) Playback.ScreenImage[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(filler + i * 7);
  const auto before = Playback.ScreenImage;

  const LoadOutcome outcome = LoadScreenFile("s0");
  const Format* format = FormatOf(file.size());
  if (format == nullptr) {
    FUZZ_CHECK(outcome == LoadOutcome::Unrecognised, "a length of no format was not refused");
    FUZZ_CHECK(ErrorFlag == -1, "a refused file left ErrorFlag clear");
    FUZZ_CHECK(Playback.ScreenImage == before, "a refused file changed the image");
  } else {
    FUZZ_CHECK(outcome == LoadOutcome::Loaded, "a file of a format's length did not load");
    FUZZ_CHECK(ErrorFlag == 0, "a whole file left ErrorFlag set");
    FUZZ_CHECK(Playback.ScreenImage == ExpectedImage(before, file, *format, mono), "the image is not the file's cells");
    PresentImage();
  }
  fuzz::CheckRenderedScreen(ConsoleVideo(), ConsoleCursor(), mono ? ColourDepth::Monochrome : depth, blinkVisible);
  LiftErrorTrap();
  return 0;
}
