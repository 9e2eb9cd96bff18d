#include "terminal/blink_edge_memo.h"

#include <cstddef>

namespace slidaroo {

const std::string& BlinkEdgeMemo::Edge(VideoMemory& video, Cursor cursor, bool visible) {
  std::string& bytes = bytes_[static_cast<std::size_t>(visible)];
  // Every store marks its cell, and only an update clears the marks: none
  // marked means the video memory is as the kept edges found it.
  const bool still = video.touched.none() && &video == video_ && cursor == cursor_;
  const bool lastWritten = behind_ ? firstVisible_ : !firstVisible_;
  if (repeating_ && still && visible != lastWritten) {
    behind_ = visible == firstVisible_;
    return bytes;
  }
  if (before_ && still && visible != firstVisible_) {
    // The second edge of the pair. The renderer is a function of its state
    // and of what it is given: back where the first edge found it, it goes
    // round these two edges for as long as nothing changes.
    Made(bytes, video, cursor, visible);
    if (renderer_ == *before_) {
      repeating_ = true;
      behind_ = false;
      still_ = std::make_unique<VideoMemory>(video);
    }
    before_.reset();
    return bytes;
  }
  Settle();
  if (video.touched.none()) {
    before_ = std::make_unique<ScreenRenderer>(renderer_);
    firstVisible_ = visible;
    video_ = &video;
    cursor_ = cursor;
  }
  return Made(bytes, video, cursor, visible);
}

ScreenRenderer& BlinkEdgeMemo::Renderer() {
  Settle();
  return renderer_;
}

const std::string& BlinkEdgeMemo::Made(std::string& bytes, VideoMemory& video, Cursor cursor, bool visible) {
  bytes = renderer_.Update(video, cursor, visible);
  ++edgesMade_;
  return bytes;
}

void BlinkEdgeMemo::Settle() {
  // The first phase's edge went out from the kept bytes: the renderer makes
  // it again from the same video memory, its bytes already written.
  if (repeating_ && behind_) renderer_.Update(*still_, cursor_, firstVisible_);
  repeating_ = false;
  behind_ = false;
  before_.reset();
  still_.reset();
  video_ = nullptr;
}

}  // namespace slidaroo
