// What every run of the player's own code on the headless console needs: the
// show's folder as the current one (the player looks its screen files up
// there), the name of every file the run opens, and the program-wide values
// of a run back as at start.
#pragma once

#include <string>

#include "runtime/file_access.h"

namespace slidekit {

// The screen files are looked up in the current folder, as the player looks
// them up: the run stands in the show's folder and goes back afterwards.
// Throws ToolError when the folder cannot be entered.
class InFolder {
 public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  int back_;
};

// Notes the name of every file the run opens, so that a moment of the run can
// say which screen file it shows.
class OpenWatch {
 public:
  explicit OpenWatch(std::string& lastOpened);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

 private:
  slidaroo::FileSystemCalls saved_;
};

// Every program-wide value of a run back as at start, before and after.
void ResetRunState();

}  // namespace slidekit
