// A layer filled with one colour: a rectangle of its content size (the window unless
// given), drawn with the colour's alpha as its opacity.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class LayerColor : public Layer {
public:
    static LayerColor* create();
    // Autoreleased; the window's size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, _contentSize.height)); }
    void changeHeight(float h) { setContentSize(Size(_contentSize.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

private:
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace engine
