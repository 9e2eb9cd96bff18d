// The program's name, its maker and its version text, as every report,
// title line and the information page write them.
#pragma once

#include <string_view>

namespace slidaroo {

inline constexpr std::string_view kMakerName = "Tovik";
inline constexpr std::string_view kProgramName = "Slidaroo";
inline constexpr std::string_view kVersionText = "1.00";

}  // namespace slidaroo
