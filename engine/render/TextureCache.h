// Textures by resolved path: one texture per picture file, loaded once and shared.
//
// The picture is always read with libpng (so sizes are known with no GL context at all);
// a GL texture is made only when a context exists, and the decoded picture is freed once it
// is uploaded. The cache holds one reference to each texture until it is removed or
// trimmed: textures that nothing else holds are kept up to a byte budget, the ones asked
// for least recently dropped first (a picture file is read again when asked for again).
#pragma once

#include <cstddef>
#include <cstdint>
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
    // null when the manifest does not list it. What it returns is not trimmed before the
    // frame's autorelease pool drains.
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

    // ---- Memory ----
    // The GPU bytes (4 a pixel) of the textures kept, held by others or not.
    size_t getCachedBytes() const { return _bytes; }
    // What may be kept of textures that nothing else holds; kDefaultBudget at start.
    static constexpr size_t kDefaultBudget = size_t(8) << 20;
    void setByteBudget(size_t bytes);
    size_t getByteBudget() const { return _budget; }
    // Drops textures that nothing else holds, least recently asked for first, until the
    // cache is within its budget or nothing more can go. The cache trims itself after each
    // new picture; the director after a change of scene, once the old scene is gone.
    void trim();

private:
    struct Entry {
        Texture2D* texture = nullptr;
        size_t bytes = 0;
        uint64_t used = 0; // when last asked for
    };
    std::string keyFor(const std::string& filename) const;
    Texture2D* touch(Entry& entry);
    Texture2D* keep(const std::string& key, Texture2D* texture);
    void erase(std::map<std::string, Entry>::iterator it);
    std::map<std::string, Entry> _textures;
    size_t _bytes = 0;
    size_t _budget = kDefaultBudget;
    uint64_t _clock = 0;
};

} // namespace engine
