// What the X server knows of an SDL window, asked of the server directly: a witness apart
// from SDL's own idea. Zero sizes and empty names on any other display.
#pragma once

#include <string>

#include "engine/base/Types.h"

struct SDL_Window;

namespace playtest {
engine::Size serverWindowSize(SDL_Window* window);
// The class of its WM_CLASS property, which desktops match to a desktop entry.
std::string serverWindowClass(SDL_Window* window);
} // namespace playtest
