// Runs of one look drawn by repeat (REP) and erase (ECH, ED 2) where the
// terminal has them: a real terminal emulator must show exactly the video
// memory after every update, in fewer bytes, and outside the 80x25 screen
// nothing but the terminal's default colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "console/cell_look.h"
#include "terminal/screen_renderer.h"
#include "capture/vterm_screen.h"

namespace slidaroo {
namespace {

using slidekit::VtermScreen;

void Fill(VideoMemory& video, std::uint8_t character, std::uint8_t attribute) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, character, attribute);
}

// A boxed page: blanks on blue with a double frame, a line of text, a row of
// one glyph that stops one column short of the right edge, a shadow of
// blanks whose foreground differs, and a bottom-right cell of its own.
void Page(VideoMemory& video, std::uint8_t background) {
  Fill(video, 0x20, static_cast<std::uint8_t>(background << 4 | 0x0F));
  for (int c = 10; c < 70; ++c) video.Put(5, c, 0xCD, 0x1E);
  for (int c = 1; c < 79; ++c) video.Put(8, c, 0xB1, 0x1B);
  video.Put(8, 79, '|', 0x1B);
  for (int c = 0; c < 80; ++c) video.Put(9, c, 0xC4, 0x1B);
  const std::string text = "Runs of one look";
  for (std::size_t i = 0; i < text.size(); ++i) video.Put(6, 20 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x1F);
  for (int c = 30; c < 40; ++c) video.Put(12, c, 0x00, static_cast<std::uint8_t>(background << 4 | 0x08));
  video.Put(24, 79, 0xDB, 0x4E);
}

// What the emulator shows differs from the video memory: the first cell that
// does, or empty.
std::string Mismatch(const VtermScreen& t, const VideoMemory& video) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const CellLook look = LookOf(video.Character(r, c), video.Attribute(r, c), ColourDepth::Palette256, true);
      const auto cell = t.Cell(r, c);
      const bool blank = look.glyph == 0x00 || look.glyph == 0x20 || look.glyph == 0xFF;
      const bool same = cell.text == (blank ? " " : std::string(GlyphUtf8(look.glyph))) &&
                        cell.paletteBackground == Nearest256(kPcPalette[look.pen.background]) &&
                        (blank || cell.paletteForeground == Nearest256(kPcPalette[look.pen.foreground]));
      if (!same) return "row " + std::to_string(r) + " column " + std::to_string(c) + " shows [" + cell.text + "]";
    }
  return {};
}

TEST(ScreenRendererRuns, RepeatsAndErasesShowTheVideoMemoryInFewerBytes) {
  struct Step {
    const char* name;
    std::function<void(VideoMemory&)> change;
  };
  const std::vector<Step> steps = {
      {"a boxed page on blue", [](VideoMemory& v) { Page(v, 1); }},
      {"the same page on cyan", [](VideoMemory& v) { Page(v, 3); }},
      {"nearly all black", [](VideoMemory& v) { Fill(v, 0x20, 0x07); v.Put(3, 3, 'x', 0x0E); }},
      {"one cell", [](VideoMemory& v) { v.Put(12, 40, '*', 0x1F); }},
      {"the page again", [](VideoMemory& v) { Page(v, 1); }},
  };
  for (const auto& size : {std::pair{25, 80}, std::pair{30, 100}}) {
    SCOPED_TRACE(std::to_string(size.first) + " rows");
    VtermScreen plainTerminal(size.first, size.second), runTerminal(size.first, size.second);
    ScreenRenderer plain(ColourDepth::Palette256, size.first, size.second);
    ScreenRenderer runs(ColourDepth::Palette256, size.first, size.second, RendererFeatures{true, true});
    VideoMemory video;
    std::size_t plainBytes = 0, runBytes = 0;
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      step.change(video);
      VideoMemory copy = video;
      const std::string a = plain.Update(copy, {1, 1}, true);
      const std::string b = runs.Update(video, {1, 1}, true);
      plainBytes += a.size();
      runBytes += b.size();
      plainTerminal.Feed(a);
      runTerminal.Feed(b);
      EXPECT_EQ(Mismatch(plainTerminal, video), "");
      EXPECT_EQ(Mismatch(runTerminal, video), "");
      EXPECT_EQ(runTerminal.CursorRow(), 0);
      EXPECT_EQ(runTerminal.CursorColumn(), 0);
      EXPECT_LE(b.size(), a.size());
      // Without the features nothing but moves, colours and glyphs is sent.
      EXPECT_EQ(a.find("X"), std::string::npos);
      EXPECT_EQ(a.find("\x1b[2J"), std::string::npos);
      for (int r = 0; r < size.first; ++r)
        for (int c = 0; c < size.second; ++c)
          if (r >= kScreenRows || c >= kScreenColumns) {
            const auto cell = runTerminal.Cell(r, c);
            ASSERT_TRUE(cell.text == " " && cell.defaultBackground) << "outside at " << r << "," << c;
          }
    }
    EXPECT_LT(runBytes * 2, plainBytes) << "runs of one look cost a few bytes each";
  }
}

TEST(ScreenRendererRuns, BlanksOnTheSameBackgroundAreNotDrawnAgain) {
  ScreenRenderer runs(ColourDepth::Palette256, 25, 80, RendererFeatures{true, true});
  VideoMemory video;
  Fill(video, 0x20, 0x17);
  runs.Update(video, {1, 1}, true);
  // Another foreground and another blank byte: nothing a viewer could see.
  Fill(video, 0x00, 0x1E);
  EXPECT_EQ(runs.Update(video, {1, 1}, true), "");
  // On a monochrome display a blank's brightness is kept exact.
  ScreenRenderer mono(ColourDepth::Monochrome, 25, 80, RendererFeatures{true, true});
  Fill(video, 0x20, 0x07);
  mono.Update(video, {1, 1}, true);
  Fill(video, 0x20, 0x0F);
  EXPECT_NE(mono.Update(video, {1, 1}, true), "");
}

}  // namespace
}  // namespace slidaroo
