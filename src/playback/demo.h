// The demo: the banner and the numbered screens, each up for its timeout or
// until the viewer's key.
#pragma once

namespace slidaroo {

// Plays the banner and screens 0 to LastScreenNumber; returns when the
// sequence has run through (Esc and an unrecognised file end the run inside).
void RunDemo();

// Back to the state at start-up: every program-wide value of the demo
// (screen image, display kind, screen index, ...).
void ResetPlaybackState();

}  // namespace slidaroo
