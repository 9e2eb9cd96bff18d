// What the commands that export a whole show (html, cast, gif) share: the
// show's folder, the output file, and the settings the show runs with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/console_font.h"
#include "kit/show_timeline.h"

namespace slidekit {

// A value on the command line that the command cannot take (status 2).
struct OptionError {
  std::string message;
};

struct ExportRequest {
  std::string folder = ".";
  std::string output;
  bool force = false;
  ShowSettings settings;  // from the folder's Demo.exe, with the options over them
};

// Pre: at most one folder in `files`. The timeout (0 to 999 seconds) and the
// highest screen number (0 to 999) given as options replace those of the
// folder's Demo.exe. Throws OptionError for a value out of range, ToolError
// for a Demo.exe that cannot be read.
ExportRequest ReadExportRequest(const std::vector<std::string>& files, const std::string& output, bool force,
                                bool mono, const std::string& timeout, const std::string& screens);

// A whole number from `low` to `high` given for `option`, or OptionError.
int ReadWholeNumber(const std::string& option, const std::string& text, int low, int high);

// The console font the pictures are drawn with: FONT, or the default when it
// is empty. Throws ToolError.
CodePageFont LoadPictureFont(const std::string& font);

// The show played as the request says.
ShowTimeline PlayRequestedShow(const ExportRequest& request);

}  // namespace slidekit
