#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The largest rectangle of cells that pass, by the bars of a histogram a row of cells at a
// time: heights[x] is how many rows up to this one pass at column x.
class LargestRect {
public:
    explicit LargestRect(int w) : _heights(size_t(w), 0), _stack(size_t(w) + 1) {}
    template <class Passes> void row(int y, const uint32_t* cells, Passes passes) {
        const int w = int(_heights.size());
        for (int x = 0; x < w; ++x) _heights[size_t(x)] = passes(cells[x]) ? _heights[size_t(x)] + 1 : 0;
        int top = 0;
        for (int x = 0; x <= w; ++x) {
            const int h = x < w ? _heights[size_t(x)] : 0;
            int start = x;
            while (top > 0 && _stack[size_t(top - 1)].height >= h) {
                const Bar b = _stack[size_t(--top)];
                const long long area = (long long)b.height * (x - b.start);
                if (area > best.area()) best = {b.start, y + 1 - b.height, x, y + 1};
                start = b.start;
            }
            if (h > 0) _stack[size_t(top++)] = {start, h};
        }
    }
    TexelRect best;

private:
    struct Bar {
        int start = 0, height = 0;
    };
    std::vector<int> _heights;
    std::vector<Bar> _stack;
};

// Below this many texels a picture is drawn whole: splitting it would cost more draws than
// the pixels it saves.
constexpr long long kSmallestSplit = 128 * 128;
// The opaque and clear rectangles are found on cells of kCell x kCell texels (a cell passes
// when all its texels do): a sixteenth of the work, a few texels less at each edge.
constexpr int kCell = 4;

// One pass over the picture: whether it is all opaque, its drawn box and, for pictures big
// enough to split, its largest opaque and clear rectangles, each moved a texel inwards
// wherever it does not meet the picture's edge (clamped sampling repeats the edge there).
TexelCoverage coverageOf(const Image& image, bool& allOpaque) {
    const int w = image.getWidth(), h = image.getHeight();
    const bool split = (long long)w * h >= kSmallestSplit;
    const int cw = split ? (w + kCell - 1) / kCell : 0;
    std::vector<uint32_t> row(static_cast<size_t>(w)), cellAnd(static_cast<size_t>(cw)),
        cellOr(static_cast<size_t>(cw));
    LargestRect opaque(cw), clear(cw);
    TexelRect drawn{w, h, 0, 0};
    uint32_t all = 0xff000000u;
    for (int y = 0; y < h; ++y) {
        std::memcpy(row.data(), image.getData() + size_t(y) * size_t(w) * 4, size_t(w) * 4);
        int first = w, last = -1;
        for (int x = 0; x < w; ++x) {
            const uint32_t t = row[size_t(x)];
            all &= t;
            if (t) {
                if (first == w) first = x;
                last = x;
            }
        }
        if (last >= 0) {
            drawn.x0 = std::min(drawn.x0, first), drawn.x1 = std::max(drawn.x1, last + 1);
            drawn.y0 = std::min(drawn.y0, y), drawn.y1 = std::max(drawn.y1, y + 1);
        }
        if (!split) continue;
        if (y % kCell == 0) std::fill(cellAnd.begin(), cellAnd.end(), ~0u), std::fill(cellOr.begin(), cellOr.end(), 0u);
        for (int x = 0; x < w; ++x) {
            cellAnd[size_t(x / kCell)] &= row[size_t(x)];
            cellOr[size_t(x / kCell)] |= row[size_t(x)];
        }
        if (y % kCell == kCell - 1 || y == h - 1) {
            // RGBA bytes read little-endian: alpha is the top byte.
            opaque.row(y / kCell, cellAnd.data(), [](uint32_t t) { return (t >> 24) == 0xffu; });
            clear.row(y / kCell, cellOr.data(), [](uint32_t t) { return t == 0; });
        }
    }
    allOpaque = (all & 0xff000000u) == 0xff000000u;
    TexelCoverage c;
    c.known = true;
    if (!drawn.empty()) {
        // A texel spare outside: linear filtering reaches half a texel beyond the last drawn one.
        c.drawn = {std::max(drawn.x0 - 1, 0), std::max(drawn.y0 - 1, 0), std::min(drawn.x1 + 1, w),
                   std::min(drawn.y1 + 1, h)};
    }
    // From cells to texels, then a texel inwards away from the picture's edges.
    auto inwards = [w, h](TexelRect r) {
        if (r.empty()) return TexelRect{};
        r = {r.x0 * kCell, r.y0 * kCell, std::min(r.x1 * kCell, w), std::min(r.y1 * kCell, h)};
        if (r.x0 > 0) ++r.x0;
        if (r.y0 > 0) ++r.y0;
        if (r.x1 < w) --r.x1;
        if (r.y1 < h) --r.y1;
        return r.empty() ? TexelRect{} : r;
    };
    c.opaque = inwards(opaque.best);
    c.clear = inwards(clear.best);
    return c;
}

bool haveGL() { return Renderer::isStarted(); }

// Every live texture, for a lost context's rebuild.
std::vector<Texture2D*>& liveTextures() {
    static std::vector<Texture2D*> all;
    return all;
}
} // namespace

Texture2D::Texture2D() { liveTextures().push_back(this); }

Texture2D* Texture2D::createWithImage(const Image& image) {
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return nullptr;
    auto* t = new Texture2D();
    t->_premultiplied = image.isPremultiplied();
    t->_coverage = coverageOf(image, t->_opaque);
    t->upload(image.getData(), image.getWidth(), image.getHeight());
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createEmpty(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return nullptr;
    auto* t = new Texture2D();
    t->upload(nullptr, widthPx, heightPx);
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    auto& all = liveTextures();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == this) {
            all[i] = all.back();
            all.pop_back();
            break;
        }
    }
    if (_name && _generation == Renderer::contextGeneration() && haveGL()) {
        GLuint n = _name;
        glDeleteTextures(1, &n);
    }
}

void Texture2D::updateWithImage(const Image& image) {
    _premultiplied = image.isPremultiplied();
    _coverage = coverageOf(image, _opaque);
    upload(image.getData(), image.getWidth(), image.getHeight());
}

bool Texture2D::upload(const void* rgba, int w, int h) {
    _width = w;
    _height = h;
    if (!haveGL()) return false;
    if (_name && _generation != Renderer::contextGeneration()) _name = 0;
    if (!_name) {
        GLuint n = 0;
        glGenTextures(1, &n);
        _name = n;
        _generation = Renderer::contextGeneration();
    }
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint filter = _filter ? _filter : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void Texture2D::reallocate() {
    _opaque = false;
    const std::vector<uint8_t> transparent(size_t(_width) * size_t(_height) * 4, 0);
    upload(transparent.data(), _width, _height);
}

static void setFilter(unsigned name, GLint filter) {
    if (!name || !haveGL()) return;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2D::setAliasTexParameters() {
    _filter = GL_NEAREST;
    setFilter(_name, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    _filter = GL_LINEAR;
    setFilter(_name, GL_LINEAR);
}

void Texture2D::forgetAllNames() {
    for (Texture2D* t : liveTextures()) t->_name = 0;
}

void Texture2D::restoreAll() {
    // A restore may make or drop textures (a label's text drawn again): work on a copy,
    // each texture kept alive while it is restored.
    std::vector<Texture2D*> all = liveTextures();
    for (Texture2D* t : all) t->retain();
    int lost = 0;
    for (Texture2D* t : all) {
        if (t->_restore) {
            t->_restore(*t);
        } else {
            ++lost;
            t->reallocate();
        }
    }
    for (Texture2D* t : all) t->release();
    if (lost)
        logWithTag(LogPriority::Warn, "Texture2D",
                   "%d picture(s) made in memory came back transparent after the GL context was lost", lost);
}

} // namespace engine
