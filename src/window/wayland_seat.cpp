#include "window/wayland_seat.h"

#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace slidaroo {

namespace {

// libwayland-client's calls, without its headers: the registry is asked for
// as its protocol header asks for it (opcode 1 of wl_display), and its
// events come to a listener of two functions.
using Connect = void* (*)(const char*);
using Disconnect = void (*)(void*);
using MarshalConstructor = void* (*)(void*, std::uint32_t, const void*, ...);
using AddListener = int (*)(void*, void (**)(void), void*);
using Roundtrip = int (*)(void*);
using DestroyProxy = void (*)(void*);

constexpr std::uint32_t kGetRegistry = 1;

struct RegistryListener {
  void (*global)(void* data, void* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void (*globalRemove)(void* data, void* registry, std::uint32_t name);
};

extern "C" void OnGlobal(void* data, void*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

extern "C" void OnGlobalRemove(void*, void*, std::uint32_t) {}

}  // namespace

WaylandSeat FindWaylandSeat() {
  // The library stays loaded: SDL loads the same one next.
  void* const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return WaylandSeat::kUnknown;
  const auto connect = std::bit_cast<Connect>(dlsym(library, "wl_display_connect"));
  const auto disconnect = std::bit_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
  const auto marshal = std::bit_cast<MarshalConstructor>(dlsym(library, "wl_proxy_marshal_constructor"));
  const auto addListener = std::bit_cast<AddListener>(dlsym(library, "wl_proxy_add_listener"));
  const auto roundtrip = std::bit_cast<Roundtrip>(dlsym(library, "wl_display_roundtrip"));
  const auto destroy = std::bit_cast<DestroyProxy>(dlsym(library, "wl_proxy_destroy"));
  const void* const registryInterface = dlsym(library, "wl_registry_interface");
  if (!connect || !disconnect || !marshal || !addListener || !roundtrip || !destroy || !registryInterface)
    return WaylandSeat::kUnknown;
  void* const display = connect(nullptr);
  if (display == nullptr) return WaylandSeat::kUnknown;
  WaylandSeat found = WaylandSeat::kUnknown;
  if (void* const registry = marshal(display, kGetRegistry, registryInterface, nullptr)) {
    static const RegistryListener listener{OnGlobal, OnGlobalRemove};
    bool seat = false;
    // The listener is a table of functions, as libwayland takes it.
    if (addListener(registry, std::bit_cast<void (**)(void)>(&listener), &seat) == 0 && roundtrip(display) >= 0)
      found = seat ? WaylandSeat::kPresent : WaylandSeat::kNone;
    destroy(registry);
  }
  disconnect(display);
  return found;
}

}  // namespace slidaroo
