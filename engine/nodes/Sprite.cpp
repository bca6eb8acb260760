#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/DrawsNothing.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) { return createWith<Sprite>(&Sprite::initWithFile, filename); }

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(filename);
    return t ? createWithTexture(t, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWith<Sprite>(&Sprite::initWithTexture, texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!t) return false;
    return initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture || !init()) return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    return initWithTexture(frame->getTexture(), frame->getRect());
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!t) return; // the loader has logged it; keep the old picture
    setTexture(t);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) {
        if (texture) texture->retain();
        if (_texture) _texture->release();
        _texture = texture;
    }
    _textureRowsBottomFirst = false;
    _uvDirty = true;
    updateDefaultBlend();
    setTextureRect(_texture ? Rect(Vec2::ZERO, _texture->getContentSize()) : Rect::ZERO);
}

void Sprite::updateDefaultBlend() {
    if (_blendSet) return;
    _blend = (!_texture || _texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                              : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    _uvDirty = true;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    Texture2D* t = frame->getTexture();
    Rect r = frame->getRect();
    if (t != _texture) setTexture(t);
    setTextureRect(r);
}

void Sprite::setSpriteFrame(const std::string& filename) { setSpriteFrame(SpriteFrame::create(filename)); }

SpriteFrame* Sprite::getSpriteFrame() const {
    return _texture ? SpriteFrame::createWithTexture(_texture, _rect) : nullptr;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == _texture && frame->getRect() == _rect;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !_texture || _texture->getName() == 0) return;
    const int wide = _texture->getPixelsWide(), high = _texture->getPixelsHigh();
    if (_uvDirty || wide != _uvWide || high != _uvHigh) {
        float tw = float(wide), th = float(high);
        float u0 = _rect.getMinX() / tw, u1 = _rect.getMaxX() / tw;
        float v0 = _rect.getMinY() / th, v1 = _rect.getMaxY() / th; // v0: the rect's top edge
        if (_textureRowsBottomFirst) {
            v0 = 1.f - v0;
            v1 = 1.f - v1;
        }
        if (_flippedX) std::swap(u0, u1);
        if (_flippedY) std::swap(v0, v1);
        _u0 = u0, _v0 = v0, _u1 = u1, _v1 = v1;
        _uvWide = wide, _uvHigh = high;
        _uvDirty = false;
    }
    Color4B c = _texture->hasPremultipliedAlpha() ? premultipliedColor(getDisplayedColor(), getDisplayedOpacity())
                                                  : Color4B(getDisplayedColor(), getDisplayedOpacity());
    if (coversNoArea(_contentSize.width, _contentSize.height, world) || leavesPixelsAlone(c, _blend))
        return; // nothing would change
    const TexelCoverage& cover = _texture->getCoverage();
    if (!cover.known || _textureRowsBottomFirst || !keepsDestinationAtZeroAlpha(_blend)) {
        renderer->addQuad(_texture, _blend, _globalZOrder, world, _contentSize, c, _u0, _v0, _u1, _v1);
        return;
    }
    drawByCoverage(renderer, world, c, cover);
}

namespace {

// A rectangle of texel coordinates (y down), not necessarily whole texels.
struct Box {
    float x0, y0, x1, y1;
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    float area() const { return empty() ? 0.f : (x1 - x0) * (y1 - y0); }
    Box meet(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

Box boxOf(const TexelRect& r) { return {float(r.x0), float(r.y0), float(r.x1), float(r.y1)}; }

// A hole is worth cutting out of a sprite only when it saves at least this many pixels on
// the target: every part is a quad of its own, and parts of another state are draws of
// their own.
constexpr float kSmallestHolePixels = 128.f * 128.f;

} // namespace

// Only the part of the picture that can change a pixel. A picture shown texel for pixel on
// whole pixels of the view (or so along one axis, cut only along that one) is drawn as the
// box around its drawn texels, and when a large part of it on
// the target is opaque (drawn without blending) or a clear hole (not drawn), as the frame of
// quads around that: each part samples exactly the texels the whole quad did. Any other
// picture, and any drawn into a render texture (whose pixels the driver fills by its general
// path), is drawn whole, since a part's own texture coordinates could round a sample
// differently; or not at all when nothing of what is on the target can change a pixel.
void Sprite::drawByCoverage(Renderer* renderer, const AffineTransform& world, const Color4B& c,
                            const TexelCoverage& cover) {
    const float w = _contentSize.width, h = _contentSize.height;
    const Box rect{_rect.getMinX(), _rect.getMinY(), _rect.getMaxX(), _rect.getMaxY()};
    if (rect.empty()) return;
    const Box shown = rect.meet(boxOf(cover.drawn));
    if (shown.empty()) return; // every texel shown is transparent black
    auto whole = [&] {
        renderer->addQuad(_texture, _blend, _globalZOrder, world, _contentSize, c, _u0, _v0, _u1, _v1);
    };
    const bool unturned = world.b == 0.f && world.c == 0.f && world.a != 0.f && world.d != 0.f;
    if (!unturned) return whole();

    // From texel coordinates to the node's space (y up) and back from the target's points;
    // the rectangle's own edges give exactly the values of the whole quad.
    const float kx = w / (rect.x1 - rect.x0), ky = h / (rect.y1 - rect.y0);
    auto nodeX = [&](float x) {
        if (x == rect.x0) return _flippedX ? w : 0.f;
        if (x == rect.x1) return _flippedX ? 0.f : w;
        return _flippedX ? (rect.x1 - x) * kx : (x - rect.x0) * kx;
    };
    auto nodeY = [&](float y) {
        if (y == rect.y1) return _flippedY ? h : 0.f;
        if (y == rect.y0) return _flippedY ? 0.f : h;
        return _flippedY ? (y - rect.y0) * ky : (rect.y1 - y) * ky;
    };
    auto texelX = [&](float px) {
        float nx = (px - world.tx) / world.a;
        return _flippedX ? rect.x1 - nx / kx : rect.x0 + nx / kx;
    };
    auto texelY = [&](float py) {
        float ny = (py - world.ty) / world.d;
        return _flippedY ? rect.y0 + ny / ky : rect.y1 - ny / ky;
    };
    // What is on the target, a point spare all round.
    Box onTarget = shown;
    const Size target = renderer->targetSize();
    if (target.width > 0 && target.height > 0) {
        const float ax = texelX(-1.f), bx = texelX(target.width + 1.f);
        const float ay = texelY(-1.f), by = texelY(target.height + 1.f);
        onTarget = shown.meet({std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)});
        if (onTarget.empty()) return; // wholly off the target
    }
    const Box clear = shown.meet(boxOf(cover.clear));
    if (!clear.empty() && onTarget.meet(clear) == onTarget) return; // a clear hole holds all that shows

    // Texel for pixel on whole pixels of the target, axis by axis: parts are cut only along
    // such an axis, and span the whole picture along the other.
    const Vec2 perPoint = renderer->targetPixelsPerPoint();
    auto onGrid = [](float v) { return v == std::floor(v); };
    const bool exactX = std::abs(world.a * kx * perPoint.x) == 1.f && onGrid(world.tx * perPoint.x) &&
                        onGrid(rect.x0) && onGrid(rect.x1);
    const bool exactY = std::abs(world.d * ky * perPoint.y) == 1.f && onGrid(world.ty * perPoint.y) &&
                        onGrid(rect.y0) && onGrid(rect.y1);
    if ((!exactX && !exactY) || renderer->isInRenderTarget()) return whole();
    auto spanned = [&](Box b) {
        if (!exactX) b.x0 = rect.x0, b.x1 = rect.x1;
        if (!exactY) b.y0 = rect.y0, b.y1 = rect.y1;
        return b;
    };
    // A hole that does not reach across the picture along an axis that cannot be cut is none.
    auto across = [&](const Box& hole) {
        const bool ok = (exactX || (hole.x0 <= rect.x0 && hole.x1 >= rect.x1)) &&
                        (exactY || (hole.y0 <= rect.y0 && hole.y1 >= rect.y1));
        return ok ? spanned(hole) : Box{0, 0, 0, 0};
    };

    const float tw = float(_texture->getPixelsWide()), th = float(_texture->getPixelsHigh());
    auto part = [&](const Box& b, bool opaque) {
        if (b.empty()) return;
        // Which texel edge lies at the node's left and top.
        const float left = _flippedX ? b.x1 : b.x0, right = _flippedX ? b.x0 : b.x1;
        const float top = _flippedY ? b.y1 : b.y0, bottom = _flippedY ? b.y0 : b.y1;
        renderer->addQuadPart(_texture, _blend, _globalZOrder, world, nodeX(left), nodeY(bottom), nodeX(right),
                              nodeY(top), c, left / tw, top / th, right / tw, bottom / th, opaque);
    };
    // The hole to cut out, the one that saves more on the target.
    const bool opaqueColour =
        c.a == 255 && (_blend == BlendFunc::ALPHA_PREMULTIPLIED || _blend == BlendFunc::ALPHA_NON_PREMULTIPLIED);
    const Box drawn = spanned(shown);
    const Box opaque = opaqueColour ? across(drawn.meet(boxOf(cover.opaque))) : Box{0, 0, 0, 0};
    const Box hollow = across(drawn.meet(boxOf(cover.clear)));
    const float opaqueGain = opaque.meet(onTarget).area(), clearGain = hollow.meet(onTarget).area();
    Box hole{0, 0, 0, 0};
    bool holeOpaque = false;
    if (clearGain >= opaqueGain && clearGain >= kSmallestHolePixels) hole = hollow;
    else if (opaqueGain >= kSmallestHolePixels) hole = opaque, holeOpaque = true;
    if (hole.empty()) return drawn == rect ? whole() : part(drawn, false);
    // The frame around the hole: the rows above and below it whole, the columns beside it.
    part({drawn.x0, drawn.y0, drawn.x1, hole.y0}, false);
    part({drawn.x0, hole.y0, hole.x0, hole.y1}, false);
    if (holeOpaque) part(hole, true);
    part({hole.x1, hole.y0, drawn.x1, hole.y1}, false);
    part({drawn.x0, hole.y1, drawn.x1, drawn.y1}, false);
}

} // namespace engine
