#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
bool allOpaque(const Image& image) {
    const uint8_t* p = image.getData();
    const size_t n = image.getDataLength();
    uint8_t all = 255;
    for (size_t i = 3; i < n; i += 4) all &= p[i];
    return all == 255;
}

bool haveGL() { return Renderer::isStarted(); }

// Every live texture, for a lost context's rebuild.
std::vector<Texture2D*>& liveTextures() {
    static std::vector<Texture2D*> all;
    return all;
}
} // namespace

Texture2D::Texture2D() { liveTextures().push_back(this); }

Texture2D* Texture2D::createWithImage(const Image& image) {
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return nullptr;
    auto* t = new Texture2D();
    t->_premultiplied = image.isPremultiplied();
    t->_opaque = allOpaque(image);
    t->upload(image.getData(), image.getWidth(), image.getHeight());
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createEmpty(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return nullptr;
    auto* t = new Texture2D();
    t->upload(nullptr, widthPx, heightPx);
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    auto& all = liveTextures();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == this) {
            all[i] = all.back();
            all.pop_back();
            break;
        }
    }
    if (_name && _generation == Renderer::contextGeneration() && haveGL()) {
        GLuint n = _name;
        glDeleteTextures(1, &n);
    }
}

void Texture2D::updateWithImage(const Image& image) {
    _premultiplied = image.isPremultiplied();
    _opaque = allOpaque(image);
    upload(image.getData(), image.getWidth(), image.getHeight());
}

bool Texture2D::upload(const void* rgba, int w, int h) {
    _width = w;
    _height = h;
    if (!haveGL()) return false;
    if (_name && _generation != Renderer::contextGeneration()) _name = 0;
    if (!_name) {
        GLuint n = 0;
        glGenTextures(1, &n);
        _name = n;
        _generation = Renderer::contextGeneration();
    }
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint filter = _filter ? _filter : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void Texture2D::reallocate() {
    _opaque = false;
    const std::vector<uint8_t> transparent(size_t(_width) * size_t(_height) * 4, 0);
    upload(transparent.data(), _width, _height);
}

static void setFilter(unsigned name, GLint filter) {
    if (!name || !haveGL()) return;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2D::setAliasTexParameters() {
    _filter = GL_NEAREST;
    setFilter(_name, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    _filter = GL_LINEAR;
    setFilter(_name, GL_LINEAR);
}

void Texture2D::forgetAllNames() {
    for (Texture2D* t : liveTextures()) t->_name = 0;
}

void Texture2D::restoreAll() {
    // A restore may make or drop textures (a label's text drawn again): work on a copy,
    // each texture kept alive while it is restored.
    std::vector<Texture2D*> all = liveTextures();
    for (Texture2D* t : all) t->retain();
    int lost = 0;
    for (Texture2D* t : all) {
        if (t->_restore) {
            t->_restore(*t);
        } else {
            ++lost;
            t->reallocate();
        }
    }
    for (Texture2D* t : all) t->release();
    if (lost)
        logWithTag(LogPriority::Warn, "Texture2D",
                   "%d picture(s) made in memory came back transparent after the GL context was lost", lost);
}

} // namespace engine
