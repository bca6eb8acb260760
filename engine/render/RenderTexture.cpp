/*
 * Gives a scene node its own drawing surface: a texture attached to a GL framebuffer, shown
 * through a private sprite. begin() opens a command group on the Renderer, whatever is queued next
 * lands in that group, and end() closes it. Pixels change only when Renderer::render() later runs
 * the queue, so begin() and end() must pair up before that.
 */
#include "engine/render/RenderTexture.h"

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    auto* rt = new RenderTexture();
    if (rt->initWithSize(widthPx, heightPx)) return static_cast<RenderTexture*>(rt->autorelease());
    delete rt;
    return nullptr;
}

// Gates the GL work here. Destroying a Renderer advances the generation, so a framebuffer made at
// generation 1 is ignored at 2, where its number could name something else.
Renderer* RenderTexture::renderer() const {
    Director* d = Director::peekInstance();
    Renderer* r = d ? d->getRenderer() : nullptr;
    return (r && _fbo && _generation == Renderer::contextGeneration()) ? r : nullptr;
}

bool RenderTexture::initWithSize(int widthPx, int heightPx) {
    if (widthPx < 1 || heightPx < 1 || !Node::init()) return false;
    _widthPx = widthPx;
    _heightPx = heightPx;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(float(widthPx), float(heightPx)));
    Texture2D* texture = Texture2D::createEmpty(widthPx, heightPx);
    if (!texture) return false;
    _sprite = Sprite::createWithTexture(texture);
    if (!_sprite) return false;
    _sprite->retain();
    _sprite->setTextureRowsBottomFirst(true);
    // Without a GL texture name, _fbo stays unset and init still succeeds: the node has its size,
    // but begin() does nothing.
    if (texture->getName()) {
        GLuint fbo = 0;
        GLint previous = 0;
        // Renderer caches which framebuffer it last bound and skips repeat binds, so the earlier
        // binding has to be put back below.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logError("RenderTexture: the %d x %d target is not usable", widthPx, heightPx);
            glDeleteFramebuffers(1, &fbo);
        } else {
            _fbo = fbo;
            _generation = Renderer::contextGeneration();
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    return true;
}

RenderTexture::~RenderTexture() {
    if (_begun) logError("RenderTexture: destroyed between begin() and end()");
    if (renderer()) {
        GLuint fbo = _fbo;
        glDeleteFramebuffers(1, &fbo);
    }
    if (_sprite) _sprite->release();
}

Texture2D* RenderTexture::getTexture() const { return _sprite ? _sprite->getTexture() : nullptr; }

void RenderTexture::begin() {
    Renderer* r = renderer();
    if (!r) return;
    if (_begun) {
        logError("RenderTexture: begin() twice without end()");
        return;
    }
    _begun = true;
    // One point equals one pixel here: in a 200-wide target, x = 50 maps to 50 * 2/200 - 1 = -0.5.
    r->pushRenderTarget(_fbo, _widthPx, _heightPx, Size(float(_widthPx), float(_heightPx)), _globalZOrder);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // If begin() opened nothing, a clear queued now would wipe the enclosing target instead.
    if (_begun) renderer()->addClear(Color4F(r, g, b, a));
}

void RenderTexture::end() {
    Renderer* r = renderer();
    if (!r || !_begun) return;
    _begun = false;
    r->popRenderTarget();
}

void RenderTexture::drawNode(Node* node) {
    Renderer* r = renderer();
    if (!r || !_begun || !node) return;
    Node* parent = node->getParent();
    // The parent's world transform stands in for the ancestors, which are not visited.
    node->visit(r, parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (!renderer()) return;
    if (_begun) {
        renderer()->addClear(Color4F(r, g, b, a));
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::render() {
    // Flushes the whole queue, not just this target; while a target is open, Renderer only logs an
    // error.
    if (Renderer* r = renderer()) r->render();
}

std::unique_ptr<Image> RenderTexture::newImage() {
    Renderer* r = renderer();
    if (!r) return nullptr;
    // Queued commands must reach GL before pixels are read. Inside an open target they can't, so
    // the image shows what was drawn earlier.
    if (!r->isInRenderTarget()) r->render();
    return r->readPixels(_fbo, 0, 0, _widthPx, _heightPx);
}

bool RenderTexture::saveToFile(const std::string& name, bool isRGBA) {
    if (!renderer()) {
        logError("RenderTexture: cannot save \"%s\": nothing is drawn without a GL context", name.c_str());
        return false;
    }
    auto img = newImage();
    return img && img->saveToFile(name, isRGBA);
}

void RenderTexture::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !_sprite) return;
    // The sprite is not added as a child, so colour, opacity and order are copied at each draw.
    _sprite->setColor(getDisplayedColor());
    _sprite->setOpacity(getDisplayedOpacity());
    _sprite->setGlobalZOrder(_globalZOrder);
    _sprite->draw(renderer, world);
}

} // namespace engine
