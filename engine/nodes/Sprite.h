// Sprites: a node that shows a picture (a texture, or a rectangle of one).
//
// Content size = the picture's size in points (one point per pixel). Anchor (0.5, 0.5).
// Pictures from files have premultiplied alpha and are drawn with (GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA) unless setBlendFunc says otherwise; the node's colour and
// opacity tint the picture.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;
struct TexelCoverage;

class Sprite : public Node {
public:
    // ---- Factories: autoreleased; null (with the loader's log line) when the file cannot
    // be loaded ----
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    // rect in texture pixels, origin at the picture's top-left corner.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // ---- The picture ----
    // A new picture file (keeps the sprite as it is, with a log line, when it cannot load).
    void setTexture(const std::string& filename);
    // The whole texture; the content size follows it. Null shows nothing.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    // The part of the texture shown (pixels, top-left origin); sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& filename);
    // The picture now shown, as a new frame (autoreleased), null without a texture.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { _flippedX = flipped, _uvDirty = true; }
    void setFlippedY(bool flipped) { _flippedY = flipped, _uvDirty = true; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    // ---- Blending: a pair of GL factors (source, destination) ----
    void setBlendFunc(const BlendFunc& blend) {
        _blend = blend;
        _blendSet = true;
    }
    const BlendFunc& getBlendFunc() const { return _blend; }

    // For textures that GL has drawn into (render targets): their first row is the bottom.
    void setTextureRowsBottomFirst(bool on) { _textureRowsBottomFirst = on, _uvDirty = true; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

protected:
    void updateDefaultBlend();
    Texture2D* _texture = nullptr;
    Rect _rect;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendSet = false;
    bool _flippedX = false;
    bool _flippedY = false;
    // Textures drawn into by GL (render targets) hold their rows bottom first.
    bool _textureRowsBottomFirst = false;

private:
    void drawByCoverage(Renderer* renderer, const AffineTransform& world, const Color4B& c, const TexelCoverage& cover);
    // The picture's corners in texture coordinates (u0, v0 at the top-left), kept from the
    // last draw until the rectangle, the flips, the texture or its size change.
    float _u0 = 0.f, _v0 = 0.f, _u1 = 0.f, _v1 = 0.f;
    int _uvWide = 0, _uvHigh = 0;
    bool _uvDirty = true;
};

} // namespace engine
