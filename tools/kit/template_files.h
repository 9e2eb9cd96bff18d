// Where the tool finds the files it was installed with: the show template (a
// Demo.exe with its settings records as built, which every new show copies),
// the sample show and the video encoder (slidekit-video, the one program of
// the tool that loads FFmpeg's libraries). They are looked for from the
// tool's own location, never through the environment: `../share/slidaroo/`
// (the encoder: `../lib/slidaroo/`) beside the `bin/` that holds the tool
// once installed, else the build folder that holds the tool, the encoder and
// the player. The encoder, installed in PREFIX/lib/slidaroo/, finds the
// template and the sample show as PREFIX/bin/slidekit does.
#pragma once

#include <optional>
#include <string>

namespace slidekit {

// The template Demo.exe for the tool at `toolPath`: PREFIX/share/slidaroo/
// Demo.exe for PREFIX/bin/slidekit, else Demo.exe beside the tool; nothing
// when neither is a regular file.
std::optional<std::string> FindTemplate(const std::string& toolPath);
// The sample show's folder for the tool at `toolPath`: PREFIX/share/slidaroo/
// sample, else sample/ beside the tool; nothing when neither is a folder.
std::optional<std::string> FindSampleShow(const std::string& toolPath);

// The video encoder for the tool at `toolPath`: PREFIX/lib/slidaroo/
// slidekit-video for PREFIX/bin/slidekit, else slidekit-video beside the
// tool; nothing when neither is a regular file.
std::optional<std::string> FindVideoEncoder(const std::string& toolPath);

// The same for the running tool (its file as /proc/self/exe names it).
std::optional<std::string> FindTemplate();
std::optional<std::string> FindSampleShow();
std::optional<std::string> FindVideoEncoder();

}  // namespace slidekit
