/*
 * Draws into a texture through a framebuffer and shows the result as a node. begin() pushes the
 * framebuffer as the renderer's target, drawing is queued, and end() measures what was queued and
 * pops the target; the pixels change when the renderer next renders. _content tracks the area that
 * may hold something, which lets draw() send a smaller quad. A list of live targets lets all of
 * them be rebuilt after a lost context, and renderer() guards the GL work by giving null unless
 * the framebuffer belongs to the current context.
 */
#include "engine/nodes/RenderTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ContextLoss.h"
#include "engine/render/DrawsNothing.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Every live target, in the order they were made, for a lost context's rebuild.
std::vector<RenderTexture*>& liveTargets() {
    // Bare pointers that own nothing: initWithSize() adds a target and the destructor takes it
    // out.
    static std::vector<RenderTexture*> all;
    return all;
}
} // namespace

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    return createWith<RenderTexture>(&RenderTexture::initWithSize, widthPx, heightPx);
}

Renderer* RenderTexture::renderer() const {
    Director* d = Director::peekInstance();
    Renderer* r = d ? d->getRenderer() : nullptr;
    // A framebuffer name means nothing in a later context, where the same number may belong to
    // another object, so the generation must match too.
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
    // The sprite is not added as a child; this reference keeps it alive until the destructor, and
    // draw() draws it by hand.
    _sprite->retain();
    _sprite->setTextureRowsBottomFirst(true);
    // Rebuilt by rebuildAll() below, which knows the redraw.
    texture->setRestore([](Texture2D& t) { t.reallocate(); });
    // May leave _fbo at 0, and the node is still valid: it keeps its size while the drawing calls
    // do nothing.
    makeFramebuffer();
    // The static's initialiser runs once, so the hooks are registered a single time however many
    // targets are made.
    static const bool hooked =
        (addContextLossHooks(&RenderTexture::forgetAllTargets, &RenderTexture::rebuildAll), true);
    (void)hooked;
    liveTargets().push_back(this);
    return true;
}

void RenderTexture::makeFramebuffer() {
    Texture2D* texture = getTexture();
    if (!texture || !texture->getName()) return;
    GLuint fbo = 0;
    GLint previous = 0;
    // The binding in use is saved and put back at the end, so a target made in the middle of other
    // drawing does not redirect it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logError("RenderTexture: the %d x %d target is not usable", _widthPx, _heightPx);
        glDeleteFramebuffers(1, &fbo);
    } else {
        _fbo = fbo;
        _generation = Renderer::contextGeneration();
        // New texture storage has no defined content, so it is cleared to match the empty
        // _content.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

RenderTexture::~RenderTexture() {
    if (_begun) logError("RenderTexture: destroyed between begin() and end()");
    auto& all = liveTargets();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (renderer()) {
        GLuint fbo = _fbo;
        glDeleteFramebuffers(1, &fbo);
    }
    if (_sprite) _sprite->release();
}

void RenderTexture::forgetAllTargets() {
    for (RenderTexture* rt : liveTargets()) {
        rt->_fbo = 0;
        // A pair left open by the loss is dropped: its end() will then return without popping
        // anything.
        rt->_begun = false;
    }
}

void RenderTexture::rebuildAll() {
    // Works on a retained copy, because a redraw callback may create or release targets and so
    // change the live list during the loop.
    std::vector<RenderTexture*> all = liveTargets();
    for (RenderTexture* rt : all) rt->retain();
    for (RenderTexture* rt : all) {
        rt->makeFramebuffer();
        rt->_content = Rect();
        if (rt->_redraw && rt->renderer()) {
            rt->_redraw(*rt);
            // Rendered before the next target's turn, so a target made later that draws this
            // texture finds it filled.
            rt->render();
        }
    }
    for (RenderTexture* rt : all) rt->release();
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
    r->pushRenderTarget(_fbo, _widthPx, _heightPx, Size(float(_widthPx), float(_heightPx)), _globalZOrder);
    // Marked after the push, so that end() counts only vertices queued from here on.
    _firstVertex = r->queuedVertexCount();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Skipped when begin() had no usable framebuffer to open.
    if (_begun) clear(r, g, b, a);
}

void RenderTexture::end() {
    Renderer* r = renderer();
    if (!r || !_begun) return;
    _begun = false;
    // Measured before the pop, while this target's vertices are still the current ones.
    growContent(r->queuedBounds(_firstVertex));
    r->popRenderTarget();
}

// Whole pixels, one spare on every side (linear filtering reaches one texel past a drawn
// edge), within the texture.
void RenderTexture::growContent(const Rect& drawn) {
    if (drawn.size.width <= 0 || drawn.size.height <= 0) return; // no area: no pixel drawn
    // Drawing from x = 10.4 to 20.2 becomes 9 to 22: rounded outwards to 10 and 21, then one more
    // on each side.
    float x0 = std::floor(drawn.getMinX()) - 1, y0 = std::floor(drawn.getMinY()) - 1;
    float x1 = std::ceil(drawn.getMaxX()) + 1, y1 = std::ceil(drawn.getMaxY()) + 1;
    // An empty _content must not join in: its corner at (0, 0) would stretch the area to the
    // origin.
    if (_content.size.width > 0 && _content.size.height > 0) {
        x0 = std::min(x0, _content.getMinX()), y0 = std::min(y0, _content.getMinY());
        x1 = std::max(x1, _content.getMaxX()), y1 = std::max(y1, _content.getMaxY());
    }
    x0 = std::max(x0, 0.f), y0 = std::max(y0, 0.f);
    x1 = std::min(x1, float(_widthPx)), y1 = std::min(y1, float(_heightPx));
    // With nothing held before, drawing from x = 70 to 80 beside a texture 64 wide gives x0 = 69
    // and x1 = 64, so the area stays empty.
    _content = x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

void RenderTexture::drawNode(Node* node) {
    Renderer* r = renderer();
    if (!r || !_begun || !node) return;
    Node* parent = node->getParent();
    // visit() takes the parent's transform and the node adds its own; a node without a parent
    // starts from the identity.
    node->visit(r, parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (!renderer()) return;
    // What was drawn before the clear in this pair still counts (kept simple: it may be
    // reordered by z); any clear but to (0, 0, 0, 0) fills it all.
    const bool transparent = r == 0.f && g == 0.f && b == 0.f && a == 0.f;
    _content = transparent ? Rect() : Rect(0, 0, float(_widthPx), float(_heightPx));
    if (_begun) {
        renderer()->addClear(Color4F(r, g, b, a));
        return;
    }
    // Outside a pair this opens one and comes back into clear() with _begun set, which takes the
    // branch above and queues the clear.
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::render() {
    if (Renderer* r = renderer()) r->render();
}

std::unique_ptr<Image> RenderTexture::newImage() {
    Renderer* r = renderer();
    if (!r) return nullptr;
    // While a render target is pushed the queue is not rendered, so the pixels read are those of
    // the last render.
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
    // Not being a child, the sprite is handed the node's colour, opacity and order before each
    // draw.
    _sprite->setColor(getDisplayedColor());
    _sprite->setOpacity(getDisplayedOpacity());
    _sprite->setGlobalZOrder(_globalZOrder);
    // Transparent texels change nothing under a pair that keeps the destination, so only
    // the part that may hold something is drawn (nothing at all when it is empty).
    const BlendFunc blend = _sprite->getBlendFunc();
    // The smaller quad assumes the sprite shows the full texture unflipped. Callers can change
    // that through getSprite(), and then the sprite draws itself.
    const bool cut = keepsDestinationAtZeroAlpha(blend) && !_sprite->isFlippedX() && !_sprite->isFlippedY() &&
                     _sprite->getTextureRect() == Rect(0, 0, float(_widthPx), float(_heightPx));
    const bool whole = _content.size.width >= float(_widthPx) && _content.size.height >= float(_heightPx);
    if (!cut || whole) {
        _sprite->draw(renderer, world);
        return;
    }
    Texture2D* texture = _sprite->getTexture();
    if (_content.size.width <= 0 || _content.size.height <= 0 || !texture || !texture->getName()) return;
    // The vertex colour has to be in the same form as the texture's pixels, premultiplied or not.
    Color4B c = texture->hasPremultipliedAlpha() ? premultipliedColor(getDisplayedColor(), getDisplayedOpacity())
                                                 : Color4B(getDisplayedColor(), getDisplayedOpacity());
    if (leavesPixelsAlone(c, blend)) return;
    // Rows bottom first: v runs with y.
    const float w = float(_widthPx), h = float(_heightPx);
    const float x0 = _content.getMinX(), x1 = _content.getMaxX(), y0 = _content.getMinY(), y1 = _content.getMaxY();
    V2F_C4B_T2F_Quad q;
    // Positions and texture coordinates are cut alike, so each texel lands where the full quad
    // would put it. In a texture 64 wide, content from x = 16 to 32 uses u from 0.25 to 0.5.
    q.bl = {Vec2(x0, y0), c, x0 / w, y0 / h};
    q.br = {Vec2(x1, y0), c, x1 / w, y0 / h};
    q.tl = {Vec2(x0, y1), c, x0 / w, y1 / h};
    q.tr = {Vec2(x1, y1), c, x1 / w, y1 / h};
    renderer->addQuads(texture, blend, _globalZOrder, world, &q, 1);
}

} // namespace engine
