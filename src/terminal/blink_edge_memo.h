// The two blink edges of a screen that stands still, each drawn once. While
// nothing is stored and the cursor stays, every pair of edges takes the
// renderer through the same two states; once a pair is seen to bring it back
// to where it started, each later edge writes bytes already made, and neither
// the renderer's work nor its buffers are touched while the screen waits.
// The memo holds the renderer, so that every other use of it finds it in the
// state of what the terminal shows.
#pragma once

#include <memory>
#include <string>

#include "console/video_memory.h"
#include "terminal/screen_renderer.h"

namespace slidaroo {

class BlinkEdgeMemo {
 public:
  explicit BlinkEdgeMemo(const ScreenRenderer& renderer) : renderer_(renderer) {}

  // The bytes of a blink edge to `visible`: what Renderer().Update(video,
  // cursor, visible) gives there, whether made now or kept from before.
  const std::string& Edge(VideoMemory& video, Cursor cursor, bool visible);

  // The renderer for every use but an edge (an update, a resize, a repaint,
  // an end): first brought to the state the edges written have left the
  // terminal in, and the kept edges forgotten.
  ScreenRenderer& Renderer();

  // The renderer's HasBlinkingCells, which no edge changes.
  bool HasBlinkingCells() const { return renderer_.HasBlinkingCells(); }

  // True while edges come from the kept bytes.
  bool Repeating() const { return repeating_; }
  // How many edges the renderer made; the others came from the kept bytes.
  long EdgesMade() const { return edgesMade_; }

 private:
  void Settle();
  const std::string& Made(std::string& bytes, VideoMemory& video, Cursor cursor, bool visible);

  ScreenRenderer renderer_;
  long edgesMade_ = 0;
  // While a pair is watched: the renderer before its first edge.
  std::unique_ptr<ScreenRenderer> before_;
  bool firstVisible_ = false;  // the first edge's phase
  const VideoMemory* video_ = nullptr;
  Cursor cursor_;
  std::string bytes_[2];  // an edge's bytes, by phase (0 hidden, 1 visible)
  bool repeating_ = false;
  // While repeating: the video memory the edges were made from, and whether
  // the last edge written was the first phase's, so that the renderer, which
  // stands after the second, is one edge behind the terminal.
  std::unique_ptr<VideoMemory> still_;
  bool behind_ = false;
};

}  // namespace slidaroo
