// The X connection under an SDL window, so that a wait can sleep in poll() on
// its socket instead of in SDL's event wait, which reads the connection a
// dozen times and polls it before every sleep. Only SDL's X11 driver has one;
// on any other driver the wait stays SDL's.
#pragma once

#include <SDL.h>

#include <optional>

namespace slidaroo {

class X11Connection {
 public:
  // The window's connection; none when the window is not on X11 or libX11's
  // functions cannot be found.
  static std::optional<X11Connection> Of(SDL_Window* window);

  // The socket to poll for the display's messages.
  int Socket() const { return socket_; }
  // Whether the display has sent anything that SDL has not taken yet: what
  // libX11 holds already or reads without blocking, after sending what it
  // holds of the program's requests.
  bool Pending() const;

 private:
  using PendingFunction = int (*)(void*);
  X11Connection(void* display, int socket, PendingFunction pending)
      : display_(display), socket_(socket), pending_(pending) {}

  void* display_;
  int socket_;
  PendingFunction pending_;
};

}  // namespace slidaroo
