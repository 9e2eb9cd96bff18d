#include "window/display_loss.h"

#include <dlfcn.h>
#include <unistd.h>

namespace slidaroo {

namespace {

constexpr int kDisplayLostStatus = 129;

// Xlib's handler types, without its headers: the program does not link Xlib
// itself; SDL loads it.
using IoErrorHandler = int (*)(void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using ErrorHandler = int (*)(void*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// Xlib ends the process when the handler returns; nothing of the window is
// left to hand back, and standard output holds no report yet.
extern "C" int OnDisplayLost(void*) { _exit(kDisplayLostStatus); }

// A request that failed (its window already destroyed, say): the show goes on.
extern "C" int OnRequestError(void*, void*) { return 0; }

}  // namespace

void EndRunWhenDisplayIsLost() {
  // The same copy of Xlib that SDL loads; it stays loaded for the run.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (xlib == nullptr) return;
  if (const auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnDisplayLost);
  if (const auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) set(OnRequestError);
}

}  // namespace slidaroo
