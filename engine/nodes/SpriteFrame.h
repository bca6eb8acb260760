// A picture to show: a texture and the rectangle of it (in texture pixels, origin at the
// texture's top-left corner).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // Autoreleased; null when the texture is null or the file cannot be loaded.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    // Through the director's texture cache; rect ZERO means the whole picture.
    static SpriteFrame* create(const std::string& filename, const Rect& rect = Rect::ZERO);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    Size getOriginalSize() const { return _rect.size; }
    SpriteFrame* clone() const { return createWithTexture(_texture, _rect); }

    bool init(Texture2D* texture, const Rect& rect);

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
};

} // namespace engine
