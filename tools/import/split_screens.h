// Tall art in a show's folder: one screen after another, numbered after the
// highest screen already there.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kit/screen_file.h"
#include "kit/tool_io.h"

namespace slidekit {

// Writes the screens in order as the next free screen names in `folder`
// (made when it is missing): from one after its highest screen, or s0.scp
// when it has none. A name is taken only by creating its file, never over a
// file that is there: a name another program takes meanwhile is passed over
// for the next. Returns the paths written. Throws ToolError, also when the
// numbers run out (the player plays s0.scp to s999.scp).
// The usage error of --split given with --row, --force or "-o -", if any.
void CheckSplitOptions(bool split, bool row, bool force, const std::string& output);

std::vector<std::string> WriteNumberedScreens(const std::string& folder, std::span<const Image> screens, ToolIo& io);

// What --split says it made: "made 3 screens of 60 rows: DIR/s4.scp to DIR/s6.scp".
std::string SplitReport(const std::vector<std::string>& written, int rows);

}  // namespace slidekit
