/*
 * Fills a rectangle with a single colour. Both sized and window-sized creation end in the same
 * initWithColor(), which splits the colour into the node's colour and opacity; draw() joins the
 * two again and queues one quad without a texture.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/render/DrawsNothing.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) return static_cast<LayerColor*>(l->autorelease());
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) return static_cast<LayerColor*>(l->autorelease());
    delete l;
    return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B::TRANSPARENT_BLACK); }

bool LayerColor::initWithColor(const Color4B& color) {
    // The window's size is read once, here; the layer does not follow a later change by itself.
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer) return;
    float w = _contentSize.width, h = _contentSize.height;
    // The default blend expects premultiplied colour: pure red at alpha 128 goes out as (128, 0,
    // 0, 128).
    Color4B c = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    if (coversNoArea(w, h, world) || leavesPixelsAlone(c, _blend)) return; // nothing would change
    renderer->addQuad(nullptr, _blend, _globalZOrder, world, Size(w, h), c, 0, 0, 0, 0);
}

} // namespace engine
