// Textures by resolved path: one texture per picture file, loaded once and shared.
//
// The picture is always read with libpng (so sizes are known with no GL context at all);
// a GL texture is made only when a context exists. The cache holds one reference to each
// texture until it is removed.
#pragma once

#include <map>
#include <string>

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    TextureCache();
    ~TextureCache();

    // The texture of a picture file, loaded on first use (premultiplied alpha). When it is
    // missing or not a readable PNG: one log line naming the file, then a checkered
    // placeholder of the size the pack's "manifest.json" gives it, kept under its name;
    // null when the manifest does not list it.
    Texture2D* addImage(const std::string& filename);
    // A texture made from an image in memory, kept under key.
    Texture2D* addImage(const Image& image, const std::string& key);
    // The texture loaded for that file name (or key), or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key (resolved path, or the key given) a texture is kept under; "" when it is
    // not in the cache.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

private:
    std::string keyFor(const std::string& filename) const;
    std::map<std::string, Texture2D*> _textures;
};

} // namespace engine
