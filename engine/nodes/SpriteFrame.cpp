/*
 * Pairs a texture with a rectangle of it and holds one reference to the texture from a successful
 * init until destruction, so a frame stays usable after its creator lets the texture go.
 */
#include "engine/nodes/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createAutoreleased<SpriteFrame>(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!t) return nullptr;
    // Only the size is tested: a zero size with a non-zero origin also gives the whole picture.
    return rect.size == Size::ZERO ? createWithTexture(t) : createWithTexture(t, rect);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    texture->retain();
    _texture = texture;
    _rect = rect;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

} // namespace engine
