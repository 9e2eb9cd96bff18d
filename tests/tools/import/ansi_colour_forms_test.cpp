// The sixteen colours written every way a terminal text writes them: by SGR
// number (30-37 and 90-97, 40-47 and 100-107) and by 256-colour index 0-15,
// with semicolons or colons, all giving the same PC colour.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "import/ansi_import.h"

namespace slidaroo {
namespace {

using slidekit::ImportAnsiText;
using slidekit::TextEncoding;

// The attribute of the first cell of the text.
int FirstAttribute(const std::string& text) {
  const slidekit::ImportResult result =
      ImportAnsiText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, TextEncoding::Utf8);
  EXPECT_EQ(result.error, "") << text;
  return result.image[1];
}

// ANSI black, red, green, yellow, blue, magenta, cyan, white as PC colours.
constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

TEST(ToolFromAnsi, EachOfTheSixteenColoursIsOneColourHoweverWritten) {
  for (int n = 0; n < 16; ++n) {
    const std::string number = std::to_string(n);
    const int pc = kPcOfAnsi[static_cast<std::size_t>(n & 7)];
    // A foreground keeps its brightness; a background has eight colours, a
    // bright one its dark half (as 100-107 have always given).
    const int foreground = pc + (n & 8), background = pc;
    const std::string bySgrForeground = std::to_string(n < 8 ? 30 + n : 90 + n - 8);
    const std::string bySgrBackground = std::to_string(n < 8 ? 40 + n : 100 + n - 8);
    for (const std::string& form : {bySgrForeground, "38;5;" + number, "38:5:" + number})
      EXPECT_EQ(FirstAttribute("\x1b[" + form + "mX"), foreground) << "foreground " << n << " as " << form;
    for (const std::string& form : {bySgrBackground, "48;5;" + number, "48:5:" + number})
      EXPECT_EQ(FirstAttribute("\x1b[" + form + "mX"), background << 4 | 7) << "background " << n << " as " << form;
    // Both at once, in one sequence and in two.
    EXPECT_EQ(FirstAttribute("\x1b[38;5;" + number + ";48;5;" + number + "mX"), background << 4 | foreground);
    EXPECT_EQ(FirstAttribute("\x1b[" + bySgrForeground + "m\x1b[" + bySgrBackground + "mX"),
              background << 4 | foreground);
  }
}

TEST(ToolFromAnsi, OtherIndicesAndTrueColourStillGoToTheNearestPcColour) {
  const struct {
    std::string sequence;
    int attribute;
  } cases[] = {
      {"38;5;196", 0x04},          // the cube's pure red: nearer red than bright red
      {"48;5;196", 0x47},          // as a background: red
      {"38;5;21", 0x01},           // and its pure blue, blue
      {"38;5;232", 0x00},          // the darkest grey of the ramp: black
      {"38;5;255", 0x0F},          // the lightest: white
      {"38;2;255;255;85", 0x0E},   // yellow
      {"48;2;0;0;170", 0x17},      // blue
  };
  for (const auto& c : cases) EXPECT_EQ(FirstAttribute("\x1b[" + c.sequence + "mX"), c.attribute) << c.sequence;
}

}  // namespace
}  // namespace slidaroo
