// Textures by resolved path. (Placeholder; filled in with the render module.)
#pragma once

namespace engine {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    void removeAllTextures();
};

} // namespace engine
