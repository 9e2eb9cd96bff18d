#include "playback/display.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "playback/playback_state.h"
#include "playback/screen_image.h"

namespace slidaroo {

namespace {

constexpr std::string_view kProbeCharacter = "\xFA";  // a small centred dot
constexpr std::string_view kWindowNotice = " Image file displayed in position used by Tovik Choosely ";
constexpr int kNoticeRow = 23;
constexpr int kNoticeColumn = 13;

}  // namespace

void DetectDisplay() {
  // A monochrome adapter keeps its buffer at 0xB000, so the character just
  // written at row 1, column 1 shows up at offset 0 there; a colour one does not.
  MoveCursor(1, 1);
  SetColor(13, 0);
  WriteText(kProbeCharacter, true);
  const bool monochrome = ReadVideoByte(kMonochromeSegment, 0) == static_cast<std::uint8_t>(kProbeCharacter[0]);
  Playback.MonoDisplay = monochrome ? -1 : 0;
  Playback.VideoSegment = monochrome ? kMonochromeSegment : kColourSegment;
}

void PresentImage() {
  MoveCursor(1, 1);
  // The two-way wipe: characters come in column by column from the left, top
  // down, while colours come in from the right, bottom up. The order of the
  // 4,000 stores is made once.
  static const std::array<std::uint16_t, kImageBytes> order = [] {
    std::array<std::uint16_t, kImageBytes> stores{};
    std::size_t k = 0;
    for (int column = 0; column < kImageColumns; ++column)
      for (int row = 0; row < kImageRows; ++row) {
        stores[k++] = static_cast<std::uint16_t>(ImageOffset(row, column));
        stores[k++] = static_cast<std::uint16_t>(ImageOffset(kImageRows - 1 - row, kImageColumns - 1 - column) + 1);
      }
    return stores;
  }();
  WriteVideoImage(Playback.VideoSegment, order, Playback.ScreenImage.data());
  if (Playback.FormatTag == std::string_view(&kRawTag, 1)) return;
  SetColor(15, 0);
  MoveCursor(kNoticeRow, kNoticeColumn);
  WriteText(kWindowNotice, true);
}

}  // namespace slidaroo
