// The tool's name, as its messages, its usage lines and its --version begin.
#pragma once

namespace slidekit {

inline constexpr const char* kToolName = "slidekit";
// The program that makes the tool's videos: `slidekit video` runs it.
inline constexpr const char* kVideoEncoderName = "slidekit-video";

}  // namespace slidekit
