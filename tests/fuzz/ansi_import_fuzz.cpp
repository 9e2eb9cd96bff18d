// The screen-file tool's ANSI import on any text, as UTF-8 or as code page 437
// bytes. Holds when an import either fails with a line-numbered reason and an
// empty image or succeeds with no reason, and a screen that imported comes back
// the same when it is written out as terminal text and imported again (blank
// glyphs aside, which show alike). Cropping only ever turns a refusal into a
// screen: a text that imports whole imports the same cropped. A SAUCE record
// of width 80 at the end gives what wrapping at 80 (ESC [ ? 7 h) gives the
// text as code page 437 bytes, and the record's flags show through. Tall art
// (what --row and --split read) keeps every row: a text that is a screen is the
// same screen as tall art, and tall art's screens are its rows 25 at a time.
//
// Input: one byte of choices (bit 0 code page 437, bits 1-2 the colour depth of
// the round trip, bit 3 crop, bit 4 the SAUCE check, bit 5 its iCE flag, bit 6
// text art as a *.ans file is read, bit 7 the tall art check), then the text.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/screen_text.h"
#include "import/ansi_import.h"
#include "fuzz_support.h"
#include "import/sauce_record.h"

using namespace slidekit;
using slidaroo::fuzz::InputReader;

namespace {

// 0x00 and 0xFF show as blanks, as 0x20 does.
Image BlanksAlike(Image image) {
  for (std::size_t i = 0; i < image.size(); i += 2)
    if (image[i] == 0x00 || image[i] == 0xFF) image[i] = 0x20;
  return image;
}

ImportResult ImportBytes(const std::vector<std::uint8_t>& bytes, TextEncoding encoding, bool crop) {
  return ImportAnsiText(bytes, ImportOptions{encoding, crop});
}

// A record of width 80 with these flags, and the 0x1A before it.
std::vector<std::uint8_t> SauceOf80(std::uint8_t flags) {
  std::vector<std::uint8_t> block{kEndOfFileByte};
  const std::string id = "SAUCE00";
  std::vector<std::uint8_t> record(kSauceBytes, ' ');
  std::copy(id.begin(), id.end(), record.begin());
  record[94] = 1;  // character text
  record[95] = 1;  // ANSI
  record[96] = 80;
  record[97] = 0;
  record[104] = 0;  // no comments
  record[105] = flags;
  block.insert(block.end(), record.begin(), record.end());
  return block;
}

// The SAUCE check: text + record against the text wrapped at 80.
void CheckSauce(std::span<const std::uint8_t> text, bool crop, bool ice) {
  if (std::find(text.begin(), text.end(), kEndOfFileByte) != text.end()) return;  // the text would end early
  if (SplitSauce(text).record) return;  // the text ends in a record of its own
  std::vector<std::uint8_t> withRecord(text.begin(), text.end());
  const std::vector<std::uint8_t> record = SauceOf80(ice ? 1 : 0);
  withRecord.insert(withRecord.end(), record.begin(), record.end());
  std::vector<std::uint8_t> wrapped{0x1B, '[', '?', '7', 'h'};
  wrapped.insert(wrapped.end(), text.begin(), text.end());
  const ImportResult a = ImportBytes(withRecord, TextEncoding::Utf8, crop);
  const ImportResult b = ImportBytes(wrapped, TextEncoding::CodePage437, crop);
  FUZZ_CHECK(a.sauce, "a whole record at the end was not found");
  // The text itself may turn iCE colours on (ESC [ ? 33 h); the record's flag adds to that.
  FUZZ_CHECK(a.iceColours == (ice || b.iceColours), "the record's iCE flag did not show through");
  FUZZ_CHECK(!b.sauce, "a record found in a text without one");
  FUZZ_CHECK(a.error.empty() == b.error.empty(), "a record changed whether the text imports: " + a.error + b.error);
  FUZZ_CHECK(a.image == b.image, "a record of width 80 did not wrap as at 80 columns");
}

// The tall art check: the text as tall art against the text as a screen.
void CheckTall(std::span<const std::uint8_t> text, const ImportOptions& options) {
  ImportOptions tallOptions = options;
  tallOptions.tall = true;
  const ImportResult tall = ImportAnsiText(text, tallOptions);
  const ImportResult screen = ImportAnsiText(text, options);
  if (!tall.error.empty()) {
    FUZZ_CHECK(tall.error.rfind("line ", 0) == 0, "a reason without its line: " + tall.error);
    FUZZ_CHECK(!screen.error.empty(), "a screen that tall art refuses: " + tall.error);
    return;
  }
  FUZZ_CHECK(tall.rows >= 0 && tall.rows <= kMaxArtRows, "tall art of " + std::to_string(tall.rows) + " rows");
  FUZZ_CHECK(tall.cells.size() == static_cast<std::size_t>(tall.rows) * 160, "tall art's cells are not its rows");
  FUZZ_CHECK(tall.image == ArtScreen(tall, 0), "tall art's image is not its first screen");
  // A text that fits a screen whole (cropping aside, which keeps the top of
  // art that goes on below, where tall art's screen has scrolled on).
  ImportOptions whole = options;
  whole.crop = false;
  if (const ImportResult fits = ImportAnsiText(text, whole); fits.error.empty())
    FUZZ_CHECK(tall.image == fits.image && tall.replaced == fits.replaced && tall.sauce == fits.sauce,
               "a text that is a screen gave another one as tall art");
  for (int row = 0; row < tall.rows; row += slidaroo::kImageRows) {
    const Image piece = ArtScreen(tall, row);
    FUZZ_CHECK(std::equal(piece.begin(),
                          piece.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                              piece.size(), tall.cells.size() - static_cast<std::size_t>(row) * 160)),
                          tall.cells.begin() + static_cast<std::ptrdiff_t>(row) * 160),
               "a screen of tall art is not its rows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t choice = input.Byte();
  const auto encoding = (choice & 1) ? TextEncoding::CodePage437 : TextEncoding::Utf8;
  const bool crop = (choice & 8) != 0;
  const std::span<const std::uint8_t> rest = input.Rest();
  if (choice & 16) {
    CheckSauce(rest, crop, (choice & 32) != 0);
    return 0;
  }
  const bool art = (choice & 64) != 0;
  if (choice & 128) {
    CheckTall(rest, ImportOptions{encoding, crop, art});
    return 0;
  }
  const ImportResult first = ImportAnsiText(rest, ImportOptions{encoding, crop, art});
  if (!crop && first.error.empty()) {
    const ImportResult cropped = ImportAnsiText(rest, ImportOptions{encoding, true, art});
    FUZZ_CHECK(cropped.error.empty() && cropped.image == first.image, "cropping changed a screen that fits");
  }
  if (!first.error.empty()) {
    FUZZ_CHECK(first.error.rfind("line ", 0) == 0, "a reason without its line: " + first.error);
    FUZZ_CHECK(first.image == Image{}, "a failed import kept an image");
    return 0;
  }
  FUZZ_CHECK(first.replaced >= 0, "a negative count of replaced characters");

  // Back out with the colours the import can read exactly, and in again.
  const auto depth = (choice & 2) ? slidaroo::ColourDepth::Ansi16 : slidaroo::ColourDepth::TrueColour;
  const std::string text = ScreenAsText(first.image, depth);
  const ImportResult second = ImportAnsiText(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), TextEncoding::Utf8);
  FUZZ_CHECK(second.error.empty(), "the tool's own text did not import: " + second.error);
  FUZZ_CHECK(second.replaced == 0, "the tool's own text had characters without a glyph");
  FUZZ_CHECK(BlanksAlike(second.image) == BlanksAlike(first.image), "a screen changed on its way out and back in");
  return 0;
}
