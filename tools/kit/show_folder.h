// The files of a show's folder as the player finds them: the banner and the
// numbered screens by the player's own names for them, in any letter case
// (as its look-up matches them), and the highest screen number present.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/show_timeline.h"

namespace slidekit {

// The place a file of this name (its last step) takes in a show: kBannerPlace
// for the banner, N for screen N (s0.scp ... s999.scp, the number written as
// the player writes it, at most three digits as the SCREENS setting); nothing
// when the player plays no file of this name.
inline constexpr int kBannerPlace = -1;
std::optional<int> ShowPlace(std::string name);

// The file name the player gives the banner or screen N.
std::string ShowFileName(int place);

// The file the player opens in `folder` for the banner or screen N (a name
// that differs in letter case alone when no file has the exact one), or
// nothing when there is none.
std::optional<std::string> FindShowFile(const std::string& folder, int place);

// The names in `folder` that a show plays (in byte order), and Demo.exe when
// it is there. Throws ToolError when the folder cannot be listed.
std::vector<std::string> ShowFilesIn(const std::string& folder);

// The highest screen number that FindShowFile finds in `folder`; nothing when
// there is none. Throws ToolError when the folder cannot be listed.
std::optional<int> HighestScreen(const std::string& folder);

// The player ends a show on its failure report when the last screen it loads,
// number SCREENS, is missing. When that is so for `folder` played with these
// settings: one line that says so and how to set SCREENS to the highest
// screen there (by the folder's Demo.exe, by a new one, or by --screens when
// `screensGiven`); else empty. Throws ToolError when the folder cannot be
// listed.
std::string MissingLastScreen(const std::string& folder, const ShowSettings& settings, bool screensGiven = false);

}  // namespace slidekit
