#include "engine/render/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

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
            image->setPixel(x, y, (x / kCell + y / kCell) % 2 ? Image::Pixel{255, 0, 255, 255} : Image::Pixel{255, 255, 255, 255});
    return image;
}

} // namespace

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() { removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& filename) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(filename);
    return full.empty() ? filename : full;
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    std::string key = keyFor(filename);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto image = Image::loadFromFile(filename);
    if (!image) image = placeholderFor(filename);
    if (!image) return nullptr;
    image->premultiplyAlpha();
    Texture2D* t = Texture2D::createWithImage(*image);
    if (!t) return nullptr;
    t->retain();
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
