// Screen capture: a node drawn into a render target of the window's size (design units,
// one pixel each), at once.
#pragma once

#include <memory>

namespace engine {

class Image;
class Node;
class RenderTexture;

namespace ScreenCapture {
// The target, autoreleased, centred on the window; null without GL or a window size.
RenderTexture* captureNode(Node* node);
// The same picture upright as an image; null without GL.
std::unique_ptr<Image> captureNodeImage(Node* node);
} // namespace ScreenCapture

} // namespace engine
