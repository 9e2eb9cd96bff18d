#include "window/x11_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <bit>

namespace slidaroo {

std::optional<X11Connection> X11Connection::Of(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
    return std::nullopt;
  // SDL has loaded libX11 already; it is only looked up, never loaded here.
  void* const library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (library == nullptr) return std::nullopt;
  const auto pending = std::bit_cast<PendingFunction>(dlsym(library, "XPending"));
  const auto connectionNumber = std::bit_cast<int (*)(void*)>(dlsym(library, "XConnectionNumber"));
  // The handle is kept: SDL keeps the library loaded as long as the window.
  if (pending == nullptr || connectionNumber == nullptr) return std::nullopt;
  Display* const display = info.info.x11.display;
  const int socket = connectionNumber(display);
  if (socket < 0) return std::nullopt;
  return X11Connection(display, socket, pending);
#else
  (void)window;
  return std::nullopt;
#endif
}

bool X11Connection::Pending() const { return pending_(display_) > 0; }

}  // namespace slidaroo
