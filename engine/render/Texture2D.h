// A picture on the GPU (when there is a GL context) and its size (always).
//
// Without a GL context a texture still knows its pixel size, so nodes made from it get
// their content size from the image file; it just has no GL name (0) and draws nothing.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// A rectangle of texels, origin at the picture's top-left corner, x1 and y1 past its end.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const TexelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// What a picture's pixels let the renderer leave out, learnt from the image at upload. Each
// rectangle already allows for linear filtering (a texel spare towards the inside of the
// picture), so a sample taken anywhere inside it sees only such texels.
struct TexelCoverage {
    bool known = false;
    // Outside it every texel is zero (transparent black): a pair that keeps the destination
    // at alpha 0 leaves those pixels as they were.
    TexelRect drawn;
    // A large rectangle of fully opaque texels: under the usual alpha pairs with an opaque
    // colour it covers what is below, so it needs no blending. Empty when there is none.
    TexelRect opaque;
    // A large rectangle of zero texels inside the picture (a hole): it changes nothing.
    TexelRect clear;
};

class Texture2D : public Ref {
public:
    // Autoreleased. The image is uploaded as it is; images from files are premultiplied
    // first by the texture cache. Null only when the image is empty.
    static Texture2D* createWithImage(const Image& image);
    // An uninitialised RGBA texture to draw into (render textures); without GL just a size.
    static Texture2D* createEmpty(int widthPx, int heightPx);
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;

    // Replaces the pixels (same or new size).
    void updateWithImage(const Image& image);

    // GL texture name; 0 without a GL context.
    unsigned getName() const { return _name; }
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // In points: one point per pixel.
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // Every pixel fully opaque (known from the image it was made from; never for a texture
    // to draw into): the renderer draws it without blending where that looks the same.
    bool isOpaque() const { return _opaque; }
    // The picture's drawn box and its opaque and clear interiors; not known (never) for a
    // texture to draw into.
    const TexelCoverage& getCoverage() const { return _coverage; }
    void setPremultipliedAlpha(bool on) { _premultiplied = on; }
    // Nearest-pixel sampling instead of linear.
    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    // ---- A lost GL context ----
    // What brings the pixels back once a lost context is rebuilt: the texture cache reads
    // the file again, a label draws its text again, a render texture redraws what it held.
    // Whoever sets it clears it (null) before it lets go of the texture. Without one the
    // texture comes back transparent, with a log line.
    void setRestore(std::function<void(Texture2D&)> restore) { _restore = std::move(restore); }
    // New, transparent pixels of the same size (what a rebuild gives a texture that nothing
    // draws again).
    void reallocate();
    // Every live texture forgets its GL name (no GL call: the context is gone already).
    static void forgetAllNames();
    // Every live texture gets its pixels again on the current context.
    static void restoreAll();

private:
    Texture2D();
    bool upload(const void* rgba, int w, int h);
    unsigned _name = 0;
    int _filter = 0; // the sampling asked for (0: linear), set again after a rebuild
    std::function<void(Texture2D&)> _restore;
    uint32_t _generation = 0;
    int _width = 0;
    int _height = 0;
    bool _premultiplied = true;
    bool _opaque = false;
    TexelCoverage _coverage;
};

} // namespace engine
