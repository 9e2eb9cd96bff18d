#include "capture/record_mirror.h"

#include <algorithm>
#include <array>

#include "console/tick_clock.h"
#include "console/video_memory.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// The status line is cut here even on a wider terminal.
constexpr int kMostStatusColumns = 200;

constexpr std::size_t kRowBytes = 2 * slidaroo::kScreenColumns;

// How many rows the first `rows` rows of `before` moved up to make `after`:
// the shift (1 to rows - 2) under which the most rows are the same, when
// those are more than the rows the same where they were and at least half of
// the rows moved; else 0.
int ScrolledBy(const Image& before, const Image& after, int rows) {
  const auto row = [](const Image& image, int r) { return image.data() + static_cast<std::size_t>(r) * kRowBytes; };
  const auto same = [&](int shift) {
    int n = 0;
    for (int r = 0; r + shift < rows; ++r) n += std::equal(row(after, r), row(after, r) + kRowBytes, row(before, r + shift));
    return n;
  };
  const int still = same(0);
  if (still == rows) return 0;
  int best = 0, bestSame = still;
  for (int shift = 1; shift < rows - 1; ++shift) {
    // A shift cannot beat the best once fewer rows than the best are left.
    if (rows - shift <= bestSame) break;
    const int n = same(shift);
    if (n > bestSame && 2 * n >= rows - shift) best = shift, bestSame = n;
  }
  return best;
}

// How long blinking cells stay in one phase: the player's.
const auto kBlinkPhase = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
    std::chrono::duration<double>(static_cast<double>(slidaroo::kBlinkTicks) / slidaroo::kTicksPerSecond));

// The least time between two draws while output keeps coming; after a draw
// that brought in most rows anew (output faster than anyone reads it), the
// least time to the next, whether the output paused or not.
constexpr auto kFrame = std::chrono::microseconds(1000000 / 60);
constexpr auto kFloodFrame = std::chrono::microseconds(1000000 / 15);

// The renderer's terminal: the rows the program's screen is shown in.
int RendererRows(const MirrorLayout& layout) { return std::max(layout.screenRows, 1); }

}  // namespace

MirrorLayout LayoutOfMirror(int rows) {
  if (rows > slidaroo::kScreenRows) return {slidaroo::kScreenRows, slidaroo::kScreenRows};
  if (rows == slidaroo::kScreenRows) return {slidaroo::kScreenRows, -1};
  if (rows < 2) return {std::max(rows, 1), -1};
  return {rows - 1, rows - 1};
}

std::string HiddenRowsNote(const MirrorLayout& layout) {
  if (!layout.Hides()) return {};
  const int first = layout.screenRows + 1;
  return (first == slidaroo::kScreenRows ? std::string("Row 25") : "Rows " + std::to_string(first) + "-25") +
         " hidden but saved.";
}

RecordMirror::RecordMirror(slidaroo::ColourDepth depth, slidaroo::RendererFeatures features, int rows, int columns)
    : rows_(rows),
      columns_(columns),
      layout_(LayoutOfMirror(rows)),
      renderer_(depth, RendererRows(layout_), columns, features) {
  renderer_.Invalidate();
}

bool RecordMirror::BlinkVisible(Clock::time_point now) const { return (now - start_) / kBlinkPhase % 2 == 0; }

std::optional<RecordMirror::Clock::time_point> RecordMirror::NextBlinkEdge(Clock::time_point now) const {
  if (!renderer_.HasBlinkingCells()) return std::nullopt;
  return start_ + ((now - start_) / kBlinkPhase + 1) * kBlinkPhase;
}

bool RecordMirror::BlinkDue(Clock::time_point now) const {
  return renderer_.HasBlinkingCells() && BlinkVisible(now) != blinkVisible_;
}

bool RecordMirror::FrameDue(Clock::time_point now, bool outputWaiting) const {
  return now >= NextFrameAt() || (!outputWaiting && !flooded_);
}

RecordMirror::Clock::time_point RecordMirror::NextFrameAt() const {
  return lastDraw_ + (flooded_ ? kFloodFrame : kFrame);
}

void RecordMirror::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  layout_ = LayoutOfMirror(rows);
  renderer_.Resize(RendererRows(layout_), columns);
  status_.reset();
  resized_ = true;
}

std::string RecordMirror::Draw(const VtermScreen& screen, const std::string& status) {
  // The status line as it would be drawn (short of the last column, so that
  // no terminal is left waiting to wrap).
  std::string line;
  if (layout_.statusRow >= 0) {
    line = status;
    if (const std::string note = HiddenRowsNote(layout_); !note.empty()) line = note + " " + line;
    line = SafeMessageText(line.substr(0, static_cast<std::size_t>(std::clamp(columns_ - 1, 1, kMostStatusColumns))));
  }
  // Nothing changed since the last draw: nothing to send, and no need to read
  // the screen again.
  const std::uint64_t changes = screen.Changes();
  if (shown_ && !resized_ && changes == drawnChanges_ && (layout_.statusRow < 0 || (status_ && *status_ == line)) &&
      !BlinkDue(Clock::now()))
    return {};
  drawnChanges_ = changes;
  resized_ = false;
  const Image image = screen.Cells();
  std::string out;
  // Output that scrolled moves the rows shown up on the terminal too, at the
  // cost of a few bytes, before what is new is drawn.
  int scrolled = 0;
  if (shown_) {
    scrolled = ScrolledBy(*shown_, image, layout_.screenRows);
    if (scrolled > 0) {
      out = renderer_.ScrollUp(scrolled);
      const auto shift = static_cast<std::ptrdiff_t>(scrolled * kRowBytes);
      const auto end = shown_->begin() + static_cast<std::ptrdiff_t>(layout_.screenRows * kRowBytes);
      std::move(shown_->begin() + shift, end, shown_->begin());
    }
  }
  // The cells that differ from the last draw are the renderer's stores (all
  // of the rows a scroll brought in); it draws those whose look on the
  // terminal changed.
  slidaroo::VideoMemory video;
  std::copy(image.begin(), image.end(), video.bytes.begin());
  const int broughtIn = (layout_.screenRows - scrolled) * slidaroo::kScreenColumns;
  std::array<bool, slidaroo::kScreenRows> rowChanged{};
  for (int cell = 0; cell < slidaroo::kScreenCells; ++cell) {
    const auto at = static_cast<std::size_t>(2 * cell);
    if (!shown_ || (scrolled > 0 && cell >= broughtIn) || (*shown_)[at] != image[at] ||
        (*shown_)[at + 1] != image[at + 1]) {
      video.touched.set(static_cast<std::size_t>(cell));
      rowChanged[static_cast<std::size_t>(cell / slidaroo::kScreenColumns)] = true;
    }
  }
  const auto rowsChanged = std::count(rowChanged.begin(), rowChanged.begin() + layout_.screenRows, true);
  flooded_ = shown_.has_value() && 2 * rowsChanged > layout_.screenRows;
  shown_ = image;

  const int row = screen.CursorRow(), column = screen.CursorColumn();
  const slidaroo::Cursor cursor{std::min(row, layout_.screenRows - 1) + 1, column + 1};
  lastDraw_ = Clock::now();
  blinkVisible_ = BlinkVisible(lastDraw_);
  out += renderer_.Update(video, cursor, blinkVisible_);

  // The status line, where there is a row for it: drawn again when it
  // changed, or when the update erased the whole terminal. The renderer then
  // sets the rendition again and puts the cursor back.
  if (layout_.statusRow >= 0) {
    if (!status_ || *status_ != line || out.find("\x1b[2J") != std::string::npos) {
      out += "\x1b[" + std::to_string(layout_.statusRow + 1) + "H\x1b[0m" + line + "\x1b[K";
      status_ = line;
      renderer_.ForgetPenAndCursor();
      video.touched.reset();
      lastDraw_ = Clock::now();
      blinkVisible_ = BlinkVisible(lastDraw_);
      out += renderer_.Update(video, cursor, blinkVisible_);
    }
  }

  const bool visible = screen.CursorVisible() && row < layout_.screenRows;
  if (visible != cursorShown_) out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorShown_ = visible;
  return out;
}

}  // namespace slidekit
