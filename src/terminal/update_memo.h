// Screen changes met again, written from the bytes made the first time. A
// show that comes round (a kiosk's loop, a viewer paging back and forth)
// takes the renderer from the same state through the same video memory over
// and over; the renderer is a function of its state and of what it is given,
// so once the show is seen to come round (a change met a second time), the
// bytes of each change and the state after it are kept, and from then on it
// costs a few compares and copies instead of a drawing. A show seen once
// keeps nothing but a number per change, and an update of a few cells (a
// blink edge, a line of text) is never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/video_memory.h"
#include "terminal/screen_renderer.h"

namespace slidaroo {

class UpdateMemo {
 public:
  // What renderer.Update(video, cursor, blinkVisible) gives, and the renderer
  // left as that leaves it, whether drawn now or kept from before.
  std::string Update(ScreenRenderer& renderer, VideoMemory& video, Cursor cursor, bool blinkVisible);

  // How many updates came from kept bytes, and how many changes are kept.
  long Reused() const { return reused_; }
  std::size_t Kept() const { return kept_.size(); }

  // Kept changes use at most this much memory; past it, changes met again
  // are drawn each time (the ones kept first stay, so that a loop longer
  // than the room still finds its first changes).
  static constexpr std::size_t kRoomBytes = std::size_t{1} << 20;

 private:
  // An update's own input: the video memory with its marks, the cursor and
  // the blink phase.
  struct Input {
    std::array<std::uint8_t, kVideoBytes> bytes{};
    BitSet<kScreenCells> touched, userColours;
    Cursor cursor;
    bool blinkVisible = true;
  };
  struct Change {
    std::uint64_t inputPrint = 0;
    Input input;
    ScreenRenderer::State before, after;
    std::string bytes;
  };

  // A number for the video memory, its marks and the cursor, and whether a
  // cell of it has its blink bit set.
  static std::uint64_t InputPrint(const VideoMemory& video, Cursor cursor, bool& anyBlinking);
  static bool SameInput(const Input& input, const VideoMemory& video, Cursor cursor, bool blinkVisible);

  // Each on its own, so that keeping one more never moves the others.
  std::vector<std::unique_ptr<Change>> kept_;
  std::size_t keptBytes_ = 0;
  // Until the show comes round: the prints of changes met once (state and
  // input together), the oldest first; a bounded list, so a long show
  // forgets its oldest.
  std::vector<std::uint64_t> seen_;
  bool comeRound_ = false;
  long reused_ = 0;
};

}  // namespace slidaroo
