#include "terminal/update_memo.h"

#include <algorithm>
#include <utility>

#include "terminal/content_print.h"

namespace slidaroo {

namespace {

// The prints of changes met once that are remembered; older ones are
// forgotten, so that a show of many screens does not grow the list.
constexpr std::size_t kSeenPrints = 512;

// The fewest cells stored into that make an update worth keeping.
constexpr std::size_t kLeastCells = kScreenCells / 4;

}  // namespace

std::uint64_t UpdateMemo::InputPrint(const VideoMemory& video, Cursor cursor, bool& anyBlinking) {
  // The video memory, with the attribute bytes' blink bits (four cells to a
  // word) on the way; then the marks and the cursor.
  std::uint64_t bits;
  std::uint64_t print = ContentPrint(video.bytes.data(), video.bytes.size(), bits);
  anyBlinking = (bits & 0x8000800080008000u) != 0;
  for (const std::uint64_t word : video.touched.Words()) print = Mixed(print, word);
  for (const std::uint64_t word : video.userColours.Words()) print = Mixed(print, word);
  return Mixed(print, static_cast<std::uint64_t>(cursor.row) << 32 | static_cast<std::uint64_t>(cursor.column));
}

bool UpdateMemo::SameInput(const Input& input, const VideoMemory& video, Cursor cursor, bool blinkVisible) {
  return input.cursor == cursor && input.blinkVisible == blinkVisible && input.touched == video.touched &&
         input.userColours == video.userColours && input.bytes == video.bytes;
}

std::string UpdateMemo::Update(ScreenRenderer& renderer, VideoMemory& video, Cursor cursor, bool blinkVisible) {
  // A small update costs little to draw and would cost as much to keep as
  // a whole screen: only changes of a good part of the screen are kept.
  if (!renderer.Keepable() || video.touched.count() < kLeastCells) return renderer.Update(video, cursor, blinkVisible);
  // Only a blinking cell looks different in the two phases: without one,
  // an update is the same in either, and is kept as one.
  bool anyBlinking = false;
  const std::uint64_t cellsPrint = InputPrint(video, cursor, anyBlinking);
  const bool phase = blinkVisible || !anyBlinking;
  const std::uint64_t inputPrint = Mixed(cellsPrint, std::uint64_t{phase});
  // Kept: the same input from the same state, both compared in full.
  for (const auto& change : kept_)
    if (change->inputPrint == inputPrint && SameInput(change->input, video, cursor, phase) &&
        renderer.Holds(change->before)) {
      renderer.Restore(change->after, video, blinkVisible);
      ++reused_;
      return change->bytes;
    }

  // Kept when room is left and the show has been seen to come round: once
  // one change has been met twice (by its print), every change is kept the
  // first time it is met. Before that, only its print is remembered, so a
  // show seen once keeps nothing.
  if (!comeRound_) {
    const std::uint64_t print = Mixed(renderer.StatePrint(), inputPrint);
    if (const auto seen = std::find(seen_.begin(), seen_.end(), print); seen != seen_.end()) {
      comeRound_ = true;
      seen_ = {};
    } else {
      if (seen_.size() == kSeenPrints) seen_.erase(seen_.begin());
      seen_.push_back(print);
    }
  }
  const std::size_t size = sizeof(Change) + 4096;  // with the bytes of a large update
  if (!comeRound_ || keptBytes_ + size > kRoomBytes) return renderer.Update(video, cursor, blinkVisible);
  auto change = std::make_unique<Change>();
  change->inputPrint = inputPrint;
  change->input.bytes = video.bytes;
  change->input.touched = video.touched;
  change->input.userColours = video.userColours;
  change->input.cursor = cursor;
  change->input.blinkVisible = phase;
  change->before = renderer.Saved();
  change->bytes = renderer.Update(video, cursor, blinkVisible);
  change->after = renderer.Saved();
  keptBytes_ += sizeof(Change) + change->bytes.size();
  kept_.push_back(std::move(change));
  return kept_.back()->bytes;
}

}  // namespace slidaroo
