// The window back end's pure parts, without a display: the key table, the
// scale and the centring, the picture of video memory (equal to the tool's
// pictures), the built-in font, and the choice of back end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/backend_choice.h"
#include "app/program.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "kit/console_font.h"
#include "playback/finish_run.h"
#include "runtime/error_trap.h"
#include "kit/screen_file.h"
#include "export/screen_picture.h"
#include "kit/tool_files.h"
#include "window/vga_font.h"
#include "window/window_backend.h"
#include "window/window_frame.h"
#include "window/window_keys.h"
#include "window/window_layout.h"
#include "window/window_scaling.h"

namespace slidaroo {
namespace {

// Builds the two-byte code of an extended key: a zero byte, then the scan code. The braced list
// keeps the zero as a character, where a C string would end at it. Ext(71) holds the bytes 0 and
// 71; codes above 127, such as 133, keep their byte value through the cast.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(WindowKeys, GivesTheTerminalsPcCodesForEveryKeyAndModifier) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    std::string expected;  // empty: nothing by itself
  };
  // Expected for an extended key under modifiers that have no code of their own: the press still
  // counts as a key, but its second byte, 0xFF, matches no plain key in the table.
  const std::string ordinary = Ext(0xFF);
  const Case cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_RETURN, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, KMOD_NONE, "\r"},
      {SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {SDLK_TAB, KMOD_NONE, "\t"},
      {SDLK_TAB, KMOD_LSHIFT, Ext(15)},
      {SDLK_F1, KMOD_NONE, Ext(59)},
      {SDLK_F10, KMOD_NONE, Ext(68)},
      {SDLK_F11, KMOD_NONE, Ext(133)},
      {SDLK_F12, KMOD_NONE, Ext(134)},
      {SDLK_F1, KMOD_LSHIFT, Ext(84)},
      {SDLK_F1, KMOD_RCTRL, Ext(94)},
      {SDLK_F1, KMOD_LALT, Ext(104)},
      {SDLK_F12, KMOD_LALT, Ext(140)},
      {SDLK_F1, KMOD_LCTRL | KMOD_LSHIFT, ordinary},  // no PC code: never plain F1
      {SDLK_HOME, KMOD_NONE, Ext(71)},
      {SDLK_UP, KMOD_NONE, Ext(72)},
      {SDLK_PAGEUP, KMOD_NONE, Ext(73)},
      {SDLK_LEFT, KMOD_NONE, Ext(75)},
      {SDLK_RIGHT, KMOD_NONE, Ext(77)},
      {SDLK_END, KMOD_NONE, Ext(79)},
      {SDLK_DOWN, KMOD_NONE, Ext(80)},
      {SDLK_PAGEDOWN, KMOD_NONE, Ext(81)},
      {SDLK_INSERT, KMOD_NONE, Ext(82)},
      {SDLK_DELETE, KMOD_NONE, Ext(83)},
      {SDLK_HOME, KMOD_LCTRL, Ext(119)},
      {SDLK_END, KMOD_LCTRL, Ext(117)},
      {SDLK_PAGEUP, KMOD_LCTRL, Ext(132)},
      {SDLK_PAGEDOWN, KMOD_LCTRL, Ext(118)},
      {SDLK_LEFT, KMOD_LCTRL, Ext(115)},
      {SDLK_RIGHT, KMOD_LCTRL, Ext(116)},
      {SDLK_HOME, KMOD_LSHIFT, ordinary},  // never the rewind of plain Home
      {SDLK_PAGEUP, KMOD_LSHIFT, ordinary},
      {SDLK_KP_7, KMOD_NONE, Ext(71)},  // the keypad without Num Lock
      {SDLK_KP_9, KMOD_NONE, Ext(73)},
      {SDLK_KP_7, KMOD_NUM, ""},        // with Num Lock: the digit, as text
      {SDLK_a, KMOD_NONE, ""},          // characters come as text
      {SDLK_SPACE, KMOD_NONE, ""},
      {SDLK_a, KMOD_LCTRL, "\x01"},
      {SDLK_z, KMOD_LCTRL, "\x1a"},
      {SDLK_j, KMOD_LCTRL, "\r"},  // a line feed, which the terminal reads as Enter
      {SDLK_SPACE, KMOD_LCTRL, Ext(3)},
      {SDLK_a, KMOD_LALT, Ext(30)},
      {SDLK_q, KMOD_LALT | KMOD_LSHIFT, Ext(16)},
      {SDLK_1, KMOD_LALT, Ext(120)},
      {SDLK_ESCAPE, KMOD_LALT, Ext(1)},
      {SDLK_RETURN, KMOD_LALT, Ext(28)},
      {SDLK_a, KMOD_LCTRL | KMOD_RALT, ""},  // AltGr types text
      {SDLK_q, KMOD_RALT, ""},               // AltGr-Q is @ on a German keyboard
      {SDLK_F1, KMOD_RALT, Ext(104)},        // but the extended keys take either Alt
      {SDLK_LSHIFT, KMOD_LSHIFT, ""},
      {SDLK_CAPSLOCK, KMOD_NONE, ""},
  };
  for (const Case& c : cases) {
    const PressResult press = PcKeyOfPress(c.key, c.mod);
    // An empty expectation checks the meaning only; press.key is not looked at, since kNone
    // carries no key to compare.
    if (c.expected.empty()) {
      EXPECT_EQ(press.meaning, PressMeaning::kNone) << "key " << c.key << " mod " << c.mod;
    } else {
      EXPECT_EQ(press.meaning, PressMeaning::kKey) << "key " << c.key << " mod " << c.mod;
      EXPECT_EQ(press.key, c.expected) << "key " << c.key << " mod " << c.mod;
    }
  }
  // Ctrl-C and Ctrl-\ end the run as they do in a terminal.
  EXPECT_EQ(PcKeyOfPress(SDLK_c, KMOD_LCTRL).meaning, PressMeaning::kInterrupt);
  // The right Ctrl key is used here and the left one for C, so either side has to count as Ctrl.
  EXPECT_EQ(PcKeyOfPress(SDLK_BACKSLASH, KMOD_RCTRL).meaning, PressMeaning::kQuit);
}

// The counterpart of the key table: characters for which PcKeyOfPress gives kNone arrive as UTF-8
// text, and PcKeysOfText returns one single-byte string for each character.
TEST(WindowKeys, TypedTextIsOneCodePageCharacterEach) {
  EXPECT_EQ(PcKeysOfText("a"), std::vector<std::string>{"a"});
  // The space must come through here, because the key table expects nothing from an unmodified
  // SDLK_SPACE; handled in both places it would count twice.
  EXPECT_EQ(PcKeysOfText(" "), std::vector<std::string>{" "});
  // Two UTF-8 bytes become one key, not two.
  EXPECT_EQ(PcKeysOfText("\xC3\xA9"), std::vector<std::string>{"\x82"});  // e acute
  // A character with no code page byte still counts as one key press: three bytes in, a single
  // question mark out.
  EXPECT_EQ(PcKeysOfText("\xE2\x82\xAC"), std::vector<std::string>{"?"});  // the euro sign: not in the code page
  // The arrow whose code page byte is Esc must not act as Esc.
  EXPECT_EQ(PcKeysOfText("\xE2\x86\x90"), std::vector<std::string>{"?"});
  // The bad byte costs only itself; the characters before it are kept and it becomes one question
  // mark.
  EXPECT_EQ(PcKeysOfText("ab\xFF"), (std::vector<std::string>{"a", "b", "?"}));  // broken UTF-8
}

// The opening scale is 2 when both 1280 and 800 fit, otherwise 1. It stops at 2 even at 3840 x
// 2160, where PlaceImage would reach 5, and does not drop to 0 at 320 x 200. At 1366 x 768 the
// height alone rules out 2.
TEST(WindowLayout, ScalesByTwoUnlessTheDisplayIsSmaller) {
  EXPECT_EQ(WindowScale({1920, 1080}), 2);
  EXPECT_EQ(WindowScale({1280, 800}), 2);
  EXPECT_EQ(WindowScale({3840, 2160}), 2);
  EXPECT_EQ(WindowScale({1279, 800}), 1);
  EXPECT_EQ(WindowScale({1366, 768}), 1);
  EXPECT_EQ(WindowScale({640, 480}), 1);
  EXPECT_EQ(WindowScale({320, 200}), 1);
}

// The expected scale is the smaller of width / 640 and height / 400 in whole numbers, at least 1,
// and each offset is half of what is left over. For 1920 x 1080 that is min(3, 2) = 2, with
// offsets (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140. An output smaller than the picture
// gives negative offsets: (600 - 640) / 2 = -20.
TEST(WindowLayout, CentresThePictureAtTheLargestWholeScaleThatFits) {
  struct Case {
    PixelSize output;
    // Written as scale, left, top, width, height; the last two are the scaled size, not 640 x 400.
    ImagePlacement expected;
  };
  const Case cases[] = {
      {{1280, 800}, {2, 0, 0, 1280, 800}},
      {{640, 400}, {1, 0, 0, 640, 400}},
      {{1920, 1080}, {2, 320, 140, 1280, 800}},
      {{1920, 1200}, {3, 0, 0, 1920, 1200}},
      {{3840, 2160}, {5, 320, 80, 3200, 2000}},
      {{1281, 801}, {2, 0, 0, 1280, 800}},  // the spare pixel right and below
      {{1283, 803}, {2, 1, 1, 1280, 800}},
      {{1279, 1000}, {1, 319, 300, 640, 400}},
      {{600, 300}, {1, -20, -50, 640, 400}},  // smaller than the picture: its middle
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceImage(c.output), c.expected) << c.output.width << "x" << c.output.height;
}

TEST(WindowFont, IsTheConsoleFontThePicturesUse) {
  const slidekit::CodePageFont font = slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath()));
  // Ties the table built into the program to the font file the tool reads: a change to one without
  // the other fails here, before the picture comparisons below do.
  EXPECT_EQ(kVgaFont, font.glyphs);
  // The letter A of the VGA font, as a spot check that it is not blank.
  const GlyphRows a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  // The equality above would also hold for two blank tables, so one glyph is pinned to literal
  // rows. The index is the character code.
  EXPECT_EQ(kVgaFont['A'], a);
}

// Turns the tool's screen image into the window code's video memory, byte for byte. std::copy
// checks no bounds, so the image must not be longer than video.bytes.
VideoMemory VideoOf(const slidekit::Image& image) {
  VideoMemory video;
  std::copy(image.begin(), image.end(), video.bytes.begin());
  return video;
}

// The 8 x 16 pixels of a cell: equal in both pictures?
bool SameCell(const FramePixels& frame, const slidekit::Picture& picture, int row, int column, int fromLine = 0,
              int toLine = kGlyphHeight) {
  // The range is half open and counts scan lines within the cell, so a caller can leave out the
  // lines at the foot where the cursor lies.
  for (int dy = fromLine; dy < toLine; ++dy)
    for (int dx = 0; dx < kGlyphWidth; ++dx) {
      // Row 1, column 2 starts at pixel (16, 16). The sums use eight-dot cells and the 640-pixel
      // row, so this helper does not suit a nine-dot frame.
      const int x = column * kGlyphWidth + dx, y = row * kGlyphHeight + dy;
      if (frame[static_cast<std::size_t>(y * kScreenPixelWidth + x)] != picture.At(x, y)) return false;
    }
  return true;
}

TEST(WindowFrame, IsCellForCellTheToolsPictureOfTheSameScreen) {
  const std::filesystem::path show = std::filesystem::path(SLIDAROO_BINARY_DIR) / "sample";
  for (const bool mono : {false, true}) {
    for (const char* name : {"Banner.scp", "s0.scp", "s1.scp", "s7.scp"}) {
      slidekit::Image image{};
      ASSERT_TRUE(slidekit::LayScreenFile(slidekit::ReadInput((show / name).string()),
                                          mono ? slidekit::Half::Mono : slidekit::Half::Colour, image));
      // The reference picture comes from the tool's own drawing code and has no cursor, which is
      // why the cursor's cell needs separate treatment below.
      const slidekit::Picture picture = slidekit::DrawShow(
          {{name, image}}, slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath())), mono);
      const VideoMemory video = VideoOf(image);
      // Cursor positions count from 1 and cells from 0: row 3, column 7 is cell (2, 6), hence the
      // subtractions in the loop.
      const Cursor cursor{3, 7};
      FramePixels frame;
      DrawFrame(video, FrameState{mono, true, cursor}, kVgaFont, frame);
      // The same screen with the blink phase flag off: blinking cells and the cursor are hidden.
      FramePixels hidden;
      DrawFrame(video, FrameState{mono, false, cursor}, kVgaFont, hidden);
      for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenColumns; ++c) {
          // The top bit of the attribute marks a blinking cell.
          const bool blinks = (video.Attribute(r, c) & 0x80) != 0;
          if (r == cursor.row - 1 && c == cursor.column - 1) {
            // The cursor: two scan lines at the cell's foot, the rest as drawn.
            EXPECT_TRUE(SameCell(frame, picture, r, c, 0, kCursorFirstScanLine)) << name;
            // The cursor's cell is done with here, so it is not compared in the hidden frame
            // either.
            continue;
          }
          EXPECT_TRUE(SameCell(frame, picture, r, c)) << name << " mono " << mono << " cell " << r << "," << c;
          // In the hidden phase only blinking cells change.
          if (!blinks) {
            EXPECT_TRUE(SameCell(hidden, picture, r, c)) << name << " cell " << r << "," << c;
          }
        }
    }
  }
}

// In nine-dot cells the frame is 720 wide and, but for the cursor, the
// tool's nine-dot picture; the changed cells alone drawn give it too.
TEST(WindowFrame, InNineDotCellsIsTheToolsNineDotPicture) {
  const std::filesystem::path show = std::filesystem::path(SLIDAROO_BINARY_DIR) / "sample";
  const slidekit::CodePageFont font = slidekit::ReadConsoleFont(slidekit::ReadInput(slidekit::DefaultFontPath()));
  for (const char* name : {"Banner.scp", "s0.scp"}) {
    slidekit::Image image{};
    ASSERT_TRUE(slidekit::LayScreenFile(slidekit::ReadInput((show / name).string()), slidekit::Half::Colour, image));
    const slidekit::Picture picture = slidekit::DrawShow({{name, image}}, font, false, 9);
    ASSERT_EQ(picture.width, 720);
    const VideoMemory video = VideoOf(image);
    // Column 81 is the position after the last character of a full row. The cursor is then
    // expected in column 80, whose nine dots start at x = 79 * 9 = 711; its foot lines are 24 * 16
    // + 14 = 398 and 399.
    const FrameState state{false, true, Cursor{25, 81}, 9};
    FramePixels frame;
    DrawFrame(video, state, kVgaFont, frame);
    // DrawFrame was given an empty buffer and must size it from the cell width in the state; the
    // indexing below relies on that.
    ASSERT_EQ(frame.size(), 720u * 400u);
    int different = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 720; ++x)
        if (frame[static_cast<std::size_t>(y * 720 + x)] != picture.At(x, y)) {
          // Only the cursor: the two foot lines of the last cell, all nine dots.
          EXPECT_TRUE(y >= 398 && x >= 711) << name << " pixel " << x << "," << y;
          ++different;
        }
    // Two lines of nine dots make 18 at most. Fewer is allowed, because a cursor dot that has the
    // colour already in the picture does not count as a difference.
    EXPECT_LE(different, 18) << name;
    FramePixels partial;
    // Gives the partial frame its size and some other screen's content. DrawFrameCells then has to
    // redraw all the cells, in nine-dot width, for the two frames to match.
    DrawFrame(VideoMemory{}, state, kVgaFont, partial);
    BitSet<kScreenCells> all;
    for (std::size_t i = 0; i < kScreenCells; ++i) all.set(i);
    DrawFrameCells(video, state, kVgaFont, all, partial);
    EXPECT_TRUE(partial == frame) << name;
  }
  // The nine-dot picture at the largest whole scale that fits, centred.
  EXPECT_EQ(PlaceImage({1440, 800}, 720), (ImagePlacement{2, 0, 0, 1440, 800}));
  // 1300 / 720 allows only scale 1 although the height would allow 2; the offsets are (1300 - 720)
  // / 2 = 290 and (900 - 400) / 2 = 250.
  EXPECT_EQ(PlaceImage({1300, 900}, 720), (ImagePlacement{1, 290, 250, 720, 400}));
  // One pixel short of 2 * 720 = 1440, so the wider cells must enter into the choice of scale: for
  // a 640-pixel picture this display would give 2.
  EXPECT_EQ(WindowScale({1439, 800}, 720), 1);
  EXPECT_EQ(WindowScale({1440, 800}, 720), 2);
}

TEST(WindowFrame, DrawsTheCursorAsATwoLineUnderlineInItsCellsForeground) {
  VideoMemory video;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) video.Put(r, c, ' ', 0x1E);  // yellow on blue
  FramePixels frame;
  // The cursor at column 81 is drawn in the last cell, x from 79 * 8 = 632 to 639, rather than
  // past the right edge.
  DrawFrame(video, FrameState{false, true, Cursor{25, 81}}, kVgaFont, frame);  // waiting after column 80
  // Captures the frame by reference, so it reads whatever the latest DrawFrame left there.
  const auto at = [&](int x, int y) { return frame[static_cast<std::size_t>(y * kScreenPixelWidth + x)]; };
  for (int x = 632; x < 640; ++x) {
    EXPECT_EQ(at(x, 397), kPcPalette[1]);
    EXPECT_EQ(at(x, 398), kPcPalette[14]);
    EXPECT_EQ(at(x, 399), kPcPalette[14]);
  }
  // The last dot of column 79: the underline must not spill into the neighbouring cell.
  EXPECT_EQ(at(631, 399), kPcPalette[1]);
  DrawFrame(video, FrameState{false, false, Cursor{25, 81}}, kVgaFont, frame);
  EXPECT_EQ(at(635, 399), kPcPalette[1]) << "the cursor blinks";
  // A blinking cell in its hidden phase shows its background only.
  video.Put(0, 0, 0xDB, 0x9E);
  // The cell put at the top left is a full block with attribute 0x9E, which is 0x1E plus the blink
  // bit. Its background is therefore still palette entry 1, not 9. The cursor is moved away so
  // that it cannot affect the pixel read.
  DrawFrame(video, FrameState{false, false, Cursor{10, 10}}, kVgaFont, frame);
  EXPECT_EQ(at(3, 8), kPcPalette[1]);
  DrawFrame(video, FrameState{false, true, Cursor{10, 10}}, kVgaFont, frame);
  EXPECT_EQ(at(3, 8), kPcPalette[14]);
}

// DrawFrameCells updates an existing frame and leaves unmarked cells alone, so its caller must
// mark whatever can look different: changed contents, the cursor's old and new cells, and blinking
// cells when the phase turns. This test marks exactly those and compares with a full redraw.
TEST(WindowFrame, DrawingTheChangedCellsAloneGivesTheWholeFrame) {
  VideoMemory before, after;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      // The character wraps at 256. The attribute runs up to 24 * 3 + 79 = 151, so some cells have
      // the blink bit (128 and above) and the phase change has something to act on.
      before.Put(r, c, static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r * 3 + c));
      after.Put(r, c, static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r * 3 + c));
    }
  BitSet<kScreenCells> changed;
  // Both ends of the first row, a cell beside them, one in the middle (1000 is row 12, column 40)
  // and the very last cell. Their new attribute 0x9C has the blink bit set.
  for (int c : {0, 5, 79, 1000, 1999}) {
    after.Put(c / 80, c % 80, 'X', 0x9C);
    changed.set(static_cast<std::size_t>(c));
  }
  // The cursor moves from one cell to another; the blink phase changes too.
  changed.set(2 * 80 + 3);
  // Cursor{3, 4} is cell 2 * 80 + 3 and Cursor{8, 10} is cell 7 * 80 + 9. Without the first, the
  // old underline would stay in the partial frame.
  changed.set(7 * 80 + 9);
  // Going from the visible to the hidden phase changes blinking cells whose contents stayed the
  // same, so they are marked as well.
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c)
      if (after.Attribute(r, c) & 0x80) changed.set(static_cast<std::size_t>(r * 80 + c));
  FramePixels partial;
  DrawFrame(before, FrameState{false, true, Cursor{3, 4}}, kVgaFont, partial);
  // Draws over the old frame. A cell that needed marking and was missed would keep its old pixels
  // and break the comparison below.
  DrawFrameCells(after, FrameState{false, false, Cursor{8, 10}}, kVgaFont, changed, partial);
  FramePixels whole;
  DrawFrame(after, FrameState{false, false, Cursor{8, 10}}, kVgaFont, whole);
  EXPECT_TRUE(partial == whole);
}

// A span is row, first column and last column, both ends included. Each row with a mark gives one
// span, which also takes in the unmarked cells between: marks at 5 and 9 in row 3 give {3, 5, 9}.
TEST(WindowFrame, SpansRunFromTheFirstToTheLastMarkedCellOfEachRow) {
  BitSet<kScreenCells> cells;
  EXPECT_TRUE(SpansOf(cells).empty());
  for (int i : {0, 79, 3 * 80 + 5, 3 * 80 + 9, 24 * 80 + 79}) cells.set(static_cast<std::size_t>(i));
  EXPECT_EQ(SpansOf(cells), (std::vector<CellSpan>{{0, 0, 79}, {3, 5, 9}, {24, 79, 79}}));
}

// The expected fields are monochrome, full screen and the cell width in dots. The two arguments
// are the raw values of the variables, null when unset.
TEST(WindowSettings, ComeFromNoColorAndSlidarooWindow) {
  EXPECT_EQ(ReadWindowSettings(nullptr, nullptr), (WindowSettings{false, false}));
  EXPECT_EQ(ReadWindowSettings("1", nullptr), (WindowSettings{true, false}));
  EXPECT_EQ(ReadWindowSettings("", nullptr), (WindowSettings{false, false})) << "an empty NO_COLOR is unset";
  EXPECT_EQ(ReadWindowSettings(nullptr, "fullscreen"), (WindowSettings{false, true}));
  EXPECT_EQ(ReadWindowSettings(nullptr, "window"), (WindowSettings{false, false}));
  // Words must match exactly: capitals or a trailing space make the word unknown, and an unknown
  // word changes nothing.
  EXPECT_EQ(ReadWindowSettings(nullptr, "FULLSCREEN "), (WindowSettings{false, false}));
  // Words joined by commas: the VGA's nine-dot cells, alone or with the full screen.
  EXPECT_EQ(ReadWindowSettings(nullptr, "dots9"), (WindowSettings{false, false, 9}));
  EXPECT_EQ(ReadWindowSettings("1", "fullscreen,dots9"), (WindowSettings{true, true, 9}));
  // The order of the words does not matter.
  EXPECT_EQ(ReadWindowSettings(nullptr, "dots9,fullscreen"), (WindowSettings{false, true, 9}));
  EXPECT_EQ(ReadWindowSettings(nullptr, "dots8"), (WindowSettings{false, false, 8}));
  EXPECT_EQ(ReadWindowSettings(nullptr, "dots9 "), (WindowSettings{false, false, 8}));
  // Empty words around the commas and an unsupported width are passed over, leaving eight dots.
  EXPECT_EQ(ReadWindowSettings(nullptr, ",dots7,"), (WindowSettings{false, false, 8}));
}

// The surroundings hold two terminal flags, then the X and the Wayland display names. Either flag
// alone is enough to keep the run in the terminal, even when both displays are named.
TEST(BackendChoice, TheWindowOnlyForAFullScreenRunWithNoTerminalAndADisplay) {
  const char* x = ":0";
  const char* wayland = "wayland-0";
  struct Case {
    bool fullScreen;
    StartSurroundings surroundings;
    BackendKind expected;
  };
  const Case cases[] = {
      {true, {false, false, x, nullptr}, BackendKind::kWindow},
      {true, {false, false, nullptr, wayland}, BackendKind::kWindow},
      {true, {false, false, "", ""}, BackendKind::kTerminal},  // empty names no display
      {true, {false, false, nullptr, nullptr}, BackendKind::kTerminal},
      {true, {true, false, x, nullptr}, BackendKind::kTerminal},
      {true, {false, true, x, nullptr}, BackendKind::kTerminal},
      {true, {true, true, x, wayland}, BackendKind::kTerminal},
      {false, {false, false, x, wayland}, BackendKind::kTerminal},  // settings and error lines
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseBackend(c.fullScreen, c.surroundings), c.expected);

  // No arguments means the show itself, which needs the full screen. The argument words decide the
  // first parameter of ChooseBackend.
  EXPECT_TRUE(RunDrawsFullScreen({}));
  // Lower case works too: a single word that is not known, as in the last check, gives false.
  EXPECT_TRUE(RunDrawsFullScreen({"help"}));
  EXPECT_TRUE(RunDrawsFullScreen({"a", "b", "c"}));
  EXPECT_TRUE(RunDrawsFullScreen({"a-b/c"}));  // three words in one argument
  EXPECT_FALSE(RunDrawsFullScreen({"TIMEOUT"}));
  EXPECT_FALSE(RunDrawsFullScreen({"screens", "12"}));
  EXPECT_FALSE(RunDrawsFullScreen({"nonsense"}));
}

// FinishRun ends by throwing ProgramEnd, so the report can only be examined afterwards, through
// the back end that received it.
TEST(FinalLine, TheReportIsHandedOnAsTheRunsResult) {
  for (const bool failed : {false, true}) {
    // A fresh back end for each pass, so a line left by the first cannot satisfy the second.
    HeadlessBackend backend;
    StartConsole(backend);
    ResetErrorTrap();
    // The flag is shared program state; a nonzero value makes FinishRun choose the failure report.
    // It is set after ResetErrorTrap, which would clear it.
    if (failed) ErrorFlag = -1;
    EXPECT_THROW(FinishRun(), ProgramEnd);
    ASSERT_TRUE(backend.FinalLine().has_value());
    EXPECT_EQ(backend.FinalLine()->first,
              failed ? " Tovik Slidaroo 1.00 unable to proceed." : " Tovik Slidaroo 1.00 completed successfully.");
    EXPECT_FALSE(backend.FinalLine()->second) << "the report is the run's result, not a failure";
    // Puts the shared error state back, so that later tests in the same process do not start with
    // a failure pending.
    ResetErrorTrap();
  }
}

// Every window pixel of the rectangle written is its frame pixel's value, the
// rest of the window is untouched, at any scale, place (clipped at the
// window's edges) and pixel size.
TEST(WindowScaling, WritesEachFramePixelAsAScaledSquareClippedToTheWindow) {
  // Each pixel's colour encodes its own position, so a pixel taken from the wrong place shows up.
  // Red and green hold the low bytes of x and y, blue the rest: pixel (600, 300) is 88, 44 and 2 +
  // 4 * 1 = 6. As x / 256 stays below 4, no two pixels share a colour.
  FramePixels frame(static_cast<std::size_t>(kScreenPixelWidth) * kScreenPixelHeight);
  for (int y = 0; y < kScreenPixelHeight; ++y)
    for (int x = 0; x < kScreenPixelWidth; ++x)
      frame[static_cast<std::size_t>(y * kScreenPixelWidth + x)] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                                    static_cast<std::uint8_t>(x / 256 + 4 * (y / 256))};
  // The top byte is set to 1, so a four-byte pixel must hold the whole converted value and can
  // never equal the 0xAB filling.
  const WindowColourValue valueOf = [](Rgb c) { return 0x01000000u | (c.r << 16) | (c.g << 8) | c.b; };
  struct Case {
    const char* name;
    ImagePlacement place;
    int width, height, bytes;
    // The source is in frame pixels; the written rectangle is in window pixels, after scaling and
    // clipping.
    PixelRect source, written;
  };
  // At the top left, 24 x 32 source pixels at 2x start at (-11, -5), so 48 - 11 = 37 by 64 - 5 =
  // 59 remain. At the bottom right, x starts at 5 + 620 * 3 = 1865 and 1900 - 1865 = 35 of 60
  // columns fit. In the last row x would start at 640 in a window 600 wide, so nothing is written
  // and the rectangle is empty.
  const Case cases[] = {
      {"two cells at 2x", {2, 0, 0, 1280, 800}, 1280, 800, 4, {8, 16, 16, 16}, {16, 32, 32, 32}},
      {"whole frame at 1x, centred", {1, 20, 10, 640, 400}, 680, 420, 4, {0, 0, 640, 400}, {20, 10, 640, 400}},
      {"cut at the window's top left, 2x", {2, -11, -5, 1280, 800}, 620, 390, 4, {0, 0, 24, 32}, {0, 0, 37, 59}},
      {"cut at the bottom right, 3x, 3 bytes", {3, 5, 7, 1920, 1200}, 1900, 1190, 3, {620, 390, 20, 10}, {1865, 1177, 35, 13}},
      {"2 bytes", {2, 1, 1, 1280, 800}, 1300, 820, 2, {100, 200, 9, 3}, {201, 401, 18, 6}},
      {"outside the window", {2, 0, 0, 1280, 800}, 600, 300, 4, {320, 160, 8, 16}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three spare bytes end each row, so code that steps by width times pixel size instead of the
    // pitch drifts off the rows.
    const int pitch = c.width * c.bytes + 3;
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(pitch) * c.height, 0xAB);
    const PixelRect written =
        ScaleIntoWindow(frame, c.source, c.place, {memory.data(), pitch, c.bytes, c.width, c.height}, valueOf);
    EXPECT_EQ(written, c.written);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const bool inside = x >= written.x && x < written.x + written.width && y >= written.y && y < written.y + written.height;
        std::uint32_t want = 0xABABABABu;
        if (inside) {
          // Maps a window pixel back to its frame pixel. With the picture at x = -11 and scale 2,
          // window column 0 is (0 + 11) / 2 = frame column 5, the right half of its square. Inside
          // the written rectangle the difference is not negative, so the division rounds down.
          const int fx = (x - c.place.x) / c.place.scale, fy = (y - c.place.y) / c.place.scale;
          want = valueOf(frame[static_cast<std::size_t>(fy * kScreenPixelWidth + fx)]);
        }
        std::uint32_t got = 0xABABABABu;
        // Pixels need not be aligned, given the odd pitch and the three-byte size, so they are
        // copied out rather than read through a pointer.
        std::memcpy(&got, memory.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * c.bytes,
                    static_cast<std::size_t>(c.bytes));
        if (c.bytes < 4) {
          // Narrow pixels hold only the low bytes of the value: two bytes give the mask 0xFFFF.
          // Four-byte pixels skip this, because a shift by 32 is undefined for a 32-bit value.
          const std::uint32_t mask = (1u << (8 * c.bytes)) - 1;
          got &= mask, want &= mask;
        }
        // Mismatches are counted and checked once; a check for each pixel could print up to 1280 *
        // 800 = 1,024,000 failures for one case.
        if (got != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace slidaroo
