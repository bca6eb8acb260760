#include "engine/render/TextureCache.h"

namespace engine {
TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;
void TextureCache::removeAllTextures() {}
} // namespace engine
