/*
 * Sets up the surroundings of a run and puts them back when the guard objects go out of scope: the
 * current folder, and the player's open call, wrapped to note names. Both are process-wide, so
 * nested guards must end in reverse order.
 */
#include "kit/player_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "playback/playback_state.h"
#include "runtime/error_trap.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

InFolder::InFolder(const std::string& folder) : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (back_ < 0) throw ToolError{std::string("cannot find the current folder: ") + std::strerror(errno)};
  if (::chdir(folder.c_str()) != 0) {
    // Kept before close() can overwrite errno. The descriptor is closed by hand because a throwing
    // constructor never reaches its destructor.
    const int error = errno;
    ::close(back_);
    throw ToolError{"cannot enter the show folder " + Shown(folder) + ": " + std::strerror(error)};
  }
}

InFolder::~InFolder() {
  if (::fchdir(back_) != 0) std::perror("slidekit: cannot go back to the folder it started in");
  ::close(back_);
}

OpenWatch::OpenWatch(std::string& lastOpened) : saved_(slidaroo::FileCalls()) {
  // The lambda holds a reference, so lastOpened must outlive the watch.
  auto open = saved_.open;
  slidaroo::FileCalls().open = [open, &lastOpened](const char* path, int flags, mode_t mode) {
    const int fd = open(path, flags, mode);
    if (fd >= 0) lastOpened = path;
    return fd;
  };
}

OpenWatch::~OpenWatch() { slidaroo::FileCalls() = std::move(saved_); }

void ResetRunState() {
  slidaroo::ResetErrorTrap();
  slidaroo::Playback = {};
}

}  // namespace slidekit
