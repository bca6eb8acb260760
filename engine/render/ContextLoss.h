// A lost GL context, for whoever owns GL objects above the renderer (render targets): the
// director tells when the context is gone and when it is back, the owners listen here.
#pragma once

namespace engine {

// Hooks added once by an owner; `lost` runs when the context is gone (no GL call may be
// made: the names are already dead), `restored` once the renderer and the textures are back.
void addContextLossHooks(void (*lost)(), void (*restored)());

// Called by the director only, in the order the hooks were added.
void notifyContextLost();
void notifyContextRestored();

} // namespace engine
