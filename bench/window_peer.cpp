// The yardsticks of the window's idle cost: a window of SDL's own renderer in
// the program's size and format that wakes from SDL's event wait at every
// blink edge (every 5 PC clock ticks) and does nothing else ("wait"), or also
// presents the unchanged window at each wake ("present"). Beside the program
// in a window, they show what SDL and the display server cost an edge before
// the program draws anything.
//
//   bench_window_peer wait|present
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr double kEdgeSeconds = 5 / kTicksPerSecond;

int Run(bool present) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow(present ? "bench present" : "bench wait", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 1280, 800, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window),
                                                      SDL_TEXTUREACCESS_STREAMING, 640, 400)
                                  : nullptr;
  if (!texture) return 1;
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  const double start = static_cast<double>(SDL_GetPerformanceCounter());
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  for (;;) {
    const double now = (static_cast<double>(SDL_GetPerformanceCounter()) - start) / frequency;
    const double edge = (std::floor(now / kEdgeSeconds) + 1) * kEdgeSeconds;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil((edge - now) * 1000))) == 1) {
      do {
        if (event.type == SDL_QUIT) return 0;
      } while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1);
      continue;
    }
    if (present) SDL_RenderPresent(renderer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "wait" || mode == "present") return Run(mode == "present");
  std::fprintf(stderr, "usage: bench_window_peer wait|present\n");
  return 2;
}
