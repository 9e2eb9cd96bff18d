// The tool as a process: its command line, standard output and error, and
// what the environment says of the terminal, handed to RunTool. The main of
// slidekit, and of slidekit-video, which `slidekit video` runs.
#pragma once

namespace slidekit {

// Returns the process's exit status.
int RunToolProcess(int argc, char** argv);

}  // namespace slidekit
