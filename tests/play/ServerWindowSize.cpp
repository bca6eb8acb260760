/*
 * Asks the X server itself for a window's size and class: both functions get the display and
 * window handle through x11Info, and return a zero size or an empty string when that or the X
 * request fails.
 */
#include "ServerWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace playtest {
namespace {
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
} // namespace

engine::Size serverWindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) return engine::Size::ZERO;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return engine::Size::ZERO;
    return engine::Size(float(a.width), float(a.height));
}

std::string serverWindowClass(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) return "";
    XClassHint hint{};
    if (!XGetClassHint(info.info.x11.display, info.info.x11.window, &hint)) return "";
    // Copied before Xlib's strings are freed below.
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
}

} // namespace playtest
