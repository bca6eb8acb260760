/*
 * Draws a node at once into a new window-sized render texture cleared to transparent black, and
 * hands back either that texture or an image made from it.
 */
#include "engine/nodes/ScreenCapture.h"

#include <cmath>

#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"

namespace engine::ScreenCapture {

RenderTexture* captureNode(Node* node) {
    Director* d = Director::getInstance();
    if (!node || !d->getRenderer()) return nullptr;
    Size win = d->getWinSize();
    RenderTexture* rt = RenderTexture::create(int(win.width), int(win.height));
    if (!rt) return nullptr;
    rt->setPosition(win.width / 2, win.height / 2);
    rt->beginWithClear(0, 0, 0, 0);
    // Starting from the identity keeps the transforms of the node's ancestors out of the picture.
    node->visit(d->getRenderer(), AffineTransform::IDENTITY);
    rt->end();
    rt->render();
    return rt;
}

std::unique_ptr<Image> captureNodeImage(Node* node) {
    RenderTexture* rt = captureNode(node);
    return rt ? rt->newImage() : nullptr;
}

} // namespace engine::ScreenCapture
