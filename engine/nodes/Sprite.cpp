#include "engine/nodes/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/DrawsNothing.h"
#include "engine/render/Renderer.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    return createWith<Sprite>(&Sprite::initWithFile, filename);
}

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
    renderer->addQuad(_texture, _blend, _globalZOrder, world, _contentSize, c, _u0, _v0, _u1, _v1);
}

} // namespace engine
