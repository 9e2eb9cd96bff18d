// The renderer's bytes fed to a real terminal emulator: what it shows must be
// what the video memory holds, glyph by glyph and colour by colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include "console/code_page_437.h"
#include "console/cell_look.h"
#include "terminal/screen_renderer.h"
#include "capture/vterm_screen.h"

namespace slidaroo {
namespace {

using slidekit::VtermCell;
using slidekit::VtermScreen;

constexpr ColourDepth kColourDepths[] = {ColourDepth::Ansi16, ColourDepth::Palette256, ColourDepth::TrueColour};

std::string GlyphText(std::uint8_t byte) { return std::string(GlyphUtf8(byte)); }

// The bytes with every CSI sequence taken out.
std::string WithoutSequences(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';' || bytes[i] == '?'))
        ++i;
      continue;  // bytes[i] is the final byte
    }
    out += bytes[i];
  }
  return out;
}

int ChannelGap(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// Entries 16-255 of the 256-colour palette of xterm: a 6x6x6 cube, then 24 greys.
Rgb Xterm256(int index) {
  if (index < 16 || index > 255) return {1, 2, 3};  // not from the cube or the ramp
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const auto level = [](int i) { return static_cast<std::uint8_t>(i == 0 ? 0 : 55 + 40 * i); };
  const int i = index - 16;
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

// A screen of all 256 bytes (rows 0-3 of 64 cells) over a light grey blank page.
VideoMemory AllBytes(std::uint8_t attribute) {
  VideoMemory video;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, 0x20, 0x07);
  for (int b = 0; b < 256; ++b) video.Put(b / 64, b % 64, static_cast<std::uint8_t>(b), attribute);
  return video;
}

TEST(TerminalRenderer, ShowsEveryByteAsItsGlyphAndNeverAsAControl) {
  for (ColourDepth depth : {ColourDepth::Monochrome, ColourDepth::Ansi16, ColourDepth::Palette256, ColourDepth::TrueColour}) {
    SCOPED_TRACE(static_cast<int>(depth));
    VideoMemory video = AllBytes(0x07);
    ScreenRenderer renderer(depth);
    const std::string bytes = renderer.Update(video, {5, 1}, true);
    for (char ch : WithoutSequences(bytes)) {
      const auto u = static_cast<unsigned char>(ch);
      EXPECT_FALSE(u < 0x20 || u == 0x7F) << "control byte " << int(u) << " reached the terminal";
    }
    VtermScreen term(25, 80);
    term.Feed(bytes);
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(term.Cell(b / 64, b % 64).text, GlyphText(static_cast<std::uint8_t>(b))) << "byte " << b;
    EXPECT_TRUE(video.touched.none());
  }
}

TEST(TerminalRenderer, ShowsAllColourPairsInEachDepth) {
  for (ColourDepth depth : kColourDepths) {
    SCOPED_TRACE(static_cast<int>(depth));
    VideoMemory video;
    for (int a = 0; a < 128; ++a) video.Put(a / 16, a % 16 * 2, a % 2 ? std::uint8_t{0x41} : std::uint8_t{0xDB}, static_cast<std::uint8_t>(a));
    ScreenRenderer renderer(depth);
    VtermScreen term(25, 80);
    term.Feed(renderer.Update(video, {1, 1}, true));
    std::set<int> indices;
    for (int a = 0; a < 128; ++a) {
      const VtermCell cell = term.Cell(a / 16, a % 16 * 2);
      const Rgb fg = kPcPalette[a & 15], bg = kPcPalette[a >> 4];
      SCOPED_TRACE(a);
      if (depth == ColourDepth::Palette256) {
        // A close entry of the cube or the grey ramp, as xterm and its kin
        // define them (the emulator's own palette differs there).
        EXPECT_LE(ChannelGap(Xterm256(cell.paletteForeground), fg), 12);
        EXPECT_LE(ChannelGap(Xterm256(cell.paletteBackground), bg), 12);
        indices.insert(cell.paletteForeground);
      } else {
        EXPECT_EQ(cell.foreground, fg);
        EXPECT_EQ(cell.background, bg);
      }
      EXPECT_FALSE(cell.bold || cell.reverse || cell.underline || cell.defaultForeground || cell.defaultBackground);
    }
    if (depth == ColourDepth::Palette256) {
      EXPECT_EQ(indices.size(), 16u) << "two PC colours share an index";
    }
  }
}

TEST(TerminalRenderer, DrawsMonochromeAttributesAsAMonochromeAdapter) {
  struct Case {
    std::uint8_t attribute;
    bool visible, bold, underline, reverse;
  };
  // In one row, side by side, so that every change of rendition is tried.
  const Case cases[] = {
      {0x07, true, false, false, false},  {0x0F, true, true, false, false},   {0x00, false, false, false, false},
      {0x08, false, false, false, false}, {0x01, true, false, true, false},   {0x09, true, true, true, false},
      {0x07, true, false, false, false},  {0x70, true, false, false, true},   {0x78, true, true, false, true},
      {0x77, true, false, false, false},  {0x71, true, false, true, false},   {0x17, true, false, false, false},
      {0x88, false, false, false, false}, {0x1F, true, true, false, false},   {0x70, true, false, false, true},
      {0x02, true, false, false, false},  {0x41, true, false, true, false},   {0xF8, true, true, false, true},
  };
  VideoMemory video;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) video.Put(0, i, 'M', cases[i].attribute);
  ScreenRenderer renderer(ColourDepth::Monochrome);
  VtermScreen term(25, 80);
  term.Feed(renderer.Update(video, {2, 1}, true));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& k = cases[i];
    const VtermCell cell = term.Cell(0, i);
    SCOPED_TRACE(int(k.attribute));
    EXPECT_EQ(cell.text, k.visible ? "M" : " ");
    EXPECT_EQ(cell.bold, k.bold);
    EXPECT_EQ(cell.underline, k.underline);
    EXPECT_EQ(cell.reverse, k.reverse);
    EXPECT_TRUE(cell.defaultForeground && cell.defaultBackground) << "a monochrome display uses no colours";
  }
}

TEST(TerminalRenderer, BlinksOnlyBlinkingCellsAndCostsNothingWithoutThem) {
  for (ColourDepth depth : {ColourDepth::Monochrome, ColourDepth::Ansi16, ColourDepth::TrueColour}) {
    SCOPED_TRACE(static_cast<int>(depth));
    VideoMemory video;
    video.Put(3, 3, 'B', 0x8E);  // blinking yellow
    video.Put(3, 4, 'C', 0xF0);  // blinking, reverse video on a monochrome display
    video.Put(3, 5, 'S', 0x0E);  // steady
    ScreenRenderer renderer(depth);
    VtermScreen term(25, 80);
    term.Feed(renderer.Update(video, {1, 1}, true));
    EXPECT_TRUE(renderer.HasBlinkingCells());
    EXPECT_EQ(term.RowText(3).substr(3, 3), "BCS");

    const std::string hidden = renderer.Update(video, {1, 1}, false);
    term.Feed(hidden);
    EXPECT_EQ(term.RowText(3).substr(3, 3), "  S");
    EXPECT_EQ(WithoutSequences(hidden).find('S'), std::string::npos) << "a steady cell was sent again";
    if (depth == ColourDepth::Monochrome) {
      EXPECT_TRUE(term.Cell(3, 4).reverse);
    } else {
      EXPECT_EQ(term.Cell(3, 4).background, kPcPalette[7]);
    }

    term.Feed(renderer.Update(video, {1, 1}, true));
    EXPECT_EQ(term.RowText(3).substr(3, 3), "BCS");
  }
  VideoMemory steady;
  steady.Put(0, 0, 'A', 0x1E);
  steady.Put(0, 1, ' ', 0x87);  // a blinking blank looks the same in both phases
  ScreenRenderer renderer(ColourDepth::Ansi16);
  renderer.Update(steady, {1, 3}, true);
  EXPECT_FALSE(renderer.HasBlinkingCells());
  EXPECT_EQ(renderer.Update(steady, {1, 3}, false), "");
}

TEST(TerminalRenderer, SendsOnlyWhatChangedInFewBytes) {
  VideoMemory video;
  ScreenRenderer renderer(ColourDepth::Ansi16);
  video.Put(0, 0, 'A', 0x1E);
  EXPECT_EQ(renderer.Update(video, {1, 2}, true), "\x1b[H\x1b[0;93;44mA");
  EXPECT_EQ(renderer.Update(video, {1, 2}, true), "") << "nothing changed, nothing sent";

  // Next to the last glyph: no move; a gap over cells never drawn: an
  // absolute column; only the part of the rendition that changed.
  video.Put(0, 1, 'B', 0x1E);
  video.Put(0, 5, 'C', 0x1F);
  EXPECT_EQ(renderer.Update(video, {1, 7}, true), "\x1b[1;2HB\x1b[6G\x1b[97mC");

  // A short gap over cells shown in the current rendition is written again.
  video.Put(0, 0, 'a', 0x1E);
  video.Put(0, 2, 'c', 0x1E);
  EXPECT_EQ(renderer.Update(video, {1, 7}, true), "\x1b[H\x1b[93maBc\x1b[1;7H");
  // The same cell stored again, same look: the terminal already shows it.
  video.Put(0, 2, 'c', 0x1E);
  EXPECT_EQ(renderer.Update(video, {1, 7}, true), "");

  // Two rows: each row's update starts with an absolute move; the
  // bottom-right cell is written with autowrap off.
  video.Put(1, 0, 'x', 0x1F);
  video.Put(24, 79, 'z', 0x1F);
  EXPECT_EQ(renderer.Update(video, {1, 1}, true), "\x1b[2H\x1b[97mx\x1b[25;80H\x1b[?7lz\x1b[?7h\x1b[H");
}

TEST(TerminalRenderer, ClearsWhatLiesOutsideWhenTheScreenIsClearedOrFirstFullyWritten) {
  const auto junk = [](VtermScreen& t) {
    std::string fill;
    for (int r = 0; r < t.Rows(); ++r) fill += "\x1b[" + std::to_string(r + 1) + "H" + std::string(t.Columns(), '#');
    t.Feed(fill);
  };
  const auto outsideIsClear = [](const VtermScreen& t) {
    const VtermCell right = t.Cell(3, 90), below = t.Cell(27, 5);
    return right.text == " " && below.text == " " && right.defaultBackground && below.defaultBackground;
  };
  {  // written in two halves: the outside stays until the whole screen is written
    VtermScreen term(30, 100);
    junk(term);
    ScreenRenderer renderer(ColourDepth::TrueColour, 30, 100);
    VideoMemory video;
    for (int r = 0; r < 13; ++r)
      for (int c = 0; c < 80; ++c) video.Put(r, c, 'a', 0x17);
    term.Feed(renderer.Update(video, {1, 1}, true));
    EXPECT_EQ(term.Cell(3, 90).text, "#");
    EXPECT_EQ(term.Cell(20, 10).text, "#") << "cells not yet written keep what the terminal showed";
    for (int r = 13; r < 25; ++r)
      for (int c = 0; c < 80; ++c) video.Put(r, c, 'b', 0x17);
    term.Feed(renderer.Update(video, {1, 1}, true));
    EXPECT_TRUE(outsideIsClear(term));
    EXPECT_EQ(term.Cell(20, 10).text, "b");
    EXPECT_EQ(term.Cell(3, 10).text, "a");
  }
  {  // a later clear of the whole screen clears the outside again
    VtermScreen term(30, 100);
    ScreenRenderer renderer(ColourDepth::Ansi16, 30, 100);
    VideoMemory video;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) video.Put(r, c, ' ', 0x07);
    term.Feed(renderer.Update(video, {1, 1}, true));
    junk(term);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) video.Put(r, c, ' ', 0x1F);
    term.Feed(renderer.Update(video, {1, 1}, true));
    EXPECT_TRUE(outsideIsClear(term));
    EXPECT_EQ(term.Cell(24, 79).background, kPcPalette[1]);
  }
}

// Cells in the user's own colours are drawn in the terminal's default colours
// in every depth; the same attribute stored into video memory is the PC's.
TEST(TerminalRenderer, DrawsCellsInTheUsersColoursInTheTerminalsDefaultColours) {
  for (const ColourDepth depth :
       {ColourDepth::TrueColour, ColourDepth::Palette256, ColourDepth::Ansi16, ColourDepth::Monochrome}) {
    SCOPED_TRACE(static_cast<int>(depth));
    VideoMemory video;
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) {
        video.Put(r, c, r == 0 && c < 3 ? 'A' : ' ', 0x07);
        if (r >= 1) video.userColours.set(static_cast<std::size_t>(r * kScreenColumns + c));
      }
    video.Put(1, 5, 'U', 0x07);
    video.userColours.set(kScreenColumns + 5);  // text written in the user's colours
    VtermScreen term(25, 80);
    ScreenRenderer renderer(depth);
    term.Feed(renderer.Update(video, {1, 1}, true));
    const auto user = term.Cell(1, 5), cleared = term.Cell(20, 40), stored = term.Cell(0, 0);
    EXPECT_EQ(user.text, "U");
    EXPECT_TRUE(user.defaultForeground && user.defaultBackground);
    EXPECT_TRUE(cleared.defaultBackground);
    EXPECT_EQ(stored.text, "A");
    if (depth != ColourDepth::Monochrome) {
      EXPECT_FALSE(stored.defaultBackground || stored.defaultForeground) << "a stored 0x07 is the PC's grey on black";
    }
  }
}

TEST(TerminalRenderer, RepaintsFromVideoMemoryAfterEveryResize) {
  VideoMemory video;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) video.Put(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), 0x1E);
  ScreenRenderer renderer(ColourDepth::Palette256);
  VtermScreen term(25, 80);
  term.Feed(renderer.Update(video, {1, 1}, true));

  const auto showsVideo = [&](const VtermScreen& t) {
    for (int r = 0; r < std::min(t.Rows(), 25); ++r)
      for (int c = 0; c < std::min(t.Columns(), 80); ++c)
        if (t.Cell(r, c).text != std::string(1, static_cast<char>(video.Character(r, c)))) return false;
    return true;
  };
  for (auto [rows, columns] : {std::pair{12, 40}, std::pair{30, 120}, std::pair{25, 80}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    term.Resize(rows, columns);  // what an emulator keeps or reflows is its own business
    term.Feed("\x1b[H\x1b[2Jgarbage");
    renderer.Resize(rows, columns);
    term.Feed(renderer.Update(video, {1, 1}, true));
    EXPECT_TRUE(showsVideo(term));
    EXPECT_EQ(term.CursorRow(), 0);
  }
  // Changes made while the terminal was small show once it grows back.
  renderer.Resize(10, 10);
  video.Put(20, 70, '!', 0x1E);
  (void)renderer.Update(video, {1, 1}, true);
  renderer.Resize(25, 80);
  term.Feed(renderer.Update(video, {1, 1}, true));
  EXPECT_EQ(term.Cell(20, 70).text, "!");
}

TEST(TerminalRenderer, LeavesTheCursorWhereTheRunEnds) {
  struct Case {
    int terminalRows;
    Cursor cursor;
    bool interrupted;
    int row, column;  // the terminal's cursor, 0-based
    bool scrolled;
  };
  const Case cases[] = {
      {25, {12, 7}, false, 11, 6, false},   // where the adapter's cursor is
      {25, {24, 81}, false, 24, 0, false},  // waiting after column 80: the next row
      {25, {25, 81}, false, 24, 0, true},   // ... and no next row: one scroll
      {24, {24, 81}, false, 23, 0, true},
      {25, {3, 3}, true, 24, 0, false},     // below the last row drawn (row 24)
      {24, {3, 3}, true, 23, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.terminalRows) + " rows, cursor " + std::to_string(k.cursor.row) + "," +
                 std::to_string(k.cursor.column) + (k.interrupted ? " interrupted" : ""));
    VideoMemory video;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) video.Put(r, c, ' ', 0x0F);
    for (int r = 0; r < 24; ++r) video.Put(r, 0, static_cast<std::uint8_t>('a' + r), 0x0F);
    ScreenRenderer renderer(ColourDepth::Ansi16, k.terminalRows, 80);
    VtermScreen term(k.terminalRows, 80);
    term.Feed(renderer.Update(video, k.cursor, true));
    term.Feed(k.interrupted ? renderer.EndBelowDrawing() : renderer.EndAtCursor(k.cursor));
    EXPECT_EQ(term.CursorRow(), k.row);
    EXPECT_EQ(term.CursorColumn(), k.column);
    EXPECT_EQ(term.Cell(0, 0).text, k.scrolled ? "b" : "a");
    term.Feed("x");
    EXPECT_TRUE(term.Cell(k.row, k.column).defaultForeground) << "the rendition is reset";
  }
}

}  // namespace
}  // namespace slidaroo
