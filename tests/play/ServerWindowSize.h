// The size of an SDL window as the X server has it, asked of the server directly: a
// witness apart from SDL's own idea of the size. Zero on any other display.
#pragma once

#include "engine/base/Types.h"

struct SDL_Window;

namespace playtest {
engine::Size serverWindowSize(SDL_Window* window);
}
