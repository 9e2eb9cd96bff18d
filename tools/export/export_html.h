// A show as one self-contained web page: the states of the player's demo (the
// program's own, run on the headless console with every key its screens act
// on, and one for all the others, in every state: kit/show_states.h), what
// the display shows in each, where each key leads and when each moves on by
// itself; the 8 x 16 glyphs of the console font, the palette and the looks of
// every attribute; and a small script that knows no rule of the player and
// plays these in a canvas (the same timing, the same keys) at the largest
// size that fits the window: a whole scale, drawn crisp, where that fills
// most of it, else (and when asked to fit) a fractional one, drawn smooth.
// Over the picture lies its text (code page 437 as Unicode), unseen, for
// selecting, finding and reading aloud. Nothing is fetched.
//
// A fragment addresses one frame, still: #banner, #s3 (as shown after the
// screens before it in order), #help, #end; "&blink=off" shows the phase in
// which blinking cells are hidden. "fit" (alone or after "&") scales to fit,
// "loop" starts again after the report, "controls" keeps the control bar on.
// A fragment that names nothing plays from the start and says so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/console_font.h"
#include "export/export_options.h"
#include "kit/show_states.h"

namespace slidekit {

// How the page plays, beyond the show's own settings.
struct PageOptions {
  bool fit = false;   // always the largest fractional scale that fits, drawn smooth
  bool loop = false;  // after the report, start again from the banner
};

// The page for the show in request.folder, as `demo` plays it (the player's
// own by default; a test gives one with a rule changed), its screens acting
// on the keys the player's screens act on. Throws ToolError.
std::string MakeHtml(const ExportRequest& request, const CodePageFont& font, const ShowDemo& demo = PlayersDemo,
                     const PageOptions& page = {});

// The same page handed to `write` piece by piece as it is made: each state as
// soon as the exploration has it, then the pictures one by one.
using HtmlWriter = std::function<void(std::string_view)>;
void WriteHtml(const ExportRequest& request, const CodePageFont& font, const HtmlWriter& write,
               const ShowDemo& demo = PlayersDemo, const PageOptions& page = {});

}  // namespace slidekit
