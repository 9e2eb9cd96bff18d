// The tool's name, as its messages, its usage lines and its --version begin.
#pragma once

namespace slidekit {

inline constexpr const char* kToolName = "slidekit";

}  // namespace slidekit
