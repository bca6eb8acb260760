#include "engine/render/TextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// What the texture takes on the GPU side: nothing without a GL texture.
size_t bytesOf(const Texture2D* t) {
    return t->getName() ? size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4 : 0;
}

// The pack's list of pictures with their pixel sizes, next to the pictures.
constexpr const char* kManifest = "manifest.json";

// A picture the pack lists but cannot give (missing, cut short, garbled) stands in as a
// checkered placeholder of its listed size: whatever is laid out, tapped or finished by
// that picture's size still works, and the hole shows. The failed load wrote the line.
std::unique_ptr<Image> placeholderFor(const std::string& filename) {
    auto text = FileUtils::getInstance().getStringFromFile(kManifest);
    if (!text) return nullptr;
    auto manifest = nlohmann::json::parse(*text, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("pictures")) return nullptr;
    const auto& pictures = manifest["pictures"];
    if (!pictures.is_object()) return nullptr;
    auto it = pictures.find(filename);
    if (it == pictures.end() || !it->is_object()) return nullptr;
    const auto w = it->value("width", nlohmann::json()), h = it->value("height", nlohmann::json());
    if (!w.is_number_integer() || !h.is_number_integer()) return nullptr;
    const long long width = w.get<long long>(), height = h.get<long long>();
    if (width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide) return nullptr;
    auto image = std::make_unique<Image>(int(width), int(height));
    constexpr int kCell = 16;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x)
            image->setPixel(
                x, y, (x / kCell + y / kCell) % 2 ? Image::Pixel{255, 0, 255, 255} : Image::Pixel{255, 255, 255, 255});
    return image;
}

} // namespace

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
    // An unresolved name serves as its own key.
    return full.empty() ? filename : full;
}

// A texture asked for stays until the frame's autorelease pool drains, held or not, so that
// a caller that asks for two pictures before keeping the first never sees it trimmed.
Texture2D* TextureCache::touch(Entry& e) {
    e.used = ++_clock;
    e.texture->retain();
    e.texture->autorelease();
    return e.texture;
}

Texture2D* TextureCache::keep(const std::string& key, Texture2D* t) {
    t->retain();
    const size_t bytes = bytesOf(t);
    _textures[key] = {t, bytes, ++_clock};
    _bytes += bytes;
    trim();
    return t;
}

void TextureCache::erase(std::map<std::string, Entry>::iterator it) {
    _bytes -= it->second.bytes;
    Texture2D* t = it->second.texture;
    _textures.erase(it);
    t->release();
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    std::string key = keyFor(filename);
    auto it = _textures.find(key);
    if (it != _textures.end()) return touch(it->second);
    Texture2D* t = nullptr;
    {
        auto image = loadPicture(filename);
        if (!image) image = placeholderFor(filename);
        if (!image) return nullptr;
        t = Texture2D::createWithImage(*image);
    } // the decoded picture goes as soon as it is uploaded
    if (!t) return nullptr;
    // After a lost context the file is read again (the decoded picture is not kept).
    t->setRestore([key, filename](Texture2D& texture) {
        auto again = loadPicture(key);
        if (!again) again = placeholderFor(filename);
        if (again) texture.updateWithImage(*again);
        else texture.reallocate();
    });
    return keep(key, t);
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return touch(it->second);
    Texture2D* t = Texture2D::createWithImage(image);
    return t ? keep(key, t) : nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second.texture;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second.texture == texture) {
            erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    if (it != _textures.end()) erase(it);
}

void TextureCache::removeAllTextures() {
    auto textures = std::move(_textures);
    _textures.clear();
    _bytes = 0;
    for (auto& [key, e] : textures) e.texture->release();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    if (!texture) return "";
    for (const auto& [key, e] : _textures)
        if (e.texture == texture) return key;
    return "";
}

void TextureCache::setByteBudget(size_t bytes) {
    _budget = bytes;
    trim();
}

void TextureCache::trim() {
    if (_bytes <= _budget) return;
    // Held elsewhere (by a sprite, a frame, a skeleton's atlas, the autorelease pool) stays.
    size_t held = 0;
    std::vector<std::map<std::string, Entry>::iterator> loose;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second.texture->getReferenceCount() > 1) held += it->second.bytes;
        else if (it->second.bytes) loose.push_back(it);
    }
    std::sort(loose.begin(), loose.end(), [](auto a, auto b) { return a->second.used < b->second.used; });
    for (auto it : loose) {
        if (_bytes - held <= _budget) break;
        erase(it);
    }
}

} // namespace engine
