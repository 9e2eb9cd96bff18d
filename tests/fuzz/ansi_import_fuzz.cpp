// The screen-file tool's ANSI import on any text, as UTF-8 or as code page 437
// bytes. Holds when an import either fails with a line-numbered reason and an
// empty image or succeeds with no reason, and a screen that imported comes back
// the same when it is written out as terminal text and imported again (blank
// glyphs aside, which show alike).
//
// Input: one byte of choices (bit 0 code page 437, bits 1-2 the colour depth of
// the round trip), then the text.
#include <cstdint>
#include <optional>

#include "ansi_export.h"
#include "ansi_import.h"
#include "fuzz_support.h"

using namespace slidekit;
using slidaroo::fuzz::InputReader;

namespace {

// 0x00 and 0xFF show as blanks, as 0x20 does.
Image BlanksAlike(Image image) {
  for (std::size_t i = 0; i < image.size(); i += 2)
    if (image[i] == 0x00 || image[i] == 0xFF) image[i] = 0x20;
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t choice = input.Byte();
  const auto encoding = (choice & 1) ? TextEncoding::CodePage437 : TextEncoding::Utf8;
  const ImportResult first = ImportAnsiText(input.Rest(), encoding);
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
