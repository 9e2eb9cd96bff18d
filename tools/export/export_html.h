// A show as one self-contained web page: the show's own screen files, the
// 8 x 16 glyphs of the console font, the palette and the looks of every
// attribute, the player's key help overlay and reports, and a small script
// that plays them in a canvas as the player does (the same timing, the same
// keys) at the largest integer scale that fits the window. Nothing is fetched.
//
// A fragment addresses one frame, still: #banner, #s3 (as shown after the
// screens before it in order), #help, #end; "&blink=off" shows the phase in
// which blinking cells are hidden.
#pragma once

#include <string>

#include "kit/console_font.h"
#include "export/export_options.h"
#include "kit/show_timeline.h"

namespace slidekit {

// The page for the show in request.folder, as it played in `timeline`.
std::string MakeHtml(const ExportRequest& request, const ShowTimeline& timeline, const CodePageFont& font);

}  // namespace slidekit
