// Pictures of screens: the font found through its Unicode table, each cell's
// glyph in the exact palette, and the layout of a contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/code_page_437.h"
#include "kit/console_font.h"
#include "support/playback_test_support.h"
#include "export/png_file.h"
#include "export/screen_picture.h"
#include "cli/command_table.h"
#include "kit/tool_files.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::Picture;

Picture ReadPicture(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return slidekit::DecodePng(Bytes{std::istreambuf_iterator<char>(in), {}});
}

// The sixteen colours as the PC adapter shows them.
constexpr Rgb kExpectedPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// The VGA font's letter A, top row first.
constexpr std::uint8_t kGlyphA[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                      0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};

// Checks the 8 x 16 pixels of the cell at (row, column) of a screen drawn at (x, y).
void ExpectCell(const Picture& p, int x, int y, int row, int column, const std::uint8_t (&bits)[16], Rgb fg, Rgb bg) {
  for (int dy = 0; dy < 16; ++dy)
    for (int dx = 0; dx < 8; ++dx) {
      const Rgb expected = (bits[dy] & (0x80 >> dx)) ? fg : bg;
      ASSERT_EQ(p.At(x + column * 8 + dx, y + row * 16 + dy), expected) << "pixel " << dx << "," << dy;
    }
}

constexpr std::uint8_t kSolid[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kEmpty[16] = {};

TEST(ToolPng, DrawsEachCellsGlyphInTheExactPalette) {
  InFreshFolder folder;
  WriteBytes("s0.scp", RawScreen([](int r, int c) -> std::pair<std::uint8_t, std::uint8_t> {
               if (r == 0 && c == 0) return {'A', 0x1E};
               if (r == 1 && c < 16) return {0xDB, static_cast<std::uint8_t>(c)};         // full blocks
               if (r == 2 && c < 8) return {' ', static_cast<std::uint8_t>(c << 4 | 15)};  // backgrounds
               if (r == 3 && c == 0) return {'A', 0x8C};  // blinking: drawn visible
               return {0x00, 0x07};
             }));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "-o", "s0.png"}, io), 0) << io.err;
  const Picture p = ReadPicture("s0.png");
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  ExpectCell(p, 0, 0, 0, 0, kGlyphA, kExpectedPalette[14], kExpectedPalette[1]);
  for (int c = 0; c < 16; ++c) ExpectCell(p, 0, 0, 1, c, kSolid, kExpectedPalette[c], kExpectedPalette[0]);
  for (int c = 0; c < 8; ++c) ExpectCell(p, 0, 0, 2, c, kEmpty, kExpectedPalette[15], kExpectedPalette[c]);
  ExpectCell(p, 0, 0, 3, 0, kGlyphA, kExpectedPalette[12], kExpectedPalette[0]);
  ExpectCell(p, 0, 0, 24, 79, kEmpty, kExpectedPalette[7], kExpectedPalette[0]);
}

// The VGA font's horizontal line (0xC4) and dark shade (0xB2).
constexpr std::uint8_t kGlyphLine[16] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kGlyphDarkShade[16] = {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77,
                                              0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77};

// --dots 9: 720 x 400, each cell nine dots wide. The ninth column is the
// background, but the line-drawing glyphs 0xC0-0xDF repeat their eighth, so
// that a row of lines (and of full blocks) joins; a letter and a shade, whose
// eighth column is set in places, are not extended.
TEST(ToolPng, NineDotCellsJoinTheLineDrawingGlyphsAlone) {
  InFreshFolder folder;
  WriteBytes("s0.scp", RawScreen([](int r, int c) -> std::pair<std::uint8_t, std::uint8_t> {
               if (r == 0 && c == 0) return {'A', 0x1E};
               if (r == 0 && c >= 1 && c <= 3) return {0xC4, 0x1E};
               if (r == 0 && c == 4) return {0xDB, 0x1E};
               if (r == 0 && c == 5) return {0xB2, 0x1E};
               if (r == 24 && c == 79) return {0xC4, 0x4F};
               return {0x00, 0x07};
             }));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "-o", "nine.png", "--dots", "9"}, io), 0) << io.err;
  const Picture p = ReadPicture("nine.png");
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  const Rgb yellow = kExpectedPalette[14], blue = kExpectedPalette[1], black = kExpectedPalette[0];
  // Each cell's nine columns by hand: the glyph's eight, then the ninth.
  const auto expectCell = [&](int row, int column, const std::uint8_t (&bits)[16], bool ninthRepeats, Rgb fg, Rgb bg) {
    for (int dy = 0; dy < 16; ++dy)
      for (int dx = 0; dx < 9; ++dx) {
        const bool ink = dx < 8 ? (bits[dy] & (0x80 >> dx)) != 0 : ninthRepeats && (bits[dy] & 1) != 0;
        ASSERT_EQ(p.At(column * 9 + dx, row * 16 + dy), ink ? fg : bg)
            << "cell " << row << "," << column << " pixel " << dx << "," << dy;
      }
  };
  expectCell(0, 0, kGlyphA, false, yellow, blue);
  for (int c = 1; c <= 3; ++c) expectCell(0, c, kGlyphLine, true, yellow, blue);
  expectCell(0, 4, kSolid, true, yellow, blue);
  expectCell(0, 5, kGlyphDarkShade, false, yellow, blue);
  expectCell(0, 6, kEmpty, false, kExpectedPalette[7], black);
  expectCell(24, 79, kGlyphLine, true, kExpectedPalette[15], kExpectedPalette[4]);
  // The line runs unbroken from the first line cell to the block's end.
  for (int x = 9; x < 5 * 9; ++x) ASSERT_EQ(p.At(x, 7), yellow) << x;
  // A's ninth column, and the shade's, where its eighth is ink, stay blue.
  for (int dy = 0; dy < 16; ++dy) {
    ASSERT_EQ(p.At(8, dy), blue);
    ASSERT_EQ(p.At(5 * 9 + 8, dy), blue);
  }

  // Eight dots stay the default, byte for byte the same as --dots 8.
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "-o", "eight.png"}, io), 0) << io.err;
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "-o", "eight-again.png", "--dots", "8"}, io), 0) << io.err;
  EXPECT_EQ(ReadPicture("eight.png").width, 640);
  std::ifstream eight("eight.png", std::ios::binary), again("eight-again.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(eight), {}), std::string(std::istreambuf_iterator<char>(again), {}));
  // A contact sheet of nine-dot screens has tiles 720 wide.
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "s0.scp", "-o", "sheet.png", "--dots", "9"}, io), 0) << io.err;
  EXPECT_EQ(ReadPicture("sheet.png").width, 16 + 2 * (720 + 16));
}

// --dots is 8 or 9, for every picture.
TEST(ToolPng, RefusesOtherDotsInOneLine) {
  InFreshFolder folder;
  WriteBytes("s0.scp", RawScreen([](int, int) { return std::pair<std::uint8_t, std::uint8_t>{'x', 0x07}; }));
  for (const std::string command : {"png", "gif", "html"})
    for (const std::string dots : {"7", "0", "10", "-9", "nine", "9.0", ""}) {
      SCOPED_TRACE(command + " --dots [" + dots + "]");
      slidekit::ToolIo io;
      EXPECT_EQ(slidekit::RunTool({command, command == "png" ? "s0.scp" : ".", "-o", "out", "--dots", dots}, io), 2);
      EXPECT_NE(io.err.find("--dots takes 8 or 9, not"), std::string::npos) << io.err;
      EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
      EXPECT_FALSE(std::filesystem::exists("out"));
    }
}

TEST(ToolPng, DrawsMonochromeHalvesAsAMonochromeDisplay) {
  InFreshFolder folder;
  const ScreenFormat& full = kScreenFormats[1];
  WriteBytes("s0.scp", WindowFile(full, [](int, int) { return std::pair<std::uint8_t, std::uint8_t>{'A', 0x1E}; },
                                  [](int r, int) {
                                    const std::uint8_t mono[] = {0x70, 0x01, 0x0F, 0x00};
                                    return std::pair<std::uint8_t, std::uint8_t>{'A', mono[r % 4]};
                                  }));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"png", "--mono", "s0.scp", "-o", "mono.png"}, io), 0) << io.err;
  const Picture p = ReadPicture("mono.png");
  const Rgb black{0, 0, 0}, grey{0xAA, 0xAA, 0xAA}, white{0xFF, 0xFF, 0xFF};
  ExpectCell(p, 0, 0, 0, 0, kGlyphA, black, grey);  // reverse video
  std::uint8_t underlined[16];
  std::copy(std::begin(kGlyphA), std::end(kGlyphA), underlined);
  underlined[14] = 0xFF;
  ExpectCell(p, 0, 0, 1, 0, underlined, grey, black);
  ExpectCell(p, 0, 0, 2, 0, kGlyphA, white, black);  // bright
  ExpectCell(p, 0, 0, 3, 0, kEmpty, grey, black);    // nothing shows
}

// A window-format file plays with the player's notice on row 23, and so it is
// drawn; --no-notice draws the file's own cells. A raw screen has no notice.
TEST(ToolPng, DrawsTheWindowNoticeAsTheShowPresentsIt) {
  InFreshFolder folder;
  auto letters = [](std::uint8_t attribute) {
    return [attribute](int, int) { return std::pair<std::uint8_t, std::uint8_t>{'A', attribute}; };
  };
  WriteBytes("s0.scp", WindowFile(kScreenFormats[1], letters(0x1E), letters(0x07)));
  WriteBytes("s1.scp", RawScreen(letters(0x1E)));
  const slidekit::CodePageFont font = slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath()));
  const std::string notice = " Image file displayed in position used by Tovik Choosely ";
  auto expectRow23 = [&](const Picture& p, int x, int y, bool withNotice, Rgb ink) {
    for (int column = 0; column < 80; ++column) {
      const bool inNotice = withNotice && column >= 12 && column < 12 + static_cast<int>(notice.size());
      const std::uint8_t character = inNotice ? static_cast<std::uint8_t>(notice[static_cast<std::size_t>(column - 12)]) : 'A';
      std::uint8_t bits[16];
      std::copy(font.glyphs[character].begin(), font.glyphs[character].end(), bits);
      ExpectCell(p, x, y, 22, column, bits, inNotice ? ink : kExpectedPalette[14],
                 inNotice ? kExpectedPalette[0] : kExpectedPalette[1]);
    }
  };
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "-o", "notice.png"}, io), 0) << io.err;
  expectRow23(ReadPicture("notice.png"), 0, 0, true, kExpectedPalette[15]);
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "--no-notice", "-o", "bare.png"}, io), 0) << io.err;
  expectRow23(ReadPicture("bare.png"), 0, 0, false, {});
  ASSERT_EQ(slidekit::RunTool({"png", "s1.scp", "-o", "raw.png"}, io), 0) << io.err;
  expectRow23(ReadPicture("raw.png"), 0, 0, false, {});

  // On the contact sheet likewise; the raw screen after it covers the notice.
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "s1.scp", "-o", "sheet.png"}, io), 0) << io.err;
  const Picture sheet = ReadPicture("sheet.png");
  const slidekit::SheetLayout layout{2};
  expectRow23(sheet, layout.TileX(0), layout.TileY(0) + slidekit::SheetLayout::kLabelHeight, true, kExpectedPalette[15]);
  expectRow23(sheet, layout.TileX(1), layout.TileY(1) + slidekit::SheetLayout::kLabelHeight, false, {});

  // A monochrome display shows the notice bright.
  ASSERT_EQ(slidekit::RunTool({"png", "s0.scp", "--mono", "-o", "mono.png"}, io), 0) << io.err;
  const Picture mono = ReadPicture("mono.png");
  std::uint8_t bitsI[16];
  std::copy(font.glyphs['I'].begin(), font.glyphs['I'].end(), bitsI);
  ExpectCell(mono, 0, 0, 22, 13, bitsI, Rgb{0xFF, 0xFF, 0xFF}, Rgb{0, 0, 0});
}

// A show's contact sheet: the banner first, screens by number, each laid over
// the ones before, three to a row, each under its name.
TEST(ToolPng, LaysOutAContactSheetInShowOrder) {
  InFreshFolder folder;
  auto plain = [](std::uint8_t attribute) {
    return [attribute](int, int) { return std::pair<std::uint8_t, std::uint8_t>{' ', attribute}; };
  };
  WriteBytes("Banner.scp", RawScreen(plain(0x10)));
  WriteBytes("s10.scp", RawScreen(plain(0x40)));
  WriteBytes("s2.scp", WindowFile(kScreenFormats[4], plain(0x20), plain(0x70)));  // rows 0-10, columns 20-79
  WriteBytes("s9.scp", RawScreen(plain(0x30)));
  slidekit::ToolIo io;
  ASSERT_EQ(slidekit::RunTool({"png", "s10.scp", "s9.scp", "s2.scp", "Banner.scp", "-o", "sheet.png"}, io), 0)
      << io.err;
  const Picture p = ReadPicture("sheet.png");
  const slidekit::SheetLayout layout{4};
  ASSERT_EQ(p.width, 16 + 3 * (640 + 16));
  ASSERT_EQ(p.height, 16 + 2 * (20 + 400 + 16));
  ASSERT_EQ(p.width, layout.Width());
  ASSERT_EQ(p.height, layout.Height());

  // Tile k's screen starts 20 pixels under its label.
  auto screenPixel = [&](int k, int x, int y) { return p.At(layout.TileX(k) + x, layout.TileY(k) + 20 + y); };
  EXPECT_EQ(layout.TileX(1), 16 + 656);
  EXPECT_EQ(layout.TileY(3), 16 + 436);
  EXPECT_EQ(screenPixel(0, 0, 0), kExpectedPalette[1]);        // Banner
  EXPECT_EQ(screenPixel(1, 20 * 8, 0), kExpectedPalette[2]);   // s2's window ...
  EXPECT_EQ(screenPixel(1, 19 * 8, 0), kExpectedPalette[1]);   // ... over the banner
  EXPECT_EQ(screenPixel(1, 639, 11 * 16), kExpectedPalette[1]);
  EXPECT_EQ(screenPixel(2, 639, 399), kExpectedPalette[3]);    // s9 before s10
  EXPECT_EQ(screenPixel(3, 0, 0), kExpectedPalette[4]);
  EXPECT_EQ(p.At(layout.TileX(2) + 640 + 8, layout.TileY(2) + 100), slidekit::kSheetBackground);
  EXPECT_EQ(p.At(5, 5), slidekit::kSheetBackground);

  // Each label is its file's name in the font, white on the sheet.
  const slidekit::CodePageFont font = slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath()));
  const std::string names[] = {"Banner.scp", "s2.scp", "s9.scp", "s10.scp"};
  for (int k = 0; k < 4; ++k) {
    const std::string& name = names[k];
    for (int i = 0; i < 12; ++i)
      for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 8; ++dx) {
          const bool ink = i < static_cast<int>(name.size()) &&
                           (font.glyphs[static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)])][static_cast<std::size_t>(dy)] & (0x80 >> dx));
          ASSERT_EQ(p.At(layout.TileX(k) + i * 8 + dx, layout.TileY(k) + dy),
                    ink ? slidekit::kLabelColour : slidekit::kSheetBackground)
              << name << " glyph " << i;
        }
  }
}

// A PSF 1 font whose glyphs are in no particular order: each byte's glyph is
// found through the Unicode table, never by its index.
Bytes ScrambledFont(bool withTable, int height = 16) {
  Bytes font = {0x36, 0x04, static_cast<std::uint8_t>(withTable ? 0x02 : 0x00), static_cast<std::uint8_t>(height)};
  for (int g = 0; g < 256; ++g)
    for (int row = 0; row < height; ++row) font.push_back(static_cast<std::uint8_t>(g));
  if (!withTable) return font;
  for (int g = 0; g < 256; ++g) {
    const char32_t u = kCodePage437[static_cast<std::size_t>(255 - g)];
    font.push_back(static_cast<std::uint8_t>(u & 0xFF));
    font.push_back(static_cast<std::uint8_t>(u >> 8));
    font.push_back(0xFF);
    font.push_back(0xFF);
  }
  return font;
}

TEST(ToolConsoleFont, FindsEachGlyphThroughTheUnicodeTable) {
  const slidekit::CodePageFont font = slidekit::ReadConsoleFont(ScrambledFont(true));
  for (int b = 1; b < 255; ++b) {
    if (b == 0x20) continue;  // 0x00, 0x20 and 0xFF share the blank's glyph
    ASSERT_EQ(font.glyphs[static_cast<std::size_t>(b)][0], 255 - b) << b;
  }
  EXPECT_EQ(font.glyphs[0], font.glyphs[0x20]);
  EXPECT_EQ(font.glyphs[0xFF], font.glyphs[0x20]);
  EXPECT_TRUE(font.missing.empty());

  // The installed VGA font, gzip-compressed, has every glyph of the code page.
  const slidekit::CodePageFont vga = slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath()));
  EXPECT_TRUE(vga.missing.empty());
  EXPECT_TRUE(std::equal(std::begin(kGlyphA), std::end(kGlyphA), vga.glyphs['A'].begin()));
}

TEST(ToolConsoleFont, RefusesFilesThatAreNotAnEightBySixteenFontWithATable) {
  Bytes cut = ScrambledFont(true);
  cut.resize(3000);
  Bytes gzipCut = slidekit::ReadInput(slidekit::DefaultFontPath());
  gzipCut.resize(gzipCut.size() / 2);
  const struct {
    Bytes file;
    std::string says;
  } cases[] = {
      {Bytes{}, "not a PSF console font"},
      {Bytes(100, 0x41), "not a PSF console font"},
      {ScrambledFont(false), "no Unicode table"},
      {ScrambledFont(true, 14), "8 x 14, not 8 x 16"},
      {cut, "cut short"},
      {gzipCut, "not a whole gzip file"},
  };
  for (const auto& c : cases) {
    try {
      slidekit::ReadConsoleFont(c.file);
      ADD_FAILURE() << "accepted, expected: " << c.says;
    } catch (const slidekit::ToolError& e) {
      EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
    }
  }
}

}  // namespace
}  // namespace slidaroo
