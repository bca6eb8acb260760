#include "ServerWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace playtest {

engine::Size serverWindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return engine::Size::ZERO;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return engine::Size::ZERO;
    return engine::Size(float(a.width), float(a.height));
}

} // namespace playtest
