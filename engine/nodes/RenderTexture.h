// Render targets: a node that owns a texture that drawing can go into, and shows it.
//
// Content size = its size in points, one point per pixel; anchor at the centre. Between
// begin() and end(), whatever is queued (node->visit(renderer, AffineTransform::IDENTITY)
// draws a node at its own place, in the points of its parent) goes into the texture; the
// drawing happens when the renderer renders next: call render() (or the renderer's
// render()) to have it done at once. begin/end must pair and must not nest in another
// render texture's pair.
//
// With no GL context all of this does nothing except keeping the content size;
// newImage() gives null and saveToFile() returns false with a log line.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Image;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // Autoreleased; null for a size below 1 pixel. The texture starts transparent.
    static RenderTexture* create(int widthPx, int heightPx);
    ~RenderTexture() override;
    bool initWithSize(int widthPx, int heightPx);

    // ---- Drawing into the texture ----
    void begin();
    // begin() and then a clear to the colour (components 0 to 1).
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the texture; inside begin/end at that point of the drawing, otherwise on its own.
    void clear(float r, float g, float b, float a);
    // Between begin() and end(): queues the node (and its children) where it stands in
    // the window, through its parent's transforms. Nothing happens outside begin/end.
    void drawNode(Node* node);
    // Draws what has been queued so far (this texture's drawing included) right now.
    void render();

    // ---- Reading back ----
    // The texture's pixels upright (row 0 at the top), premultiplied; renders what is
    // queued first. Null without GL.
    std::unique_ptr<Image> newImage();
    // As a PNG file of that plain name in the writable directory; RGBA or RGB.
    bool saveToFile(const std::string& name, bool isRGBA = true);

    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return _widthPx; }
    int getPixelsHigh() const { return _heightPx; }

    void draw(Renderer* renderer, const AffineTransform& world) override;

    // The part of the texture that may hold anything but transparent pixels (in its points,
    // whole pixels): empty after a transparent clear, grown by whatever is drawn into it.
    // Only that part is drawn when the blend keeps what lies under transparent pixels.
    const Rect& getContentBounds() const { return _content; }

    // ---- A lost GL context ----
    // What draws the texture's content again once a lost context is rebuilt: the target
    // starts transparent and this is called with it (begin/drawNode/end as usual). The
    // owner keeps what it needs for that (the strokes of a brush, say). Without one the
    // target comes back transparent.
    void setRedraw(std::function<void(RenderTexture&)> redraw) { _redraw = std::move(redraw); }
    // Every live target forgets its framebuffer (no GL call: the context is gone already).
    static void forgetAllTargets();
    // Every live target gets a framebuffer on the current context and is drawn again;
    // after Texture2D::restoreAll(), so that what it draws has its pixels back.
    static void rebuildAll();

private:
    Renderer* renderer() const;
    void growContent(const Rect& drawn);
    // The framebuffer over the texture, on the current context.
    void makeFramebuffer();
    std::function<void(RenderTexture&)> _redraw;
    int _widthPx = 0, _heightPx = 0;
    unsigned _fbo = 0;
    uint32_t _generation = 0;
    Sprite* _sprite = nullptr;
    bool _begun = false;
    Rect _content;           // empty: all transparent
    size_t _firstVertex = 0; // the target's vertices from here on count towards _content
};

} // namespace engine
