#include "engine/render/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() { removeAllTextures(); }

namespace {
// A picture file as the cache uploads it: premultiplied alpha.
std::unique_ptr<Image> loadPicture(const std::string& filename) {
    auto image = Image::loadFromFile(filename);
    if (image) image->premultiplyAlpha();
    return image;
}
} // namespace

std::string TextureCache::keyFor(const std::string& filename) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(filename);
    return full.empty() ? filename : full;
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    std::string key = keyFor(filename);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto image = loadPicture(filename);
    if (!image) return nullptr;
    Texture2D* t = Texture2D::createWithImage(*image);
    if (!t) return nullptr;
    t->retain();
    // After a lost context the file is read again (the decoded picture is not kept).
    t->setRestore([key](Texture2D& texture) {
        if (auto again = loadPicture(key)) texture.updateWithImage(*again);
        else texture.reallocate();
    });
    _textures[key] = t;
    return t;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    Texture2D* t = Texture2D::createWithImage(image);
    if (!t) return nullptr;
    t->retain();
    _textures[key] = t;
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeAllTextures() {
    auto textures = std::move(_textures);
    _textures.clear();
    for (auto& [key, t] : textures) t->release();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    if (!texture) return "";
    for (const auto& [key, t] : _textures)
        if (t == texture) return key;
    return "";
}

} // namespace engine
