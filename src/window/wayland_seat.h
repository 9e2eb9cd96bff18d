// Whether the Wayland compositor that WAYLAND_DISPLAY names offers a seat
// (wl_seat: where a keyboard and a pointer come from, present even while
// none is plugged in). SDL 2.26's Wayland driver ends the process with a
// segmentation fault when it starts on a compositor without one, as
// weston's headless back end is, so the window back end asks the compositor
// first, through the library SDL itself loads (libwayland-client), loaded
// here only on the way to a Wayland window.
#pragma once

namespace slidaroo {

enum class WaylandSeat {
  kUnknown,  // no compositor there to ask, or no library to ask it with
  kNone,     // the compositor answered, and has no seat
  kPresent,
};

// Connects to the compositor, waits for its list of globals, and leaves.
// Waits as long as the compositor takes: the caller bounds it.
WaylandSeat FindWaylandSeat();

}  // namespace slidaroo
