// A display server of the test's own (Xvfb on a free display number that it
// picks itself), a program started on it with no terminal, and the means to
// look at and act on its window: the window's pixels read back, keys typed
// with xdotool, the window closed as a window manager closes it.
//
// Waiting here is real time, since real processes run; every wait has a limit
// and returns whether the condition came true.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/pc_palette.h"
#include "support/outside_programs.h"

namespace slidaroo::testing {

// A picture read back from the display, row by row, top first.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  const Rgb& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// A display server of a test's own, X or Wayland, and what the window tests
// do to a window on it. A window is named by a number of the server's own.
class DisplayServer {
 public:
  virtual ~DisplayServer() = default;

  // The variables a program needs to reach this server (DISPLAY, or
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR).
  virtual std::vector<std::string> Environment() const = 0;
  // Ends the server, as when a session ends under its programs.
  virtual void Stop() = 0;
  // Stops the server without ending it (SIGSTOP), and lets it go on: its
  // connections stay open, and nothing it is asked is answered.
  virtual void Pause() = 0;
  virtual void Resume() = 0;

  // The top-level window with this title, once it is shown; 0 when none
  // comes within `seconds`.
  virtual unsigned long WaitForWindow(const std::string& title, double seconds = 20) = 0;
  // The window's position on the screen and its size (its contents, without
  // a frame drawn around them).
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  virtual std::optional<Geometry> WindowGeometry(unsigned long window) = 0;
  // The whole screen.
  virtual Screenshot CaptureScreen() = 0;
  // Part of the screen.
  virtual Screenshot Capture(int x, int y, int width, int height) = 0;
  // Asks the window to close, as a user who closes it does. True when the
  // request could be made.
  virtual bool CloseWindow(unsigned long window) = 0;
  // Types keys into the window with xdotool (names as xdotool knows them:
  // "F1", "Escape", "space", "shift+F1"). True when xdotool succeeded.
  virtual bool TypeKeys(unsigned long window, const std::vector<std::string>& keys) = 0;
  // Clicks the left mouse button inside the window.
  virtual bool Click(unsigned long window) = 0;
};

class VirtualDisplay final : public DisplayServer {
 public:
  // What a test on a display of its own needs, and one that types keys too
  // (SLIDAROO_REQUIRE).
  static inline const std::vector<Outside> kNeeds = {Program("Xvfb", "xvfb")};
  static inline const std::vector<Outside> kTypingNeeds = {Program("xdotool", "xdotool")};

  // Starts Xvfb with one screen of this size in 24-bit colour.
  VirtualDisplay(int width, int height);
  ~VirtualDisplay() override;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  void Stop() override;
  void Pause() override;
  void Resume() override;

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }
  std::vector<std::string> Environment() const override { return {"DISPLAY=" + name_}; }

  // (Mapped: X windows by their id.)
  unsigned long WaitForWindow(const std::string& title, double seconds = 20) override;
  std::optional<Geometry> WindowGeometry(unsigned long window) override;
  Screenshot CaptureScreen() override;
  Screenshot Capture(int x, int y, int width, int height) override;
  // Gives the window a new size, as a user who drags its border does.
  void ResizeWindow(unsigned long window, int width, int height);
  // As a window manager does (WM_DELETE_WINDOW).
  bool CloseWindow(unsigned long window) override;
  bool TypeKeys(unsigned long window, const std::vector<std::string>& keys) override;
  bool Click(unsigned long window) override;
  // Gives the window the keyboard, as a window manager does.
  bool Focus(unsigned long window);
  // Moves the pointer from the screen's bottom-right corner straight to this
  // point, and clicks there when asked: the window under the point sees the
  // pointer come in at that point (a nested display server takes where it
  // enters, not how far it moved).
  bool PointAt(int x, int y, bool click);

 private:
  void* Connection();
  pid_t server_ = -1;
  std::string name_;
  void* display_ = nullptr;  // Display*
};

// A program started on the display with no terminal: standard input from
// /dev/null, standard output and standard error kept in files, in a session
// of its own (no controlling terminal).
class WindowProgram {
 public:
  WindowProgram(std::vector<std::string> argv, std::vector<std::string> environment, const std::string& folder);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // The exit status, or 128 + the signal that ended it; nothing while it
  // still runs after `seconds`.
  std::optional<int> WaitForExit(double seconds = 20);
  void Signal(int signal);
  pid_t Pid() const { return pid_; }
  std::string Output() const;  // what it wrote to standard output
  std::string Errors() const;  // ... and to standard error

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputPath_, errorPath_;
};

// Polls a condition every few milliseconds until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, double seconds);

}  // namespace slidaroo::testing
