// No input crashes the tool: mangled captures, screen sources, fonts and
// pictures each end in a result or a clear error. Runs under the sanitizers.
#include <gtest/gtest.h>

#include <random>

#include "import/ansi_import.h"
#include "kit/console_font.h"
#include "playback/screen_image.h"
#include "export/png_file.h"
#include "import/screen_source.h"
#include "kit/tool_files.h"

namespace slidaroo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Variants of a seed: bytes changed, inserted, cut out, and the end cut off.
class Mangler {
 public:
  // A fixed seed gives the same run of variants each time, so a failing round can be repeated.
  explicit Mangler(unsigned seed) : random_(seed) {}
  // Works on a copy, each edit applying to the result of the one before. A byte may be replaced by
  // its own value, so a variant can equal its seed.
  Bytes Mangle(const Bytes& seed) {
    Bytes b = seed;
    const int edits = Pick(1, 6);
    // Stops once the data is empty, as a cut at 0 leaves it: the range 0 to -1 in the next pick
    // would be invalid.
    for (int i = 0; i < edits && !b.empty(); ++i) {
      const auto at = static_cast<std::size_t>(Pick(0, static_cast<int>(b.size()) - 1));
      switch (Pick(0, 3)) {
        case 0: b[at] = static_cast<std::uint8_t>(Pick(0, 255)); break;
        case 1: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(Pick(0, 255))); break;
        case 2: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
        // Keeps the first `at` bytes: at 3, ten bytes become three.
        default: b.resize(at); break;
      }
    }
    return b;
  }

 private:
  // Both ends are included, hence the size - 1 above.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::mt19937 random_;
};

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(ToolRobustness, MangledCapturesGiveAScreenOrAnError) {
  // Valid before mangling: 16, 256 and 24-bit colours, multi-byte UTF-8, tabs, cursor and erase
  // sequences, and a hyperlink whose two parts end in ST and in BEL.
  const Bytes seed = Of("\x1b[1;33;44m Title \x1b[0m\n\x1b[38;5;130m─┼─\x1b[48;2;1;2;3m é\t\x1b[3Cx\x1b[K\r\n"
                        "\x1b]8;;http://x\x1b\\link\x1b]8;;\x07\n");
  Mangler mangler(7);
  for (int i = 0; i < 4000; ++i) {
    const Bytes input = mangler.Mangle(seed);
    for (const auto encoding : {slidekit::TextEncoding::Utf8, slidekit::TextEncoding::CodePage437}) {
      const slidekit::ImportResult r = slidekit::ImportAnsiText(input, encoding);
      if (r.error.empty()) {
        EXPECT_GE(r.replaced, 0);
      } else {
        // Searching back from position 0 matches only at the start, so the message must open with
        // the line it concerns.
        EXPECT_EQ(r.error.rfind("line ", 0), 0u) << r.error;
      }
    }
  }
}

TEST(ToolRobustness, MangledScreenSourcesGiveAScreenFileOrAnError) {
  const Bytes seed = Of("format 2408\nkey B 1F\nkey f 30 01 # field\nfill B\ntext\n╔═ Print\n\n  Copies: 2\nend\n"
                        "colours\nB\n\nBBBBBBBBBBff\nend\nglyphs 0 0\n");
  const Bytes rawSeed = Of("key . 07\ntext\nhello\nend\npairs 3 4 blink\nglyphs 8 0\n");
  Mangler mangler(11);
  for (int i = 0; i < 4000; ++i) {
    // Odd rounds take the window source, even ones the source without a format line.
    const Bytes input = mangler.Mangle(i % 2 ? seed : rawSeed);
    // The size is passed along because a mangled source may contain zero bytes. The view borrows
    // from `input`, which outlives the call.
    const slidekit::ComposeResult r =
        slidekit::ComposeScreen(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    // Exactly one of the two is filled: never both, never neither.
    EXPECT_NE(r.file.empty(), r.error.empty());
    if (!r.file.empty()) {
      EXPECT_TRUE(FindScreenFormat(static_cast<std::int64_t>(r.file.size())).has_value());
    }
  }
}

TEST(ToolRobustness, MangledFontsAndPicturesAreRefusedCleanly) {
  const Bytes font = slidekit::ReadInput(slidekit::DefaultFontPath());
  slidekit::Picture small(3, 2, {1, 2, 3});
  const Bytes png = slidekit::EncodePng(small);
  // The unmangled picture must decode first, or the refusals below would prove nothing.
  EXPECT_EQ(slidekit::DecodePng(png).pixels, small.pixels);
  Mangler mangler(13);
  for (int i = 0; i < 1500; ++i) {
    try {
      // A variant may still be accepted, so no throw is required. Any exception other than
      // ToolError escapes the catch and fails the test.
      slidekit::ReadConsoleFont(mangler.Mangle(font));
    } catch (const slidekit::ToolError& e) {
      EXPECT_FALSE(e.message.empty());
    }
    try {
      const slidekit::Picture p = slidekit::DecodePng(mangler.Mangle(png));
      // Widened before multiplying, so that large dimensions cannot overflow an int.
      EXPECT_EQ(p.pixels.size(), static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    } catch (const slidekit::ToolError& e) {
      EXPECT_FALSE(e.message.empty());
    }
  }
}

}  // namespace
}  // namespace slidaroo
