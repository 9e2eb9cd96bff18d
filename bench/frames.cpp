/*
 * Runs the program against a backend that copies video memory as it updates, then compares such
 * copies with what a terminal emulator holds. The keys are queued before the run, so the whole run
 * happens inside one call and the frames are complete when it returns. The check and the report
 * both turn cell bytes into a look through LookOf at 256 colours, so they agree on which glyph a
 * cell has.
 */
#include "frames.h"

#include <unistd.h>

#include <filesystem>

#include "app/program.h"
#include "console/code_page_437.h"
#include "console/cell_look.h"
#include "console/headless_backend.h"
#include "capture/vterm_screen.h"

namespace slidaroo::bench {

namespace {

// The headless console with a snapshot at every update.
class RecordingBackend final : public HeadlessBackend {
 public:
  explicit RecordingBackend(std::vector<Frame>& frames) : frames_(frames) {}
  void Flush(Cursor cursor, bool screenMode) override {
    // The vector gets a full copy, so later drawing cannot alter it. A flush outside screen mode,
    // or with nothing touched, adds no frame even if the cursor moved.
    if (screenMode && Video().touched.any()) frames_.push_back({Video().bytes, cursor});
    HeadlessBackend::Flush(cursor, screenMode);
  }

 private:
  std::vector<Frame>& frames_;
};

}  // namespace

std::vector<Frame> CaptureFrames(const std::string& folder, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& keys) {
  std::vector<Frame> frames;
  RecordingBackend backend(frames);
  for (const auto& key : keys) backend.PushKey(key);
  // The working directory belongs to the whole process, so it is put back after the run for the
  // caller's own relative paths.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  RunProgram(arguments, backend);
  std::filesystem::current_path(previous);
  return frames;
}

bool ShowsFrame(const slidekit::VtermScreen& terminal, const Frame& frame) {
  int blinkPhase = -1;  // 1 visible, 0 hidden, -1 not seen yet
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const std::size_t at = VideoMemory::Offset(r, c);
      const std::uint8_t attribute = frame.video[at + 1];
      const CellLook look = LookOf(frame.video[at], attribute, ColourDepth::Palette256, true);
      const auto cell = terminal.Cell(r, c);
      if (cell.reverse || cell.paletteBackground != PcColour256(look.pen.background)) return false;
      if (IsBlankGlyph(look.glyph)) {
        if (cell.text != " ") return false;
        continue;
      }
      const bool visible =
          cell.text == GlyphUtf8(look.glyph) && cell.paletteForeground == PcColour256(look.pen.foreground);
      if (!(attribute & 0x80)) {
        if (!visible) return false;
        continue;
      }
      // A blinking cell shows in one phase or the other, all of them alike.
      if (!visible && cell.text != " ") return false;
      // If the first blinking cell is visible the phase becomes 1, and a later hidden one gives 0
      // and fails the frame. Blank glyphs do not get this far, as they look alike in both phases.
      const int phase = visible ? 1 : 0;
      if (blinkPhase != -1 && phase != blinkPhase) return false;
      blinkPhase = phase;
    }
  const CursorCell at = ShownCursorCell(frame.cursor, kScreenRows);
  return terminal.CursorRow() == at.row && terminal.CursorColumn() == at.column;
}

std::string FrameDifference(const slidekit::VtermScreen& terminal, const Frame& frame) {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string expected;
    for (int c = 0; c < kScreenColumns; ++c) {
      const std::size_t at = VideoMemory::Offset(r, c);
      const std::uint8_t glyph = LookOf(frame.video[at], frame.video[at + 1], ColourDepth::Palette256, true).glyph;
      expected += IsBlankGlyph(glyph) ? std::string(" ") : std::string(GlyphUtf8(glyph));
    }
    const std::string shown = terminal.RowText(r);
    if (shown != expected)
      out += "  row " + std::to_string(r + 1) + " expected |" + expected + "|\n         shown    |" + shown + "|\n";
  }
  // The right side is built in full before it is appended, so out.empty() still tells whether a
  // row differed.
  out += "  cursor expected " + std::to_string(frame.cursor.row) + "," + std::to_string(frame.cursor.column) +
         ", shown " + std::to_string(terminal.CursorRow() + 1) + "," + std::to_string(terminal.CursorColumn() + 1) +
         (out.empty() ? " (the glyphs agree: a colour differs)\n" : "\n");
  return out;
}

}  // namespace slidaroo::bench
