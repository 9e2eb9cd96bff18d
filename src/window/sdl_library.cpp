// SDL is loaded when the first window opens, not at every start: linked in the
// ordinary way, it and the thirty-odd libraries it needs (X11, Wayland, sound)
// were loaded and relocated by every run, a run in a terminal included, which
// tripled the program's start-up and its memory. The SDL calls the window
// back end makes are defined here, each one passing its arguments on to the
// same function of the library, found once. Without the library on the
// machine, the calls fail as SDL's own do, and a run in a terminal never
// notices.
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <bit>

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

void* Library() {
  static void* const handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <typename Function>
Function* Entry(const char* name) {
  void* const library = Library();
  return library ? std::bit_cast<Function*>(dlsym(library, name)) : nullptr;
}

}  // namespace

// Defines SDL function `name` as a call of the library's own, or `fallback`
// when the library or the function is not there.
#define SLIDAROO_SDL_CALL(result, name, fallback, parameters, arguments) \
  extern "C" result SDLCALL name parameters {                            \
    static auto* const real = Entry<result SDLCALL parameters>(#name);   \
    return real ? real arguments : fallback;                             \
  }

SLIDAROO_SDL_CALL(int, SDL_InitSubSystem, -1, (Uint32 flags), (flags))
SLIDAROO_SDL_CALL(void, SDL_Quit, (void)0, (void), ())
SLIDAROO_SDL_CALL(SDL_bool, SDL_SetHint, SDL_FALSE, (const char* name, const char* value), (name, value))
SLIDAROO_SDL_CALL(Uint32, SDL_RegisterEvents, static_cast<Uint32>(-1), (int count), (count))
SLIDAROO_SDL_CALL(int, SDL_PushEvent, -1, (SDL_Event * event), (event))
SLIDAROO_SDL_CALL(int, SDL_PeepEvents, -1,
                  (SDL_Event * events, int count, SDL_eventaction action, Uint32 minType, Uint32 maxType),
                  (events, count, action, minType, maxType))
SLIDAROO_SDL_CALL(void, SDL_PumpEvents, (void)0, (void), ())
SLIDAROO_SDL_CALL(SDL_bool, SDL_HasEvents, SDL_FALSE, (Uint32 minType, Uint32 maxType), (minType, maxType))
SLIDAROO_SDL_CALL(SDL_bool, SDL_GetWindowWMInfo, SDL_FALSE, (SDL_Window * window, SDL_SysWMinfo* info), (window, info))
SLIDAROO_SDL_CALL(int, SDL_WaitEventTimeout, 0, (SDL_Event * event, int timeout), (event, timeout))
SLIDAROO_SDL_CALL(int, SDL_GetDisplayBounds, -1, (int display, SDL_Rect* rect), (display, rect))
SLIDAROO_SDL_CALL(int, SDL_GetDisplayUsableBounds, -1, (int display, SDL_Rect* rect), (display, rect))
SLIDAROO_SDL_CALL(SDL_Window*, SDL_CreateWindow, nullptr, (const char* title, int x, int y, int w, int h, Uint32 flags),
                  (title, x, y, w, h, flags))
SLIDAROO_SDL_CALL(void, SDL_DestroyWindow, (void)0, (SDL_Window * window), (window))
SLIDAROO_SDL_CALL(Uint32, SDL_GetWindowPixelFormat, static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN), (SDL_Window * window), (window))
SLIDAROO_SDL_CALL(int, SDL_FlashWindow, -1, (SDL_Window * window, SDL_FlashOperation operation), (window, operation))
SLIDAROO_SDL_CALL(SDL_Surface*, SDL_GetWindowSurface, nullptr, (SDL_Window * window), (window))
SLIDAROO_SDL_CALL(int, SDL_UpdateWindowSurface, -1, (SDL_Window * window), (window))
SLIDAROO_SDL_CALL(int, SDL_UpdateWindowSurfaceRects, -1, (SDL_Window * window, const SDL_Rect* rects, int count),
                  (window, rects, count))
SLIDAROO_SDL_CALL(Uint32, SDL_MapRGB, 0, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b),
                  (format, r, g, b))
SLIDAROO_SDL_CALL(int, SDL_FillRect, -1, (SDL_Surface * surface, const SDL_Rect* rect, Uint32 colour),
                  (surface, rect, colour))
SLIDAROO_SDL_CALL(int, SDL_LockSurface, -1, (SDL_Surface * surface), (surface))
SLIDAROO_SDL_CALL(void, SDL_UnlockSurface, (void)0, (SDL_Surface * surface), (surface))
SLIDAROO_SDL_CALL(SDL_Renderer*, SDL_CreateRenderer, nullptr, (SDL_Window * window, int index, Uint32 flags),
                  (window, index, flags))
SLIDAROO_SDL_CALL(void, SDL_DestroyRenderer, (void)0, (SDL_Renderer * renderer), (renderer))
SLIDAROO_SDL_CALL(int, SDL_GetRendererInfo, -1, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info))
SLIDAROO_SDL_CALL(int, SDL_GetRendererOutputSize, -1, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))
SLIDAROO_SDL_CALL(int, SDL_SetRenderDrawColor, -1, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
                  (renderer, r, g, b, a))
SLIDAROO_SDL_CALL(int, SDL_RenderClear, -1, (SDL_Renderer * renderer), (renderer))
SLIDAROO_SDL_CALL(int, SDL_RenderCopy, -1,
                  (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target),
                  (renderer, texture, source, target))
SLIDAROO_SDL_CALL(int, SDL_RenderSetClipRect, -1, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect))
SLIDAROO_SDL_CALL(void, SDL_RenderPresent, (void)0, (SDL_Renderer * renderer), (renderer))
SLIDAROO_SDL_CALL(SDL_Texture*, SDL_CreateTexture, nullptr,
                  (SDL_Renderer * renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h))
SLIDAROO_SDL_CALL(void, SDL_DestroyTexture, (void)0, (SDL_Texture * texture), (texture))
SLIDAROO_SDL_CALL(int, SDL_SetTextureScaleMode, -1, (SDL_Texture * texture, SDL_ScaleMode mode), (texture, mode))
SLIDAROO_SDL_CALL(int, SDL_LockTexture, -1, (SDL_Texture * texture, const SDL_Rect* rect, void** pixels, int* pitch),
                  (texture, rect, pixels, pitch))
SLIDAROO_SDL_CALL(void, SDL_UnlockTexture, (void)0, (SDL_Texture * texture), (texture))
SLIDAROO_SDL_CALL(int, SDL_ConvertPixels, -1,
                  (int w, int h, Uint32 sourceFormat, const void* source, int sourcePitch, Uint32 targetFormat,
                   void* target, int targetPitch),
                  (w, h, sourceFormat, source, sourcePitch, targetFormat, target, targetPitch))
SLIDAROO_SDL_CALL(int, SDL_ShowCursor, -1, (int toggle), (toggle))
SLIDAROO_SDL_CALL(void, SDL_StartTextInput, (void)0, (void), ())
SLIDAROO_SDL_CALL(const char*, SDL_GetCurrentVideoDriver, nullptr, (void), ())

// The reason of the last failure: SDL's own, or that the library is missing.
extern "C" const char* SDLCALL SDL_GetError(void) {
  static auto* const real = Entry<const char* SDLCALL(void)>("SDL_GetError");
  return real ? real() : "the SDL library (libSDL2-2.0.so.0) is not installed";
}
