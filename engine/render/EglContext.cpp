#include "engine/render/GLContext.h"

namespace engine {
// Placeholder until the EGL backend is in.
std::unique_ptr<GLContext> createHeadlessContext(const Size&) { return nullptr; }
} // namespace engine
