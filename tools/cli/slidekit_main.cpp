// The screen-file tool: makes, inspects and pictures the screen files of a show.
#include "cli/tool_process.h"

int main(int argc, char** argv) { return slidekit::RunToolProcess(argc, argv); }
