// The connection to the display server, watched: a server that goes away
// (killed, or the session ended) ends the run as a terminal that goes away
// does, at once with status 129; an error the server reports about one
// request (a window that is already gone while SDL shuts down) ends nothing.
// Xlib's own answer to either is a line on standard error and status 1.
#pragma once

namespace slidaroo {

// Before SDL connects, so that SDL keeps these handlers as the ones it found
// and puts them back when it shuts down. Does nothing without Xlib; harmless
// when SDL then picks another video driver.
void EndRunWhenDisplayIsLost();

}  // namespace slidaroo
