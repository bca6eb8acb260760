#include "engine/render/Renderer.h"

namespace engine {
Renderer::Renderer() = default;
Renderer::~Renderer() = default;
bool Renderer::init(GLView*) { return false; }
bool Renderer::beginFrame(GLView*) { return false; }
void Renderer::render() {}
void Renderer::endFrame(GLView*) {}
} // namespace engine
