// The question a full-screen run puts to a terminal that may show more
// colours than its terminfo entry says, and the reading of its answers: a
// 24-bit background set and the rendition asked back (DECRQSS), colour 255 of
// the palette asked for (OSC 4), and a device-attributes request (DA1) that
// every such terminal answers, last, so that one that ignores the first two
// questions costs no wait.
#pragma once

#include <string_view>

#include "console/cell_look.h"
#include "terminal/key_decoder.h"

namespace slidaroo {

// The bytes of the question; they leave the rendition reset (SGR 0).
extern const std::string_view kColourQuestion;
// The longest wait for the device attributes at start.
inline constexpr double kColourQuerySeconds = 0.1;

class ColourAnswers {
 public:
  // One answer of the terminal; answers of other questions change nothing.
  void Take(const TerminalAnswer& answer);
  // The device attributes came: every answer to the question is in.
  bool Fenced() const { return fenced_; }
  // The depth the answers show, never less than `depth`.
  ColourDepth Depth(ColourDepth depth) const;

 private:
  bool fenced_ = false;
  bool direct_ = false;    // the 24-bit background came back as set
  bool palette_ = false;   // colour 255 exists, or the background came back as a palette index
};

}  // namespace slidaroo
