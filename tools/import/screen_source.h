// Screen source: a small text form of one screen file, so that screens can be
// written, read and kept in version control as text.
//
//   # a comment: from a word that begins with "#" to the line's end
//   format 2408            the file's length, and so its format (default 4000)
//   key B 1F               colour-map key "B" (any character but "#") is
//                          attribute 0x1F ...
//   key R 4E 70            ... and "R" is 0x4E, shown as 0x70 on a monochrome
//                          display (default: the player's monochrome mapping)
//   fill B                 the key of every cell the colour map leaves out
//                          (default: attribute 0x07)
//   text                   the characters, UTF-8, one line a row of the window;
//   ...                    cells after a line's end are blanks
//   end
//   colours                one key a cell; a line shorter than the window goes
//   ...                    on with its last key, an empty one is all fill
//   end
//   glyphs ROW COLUMN      all 256 characters, 16 rows of 16, one blank between
//                          neighbours, over the colours already there
//   pairs ROW COLUMN [blink]  the 128 colour pairs: 8 rows (background 0-7) of
//                          16 swatches (foreground 0-15), each " XY " in its
//                          own attribute XY; "blink" sets the blink bit
//
// Rows and columns are 0-based and counted within the format's window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slidekit {

struct ComposeResult {
  std::vector<std::uint8_t> file;  // the screen file, empty on error
  std::string error;               // "line 7: ..." when the source is faulty
};

ComposeResult ComposeScreen(std::string_view source);

}  // namespace slidekit
