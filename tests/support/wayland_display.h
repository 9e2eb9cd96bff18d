// A Wayland compositor of the test's own (weston, in a private runtime
// folder), and the means to look at and act on a window on it: the window
// found by its title and placed by the compositor's own account of its scene
// (weston-debug's scene graph), its pixels read back, keys typed and clicks
// made with xdotool, the window closed by its frame's close button.
//
// Weston draws through its X11 back end into an Xvfb of the test's own, not
// through its headless back end: the headless one has no seat (no keyboard,
// no pointer), so nothing could be typed or clicked, and SDL 2.26 ends with
// a segmentation fault when it starts on a compositor without a seat. The
// X server only holds weston's output; the program under test is a Wayland
// client and never sees it. The headless back end is there too, for what a
// program does on a compositor without a seat.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/outside_programs.h"
#include "support/pty_session.h"
#include "support/x_display.h"

namespace slidaroo::testing {

class WaylandDisplay final : public DisplayServer {
 public:
  // What a test on a compositor of its own needs (SLIDAROO_REQUIRE). The
  // close button is drawn by libdecor's plugin (libdecor-0-plugin-1-cairo),
  // a library that no lookup in PATH finds: without it CloseWindow fails.
  static inline const std::vector<Outside> kNeeds = {Program("Xvfb", "xvfb"), Program("weston", "weston"),
                                                     Program("weston-debug", "weston"),
                                                     Program("xdotool", "xdotool")};
  static inline const std::vector<Outside> kHeadlessNeeds = {Program("weston", "weston"),
                                                             Program("weston-debug", "weston")};

  // Where weston draws: into an Xvfb (a seat, keys and clicks), or nowhere
  // (its headless back end: no seat, and nothing to look at or act on).
  enum class Backend { kInX, kHeadless };

  // Starts weston with one output of this size, its background one colour
  // that no PC colour has (kBackground) and no panel.
  WaylandDisplay(int width, int height, Backend backend = Backend::kInX);
  ~WaylandDisplay() override;
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  static constexpr Rgb kBackground{0x10, 0x20, 0x30};

  std::vector<std::string> Environment() const override;
  void Stop() override;
  void Pause() override;
  void Resume() override;

  // A top-level window by its surface's number. Once it is there, the pointer
  // is moved off it (onto the background beside it), so that no pointer is
  // drawn over it.
  unsigned long WaitForWindow(const std::string& title, double seconds = 20) override;
  std::optional<Geometry> WindowGeometry(unsigned long window) override;
  Screenshot CaptureScreen() override;
  Screenshot Capture(int x, int y, int width, int height) override;
  // Clicks the close button of the window's frame (the right end of its
  // title bar); false when the window has no title bar.
  bool CloseWindow(unsigned long window) override;
  bool TypeKeys(unsigned long window, const std::vector<std::string>& keys) override;
  bool Click(unsigned long window) override;

 private:
  // One view of weston's scene graph: a surface and where it is shown.
  struct View {
    unsigned long surface = 0;
    std::string role, description;
    Geometry place;
  };
  std::vector<View> Scene();
  std::optional<View> FindTopLevel(unsigned long surface);
  void MovePointerOff(const Geometry& window);

  int width_, height_;
  TemporaryFolder runtime_;  // XDG_RUNTIME_DIR: made 0700, as weston wants it
  std::optional<VirtualDisplay> x_;
  unsigned long output_ = 0;  // weston's window on the X server
  pid_t compositor_ = -1;
};

}  // namespace slidaroo::testing
