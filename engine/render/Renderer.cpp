#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct Renderer::Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Renderer::Vertex) == 20);

namespace {

using Vertex = Renderer::Vertex;

std::atomic<uint32_t> g_generation{1};
const Renderer* g_started = nullptr;

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// For commands whose vertices are all opaque white: the picture as it is, no colour varying
// (the same pixels, and the driver's rectangle path takes it more readily).
const char* kPlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* kPlainFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {0};
        glGetShaderInfoLog(s, sizeof info - 1, nullptr, info);
        logError("Renderer: shader does not compile: %s", info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

enum : GLuint { kPositionAttrib = 0, kColorAttrib = 1, kTexCoordAttrib = 2 };

// llvmpipe fills axis-aligned quads on a much faster path, but not when one draw holds
// thousands of them (bench/variants.sh); draws of 170 quads (1020 indices) keep it.
constexpr size_t kMaxIndicesPerDraw = 170 * 6;

// A quad's corners (bl, br, tl, tr) as the two triangles (bl, br, tl) and (br, tr, tl).
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
// Indices [from, from + count) of a list of quads whose first vertex is base.
void quadIndices(uint16_t* out, uint32_t base, uint32_t from, uint32_t count);

// Single quads queued one after another with the same state share one command, up to this.
constexpr uint32_t kMaxMergedVertices = 65532;

GLuint link(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, kPositionAttrib, "a_position");
    glBindAttribLocation(p, kColorAttrib, "a_color");
    glBindAttribLocation(p, kTexCoordAttrib, "a_texCoord");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        logError("Renderer: shader program does not link");
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Geometric growth for the per-frame stores, so that a frame's first fill costs no more
// than linear time however the commands arrive.
template <class T> void growFor(std::vector<T>& v, size_t extra) {
    size_t need = v.size() + extra;
    if (need > v.capacity()) v.reserve(std::max(need, v.capacity() * 2));
}

// A frame's vertices or indices: like a vector, but what is appended is written once, by
// the caller, instead of being zeroed first.
template <class T> class Store {
public:
    size_t size() const { return _size; }
    T* data() { return _data.get(); }
    const T& operator[](size_t i) const { return _data[i]; }
    // Room for n more at the end; returns where they go.
    T* append(size_t n) {
        if (_size + n > _capacity) {
            size_t cap = std::max(_size + n, _capacity * 2);
            std::unique_ptr<T[]> bigger(new T[cap]);
            if (_size) std::memcpy(bigger.get(), _data.get(), _size * sizeof(T));
            _data = std::move(bigger);
            _capacity = cap;
        }
        T* at = _data.get() + _size;
        _size += n;
        return at;
    }
    void shrinkTo(size_t n) { _size = std::min(n, _size); }
    void clear() { _size = 0; }

private:
    std::unique_ptr<T[]> _data;
    size_t _size = 0, _capacity = 0;
};

// An opt-in record of what frames draw, for the benchmarks' replayed floor
// (bench/RawFloor.cpp --replay): BRISELLA_CAPTURE_DRAWS=FILE, and BRISELLA_CAPTURE_FRAMES
// "A-B" or "N" for which frames (all when not set). Off, it costs one test a command.
struct DrawCapture {
    FILE* file = nullptr;
    int first = 1, last = INT_MAX, frame = 0;
    struct TextureInfo {
        int width = 0, height = 0;
        bool opaque = false, written = false;
    };
    std::unordered_map<unsigned, TextureInfo> textures;
    std::unordered_map<const void*, int> groupIds;
    int nextGroup = 0;
    bool on() const { return frame >= first && frame <= last; }
    // A texture something queued draws from, written before the first command using it.
    void note(const Texture2D& t) {
        textures[t.getName()] = {t.getPixelsWide(), t.getPixelsHigh(), t.isOpaque(), false};
    }
    ~DrawCapture() {
        if (file) std::fclose(file);
    }
};

} // namespace

// ---- Queue -------------------------------------------------------------------------------

// Kept small: the commands of a frame may be sorted. Custom calls live beside them.
struct Renderer::Command {
    enum class Kind : uint8_t { Triangles, Custom, Group, Clear } kind = Kind::Triangles;
    // Triangles: all vertices opaque white (drawn without the colour), and whether the
    // picture covers what is below completely (drawn without blending).
    bool plain = false;
    bool opaque = false;
    // Triangles: quads whose indices follow kQuadIndices and are not stored; `singles` when
    // made of one-quad submissions (merged as they came), which may be cut between any two.
    bool quads = false;
    bool singles = false;
    float globalZ = 0.f;
    unsigned texture = 0;
    BlendFunc blend;
    // Triangles: ranges in the group's vertex and index stores. Custom: the index of its
    // call. Clear: the colour's index.
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    Group* group = nullptr; // a Group command's target, owned by the group it is queued in
};

struct Renderer::Group {
    unsigned fbo = 0;
    int widthPx = 0, heightPx = 0;
    int viewportX = 0, viewportY = 0;
    Size viewSize;
    std::vector<Command> commands;
    Store<Vertex> vertices;
    Store<uint16_t> indices; // relative to each command's firstVertex
    std::vector<std::function<void()>> customs;
    std::vector<Color4F> clearColors;
    std::vector<std::unique_ptr<Group>> targets; // what the Group commands draw into
    // False once a command arrived with a lower global z than the one before it: only
    // then is the group sorted before drawing.
    bool inOrder = true;
    // What was queued, merged quads counted one by one (the statistics' commands).
    size_t queued = 0;
    void add(Command&& c) {
        if (!commands.empty() && c.globalZ < commands.back().globalZ) inOrder = false;
        growFor(commands, 1);
        commands.push_back(std::move(c));
        ++queued;
    }
    void reset() {
        targets.clear();
        commands.clear();
        vertices.clear();
        indices.clear();
        customs.clear();
        clearColors.clear();
        inOrder = true;
        queued = 0;
    }
};

struct Renderer::Impl {
    struct Program {
        GLuint id = 0;
        GLint uProjection = -1, uTexture = -1;
    };
    Program coloured, plain; // with the vertex colour, and without it
    GLuint vbo = 0, ibo = 0;
    // The indices of a draw's worth of quads, made once: runs of nothing but quads draw from
    // it with the attribute pointers at each draw's first vertex, and upload no indices.
    GLuint quadIbo = 0;
    GLuint whiteTexture = 0;
    Group root;
    // State cache, reset at the start of every render().
    GLuint boundTexture = ~0u, boundFbo = ~0u, usedProgram = ~0u;
    BlendFunc blend{~0u, ~0u};
    int blending = -1; // GL_BLEND: -1 unknown, 0 off, 1 on
    bool colorArray = false;
    // A run of triangle commands, drawn from one upload of its vertices and indices.
    struct Draw {
        uint32_t segment = 0;     // first vertex of the run that the indices count from
        uint32_t firstVertex = 0; // in a run of quads: its first vertex in the run
        uint32_t firstIndex = 0, indexCount = 0;
        GLuint texture = 0;
        BlendFunc blend;
        bool plain = false, opaque = false;
    };
    std::vector<Vertex> runVertices; // the run's vertices in drawing order, when sorted
    Store<uint16_t> runIndices;
    std::vector<Draw> draws;
    std::unique_ptr<DrawCapture> capture; // null unless asked for
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) { _groupStack.push_back(&_impl->root); }

Renderer::~Renderer() {
    if (_impl->coloured.id) {
        glDeleteProgram(_impl->coloured.id);
        if (_impl->plain.id) glDeleteProgram(_impl->plain.id);
        glDeleteBuffers(1, &_impl->vbo);
        glDeleteBuffers(1, &_impl->ibo);
        glDeleteBuffers(1, &_impl->quadIbo);
        glDeleteTextures(1, &_impl->whiteTexture);
    }
    if (g_started == this) g_started = nullptr;
    ++g_generation;
}

void Renderer::abandonContext() {
    Impl& m = *_impl;
    m.coloured = {};
    m.plain = {};
    m.vbo = m.ibo = m.quadIbo = m.whiteTexture = 0;
}

uint32_t Renderer::contextGeneration() { return g_generation.load(); }

bool Renderer::isStarted() { return g_started != nullptr; }

bool Renderer::init(GLView* view) {
    _view = view;
    GLContext* ctx = view ? view->getContext() : nullptr;
    if (!ctx || !ctx->makeCurrent()) return false;
    Impl& m = *_impl;
    openCapture();
    GLuint coloured = link(kVertexShader, kFragmentShader);
    GLuint plain = coloured ? link(kPlainVertexShader, kPlainFragmentShader) : 0;
    if (!plain) {
        if (coloured) glDeleteProgram(coloured);
        return false;
    }
    for (auto [prog, id] : {std::pair{&m.coloured, coloured}, std::pair{&m.plain, plain}}) {
        prog->id = id;
        prog->uProjection = glGetUniformLocation(id, "u_projection");
        prog->uTexture = glGetUniformLocation(id, "u_texture");
    }
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glGenBuffers(1, &m.quadIbo);
    {
        std::vector<uint16_t> ix(kMaxIndicesPerDraw);
        quadIndices(ix.data(), 0, 0, uint32_t(ix.size()));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ix.size() * sizeof(uint16_t)), ix.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glGenTextures(1, &m.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m.whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    if (glGetError() != GL_NO_ERROR) return false;
    g_started = this;
    return true;
}

bool Renderer::beginFrame(GLView* view) {
    _view = view;
    GLContext* ctx = view ? view->getContext() : nullptr;
    if (!ctx || !ctx->makeCurrent()) return false;
    Group& root = _impl->root;
    Size drawable = ctx->drawableSize();
    Size frame = view->getFrameSize();
    // The window's drawable may have more pixels than the frame has points (high DPI).
    float kx = frame.width > 0 ? drawable.width / frame.width : 1.f;
    float ky = frame.height > 0 ? drawable.height / frame.height : 1.f;
    Rect vp = view->getViewportRect();
    root.fbo = ctx->defaultFramebuffer();
    root.viewportX = int(vp.origin.x * kx);
    root.viewportY = int(vp.origin.y * ky);
    root.widthPx = int(vp.size.width * kx + 0.5f);
    root.heightPx = int(vp.size.height * ky + 0.5f);
    root.viewSize = view->getDesignResolutionSize();
    _frameStats = Stats{};
    if (DrawCapture* cap = _impl->capture.get()) {
        std::fflush(cap->file); // the frames before are whole on disk
        ++cap->frame;
        cap->nextGroup = 0;
        cap->groupIds.clear();
        for (auto& t : cap->textures) t.second.written = false;
        if (cap->on()) std::fprintf(cap->file, "frame %d\n", cap->frame);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, root.fbo);
    _impl->boundFbo = root.fbo;
    glViewport(0, 0, int(drawable.width), int(drawable.height));
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void Renderer::endFrame(GLView* view) {
    GLContext* ctx = view ? view->getContext() : nullptr;
    if (!ctx) return;
    if (_captureNext) {
        _captureNext = false;
        Size d = ctx->drawableSize();
        _captured = readPixels(ctx->defaultFramebuffer(), 0, 0, int(d.width), int(d.height));
    }
    ctx->swapBuffers();
}

Renderer::Group& Renderer::currentGroup() { return *_groupStack.back(); }

namespace {

// The box around the points added (empty while max < min). std::min and std::max as they
// were, spelt so that they compile to single instructions.
struct Bounds {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    void add(float x, float y) {
        minX = x < minX ? x : minX, maxX = maxX < x ? x : maxX;
        minY = y < minY ? y : minY, maxY = maxY < y ? y : maxY;
    }
};

} // namespace

// Wholly outside the target (parked nodes, things slid off-screen): GL would clip all of
// it, so it is not drawn at all. Touching the edge still counts as inside.
static bool offTarget(const Size& view, const Bounds& b) {
    bool sized = view.width > 0 && view.height > 0;
    return sized && (b.maxX < 0.f || b.maxY < 0.f || b.minX > view.width || b.minY > view.height);
}

// Over an opaque picture the usual alpha pairs give the source itself: GL's blending would
// add nothing but cost.
static bool coversBelow(const Texture2D* texture, const BlendFunc& blend, uint8_t alpha, bool coverTexels = false) {
    return alpha == 255 && (coverTexels || !texture || texture->isOpaque()) &&
           (blend == BlendFunc::ALPHA_PREMULTIPLIED || blend == BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void Renderer::queue(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                     const V2F_C4B_T2F* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    Group& g = currentGroup();
    const size_t first = g.vertices.size();
    Vertex* out = g.vertices.append(vertexCount);
    Bounds bounds;
    uint8_t white = 255, alpha = 255;
    for (size_t i = 0; i < vertexCount; ++i) {
        const V2F_C4B_T2F& v = vertices[i];
        Vec2 p = world.apply(v.position);
        bounds.add(p.x, p.y);
        white &= uint8_t(v.color.r & v.color.g & v.color.b);
        alpha &= v.color.a;
        out[i] = {p.x, p.y, v.color.r, v.color.g, v.color.b, v.color.a, v.u, v.v};
    }
    if (offTarget(g.viewSize, bounds)) {
        g.vertices.shrinkTo(first);
        return;
    }
    if (_impl->capture && texture) _impl->capture->note(*texture);
    Command c;
    c.kind = Command::Kind::Triangles;
    c.globalZ = globalZ;
    c.texture = texture ? texture->getName() : 0;
    c.blend = blend;
    c.plain = white == 255 && alpha == 255;
    c.opaque = coversBelow(texture, blend, alpha);
    c.quads = !indices;
    c.firstVertex = uint32_t(first);
    c.vertexCount = uint32_t(vertexCount);
    c.indexCount = uint32_t(indexCount);
    if (indices) {
        c.firstIndex = uint32_t(g.indices.size());
        uint16_t* ix = g.indices.append(indexCount);
        for (size_t i = 0; i < indexCount; ++i) ix[i] = indices[i] < vertexCount ? indices[i] : 0;
    }
    g.add(std::move(c));
}

// Single quads (sprites, the most common thing drawn) continue the last command when it
// has their state.
[[gnu::always_inline]] inline Renderer::Vertex* Renderer::queueQuad(const Texture2D* texture, const BlendFunc& blend,
                                                                    float globalZ, const Vec2 (&p)[4], uint8_t white,
                                                                    uint8_t alpha, bool coverTexels) {
    Group& g = *_groupStack.back();
    Bounds bounds;
    for (const Vec2& q : p) bounds.add(q.x, q.y);
    if (offTarget(g.viewSize, bounds)) return nullptr;
    if (_impl->capture && texture) [[unlikely]]
        _impl->capture->note(*texture);
    const uint32_t first = uint32_t(g.vertices.size());
    Vertex* out = g.vertices.append(4);
    const unsigned name = texture ? texture->getName() : 0;
    const bool plain = white == 255 && alpha == 255;
    const bool opaque = coversBelow(texture, blend, alpha, coverTexels);
    if (!g.commands.empty()) {
        Command& last = g.commands.back();
        if (last.singles && last.texture == name && last.blend == blend && last.globalZ == globalZ &&
            last.plain == plain && last.opaque == opaque && last.firstVertex + last.vertexCount == first &&
            last.vertexCount + 4 <= kMaxMergedVertices) {
            last.vertexCount += 4;
            last.indexCount += 6;
            ++g.queued;
            return out;
        }
    }
    Command c;
    c.kind = Command::Kind::Triangles;
    c.globalZ = globalZ;
    c.texture = name;
    c.blend = blend;
    c.plain = plain;
    c.opaque = opaque;
    c.quads = true;
    c.singles = true;
    c.firstVertex = first;
    c.vertexCount = 4;
    c.indexCount = 6;
    g.add(std::move(c));
    return out;
}

void Renderer::addQuad(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                       const Size& size, const Color4B& color, float u0, float v0, float u1, float v1) {
    if (texture && texture->getName() == 0) return;
    const float w = size.width, h = size.height;
    Vec2 p[4];
    if (world.b == 0.f && world.c == 0.f) {
        // Nothing turned on the way from the scene: the corners without the products that
        // are zero (the same values; at most a zero's sign differs).
        const float x1 = world.a * w + world.tx, y1 = world.d * h + world.ty;
        p[0] = Vec2(world.tx, world.ty), p[1] = Vec2(x1, world.ty), p[2] = Vec2(world.tx, y1), p[3] = Vec2(x1, y1);
    } else {
        p[0] = world.apply(Vec2(0, 0)), p[1] = world.apply(Vec2(w, 0));
        p[2] = world.apply(Vec2(0, h)), p[3] = world.apply(Vec2(w, h));
    }
    const uint8_t r = color.r, gr = color.g, b = color.b, a = color.a;
    Vertex* out = queueQuad(texture, blend, globalZ, p, uint8_t(r & gr & b), a);
    if (!out) return;
    out[0] = {p[0].x, p[0].y, r, gr, b, a, u0, v1};
    out[1] = {p[1].x, p[1].y, r, gr, b, a, u1, v1};
    out[2] = {p[2].x, p[2].y, r, gr, b, a, u0, v0};
    out[3] = {p[3].x, p[3].y, r, gr, b, a, u1, v0};
}

void Renderer::addQuadPart(const Texture2D* texture, const BlendFunc& blend, float globalZ,
                           const AffineTransform& world, float x0, float y0, float x1, float y1, const Color4B& color,
                           float u0, float v0, float u1, float v1, bool coverTexels) {
    if (texture && texture->getName() == 0) return;
    Vec2 p[4];
    if (world.b == 0.f && world.c == 0.f) {
        // As addQuad: a zero corner gives the translation itself.
        auto px = [&](float x) { return x == 0.f ? world.tx : world.a * x + world.tx; };
        auto py = [&](float y) { return y == 0.f ? world.ty : world.d * y + world.ty; };
        const float l = px(x0), r = px(x1), b = py(y0), t = py(y1);
        p[0] = Vec2(l, b), p[1] = Vec2(r, b), p[2] = Vec2(l, t), p[3] = Vec2(r, t);
    } else {
        p[0] = world.apply(Vec2(x0, y0)), p[1] = world.apply(Vec2(x1, y0));
        p[2] = world.apply(Vec2(x0, y1)), p[3] = world.apply(Vec2(x1, y1));
    }
    const uint8_t r = color.r, gr = color.g, b = color.b, a = color.a;
    Vertex* out = queueQuad(texture, blend, globalZ, p, uint8_t(r & gr & b), a, coverTexels);
    if (!out) return;
    out[0] = {p[0].x, p[0].y, r, gr, b, a, u0, v1};
    out[1] = {p[1].x, p[1].y, r, gr, b, a, u1, v1};
    out[2] = {p[2].x, p[2].y, r, gr, b, a, u0, v0};
    out[3] = {p[3].x, p[3].y, r, gr, b, a, u1, v0};
}

void Renderer::addTriangles(const Texture2D* texture, const BlendFunc& blend, float globalZ,
                            const AffineTransform& world, const V2F_C4B_T2F* vertices, size_t vertexCount,
                            const uint16_t* indices, size_t indexCount) {
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0 || vertexCount > 65535) return;
    if (texture && texture->getName() == 0) return; // made without GL: nothing to show
    queue(texture, blend, globalZ, world, vertices, vertexCount, indices, indexCount);
}

void Renderer::addQuads(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                        const V2F_C4B_T2F_Quad* quads, size_t quadCount) {
    if (!quads || quadCount == 0) return;
    if (texture && texture->getName() == 0) return;
    if (quadCount == 1) {
        const V2F_C4B_T2F* in = &quads->bl;
        Vec2 p[4];
        uint8_t white = 255, alpha = 255;
        for (int i = 0; i < 4; ++i) {
            p[i] = world.apply(in[i].position);
            white &= uint8_t(in[i].color.r & in[i].color.g & in[i].color.b);
            alpha &= in[i].color.a;
        }
        if (Vertex* out = queueQuad(texture, blend, globalZ, p, white, alpha))
            for (int i = 0; i < 4; ++i) {
                const Color4B& c = in[i].color;
                out[i] = {p[i].x, p[i].y, c.r, c.g, c.b, c.a, in[i].u, in[i].v};
            }
        return;
    }
    constexpr size_t chunkMax = 65532 / 4;
    for (size_t start = 0; start < quadCount; start += chunkMax) {
        size_t n = std::min(chunkMax, quadCount - start);
        queue(texture, blend, globalZ, world, reinterpret_cast<const V2F_C4B_T2F*>(quads + start), n * 4, nullptr,
              n * 6);
    }
}

void Renderer::addCustom(float globalZ, std::function<void()> fn) {
    Group& g = currentGroup();
    Command c;
    c.kind = Command::Kind::Custom;
    c.globalZ = globalZ;
    c.firstIndex = uint32_t(g.customs.size());
    g.customs.push_back(std::move(fn));
    g.add(std::move(c));
}

void Renderer::addClear(const Color4F& color) {
    Group& g = currentGroup();
    Command c;
    c.kind = Command::Kind::Clear;
    c.globalZ = -1e30f; // a clear stays first whatever was queued before it in the group
    c.firstIndex = uint32_t(g.clearColors.size());
    g.clearColors.push_back(color);
    // Keep it in sequence with what came before: only a clear queued first may move.
    if (!g.commands.empty()) c.globalZ = g.commands.back().globalZ;
    g.add(std::move(c));
}

void Renderer::pushRenderTarget(unsigned fbo, int widthPx, int heightPx, const Size& viewSize, float globalZ) {
    Command c;
    c.kind = Command::Kind::Group;
    c.globalZ = globalZ;
    Group& parent = currentGroup();
    Group* g = parent.targets.emplace_back(std::make_unique<Group>()).get();
    g->fbo = fbo;
    g->widthPx = widthPx;
    g->heightPx = heightPx;
    g->viewSize = viewSize;
    c.group = g;
    parent.add(std::move(c));
    _groupStack.push_back(g);
}

const Size& Renderer::targetSize() const { return _groupStack.back()->viewSize; }

Vec2 Renderer::targetPixelsPerPoint() const {
    const Group& g = *_groupStack.back();
    return Vec2(g.viewSize.width > 0 ? float(g.widthPx) / g.viewSize.width : 0.f,
                g.viewSize.height > 0 ? float(g.heightPx) / g.viewSize.height : 0.f);
}

size_t Renderer::queuedVertexCount() const { return _groupStack.back()->vertices.size(); }

Rect Renderer::queuedBounds(size_t fromVertex) const {
    const Group& g = *_groupStack.back();
    Bounds b;
    for (size_t i = fromVertex; i < g.vertices.size(); ++i) b.add(g.vertices[i].x, g.vertices[i].y);
    return b.maxX < b.minX ? Rect() : Rect(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY);
}

void Renderer::popRenderTarget() {
    if (_groupStack.size() > 1) _groupStack.pop_back();
    else logError("Renderer: popRenderTarget without a matching push");
}

// ---- Drawing -------------------------------------------------------------------------------

namespace {

// Each upload replaces the buffer's whole contents, so the driver may give it fresh
// storage instead of waiting for the draws of the last one. Asking for the storage first
// (glBufferData without data) made llvmpipe zero it on every upload.
void upload(GLenum target, const void* data, size_t bytes) {
    glBufferData(target, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

// Indices [from, from + count) of a list of quads whose first vertex is base.
void quadIndices(uint16_t* out, uint32_t base, uint32_t from, uint32_t count) {
    uint32_t j = from, end = from + count;
    auto one = [&] { *out++ = uint16_t(base + 4 * (j / 6) + kQuadIndices[j % 6]), ++j; };
    while (j < end && j % 6) one();
    for (uint32_t b = base + 4 * (j / 6); j + 6 <= end; j += 6, b += 4, out += 6) {
        out[0] = uint16_t(b), out[1] = uint16_t(b + 1), out[2] = uint16_t(b + 2);
        out[3] = uint16_t(b + 1), out[4] = uint16_t(b + 3), out[5] = uint16_t(b + 2);
    }
    while (j < end) one();
}

} // namespace

const Renderer::Vertex* Renderer::runVerticesInOrder(Group& g, size_t begin, size_t end, size_t& count) {
    // The group's store itself while the commands came in order, else a copy in the
    // sorted order.
    Impl& m = *_impl;
    size_t runFirst = g.commands[begin].firstVertex;
    if (g.inOrder) {
        const Command& last = g.commands[end - 1];
        count = last.firstVertex + last.vertexCount - runFirst;
        return g.vertices.data() + runFirst;
    }
    m.runVertices.clear();
    for (size_t k = begin; k < end; ++k) {
        const Command& c = g.commands[k];
        growFor(m.runVertices, c.vertexCount);
        const Vertex* from = g.vertices.data() + c.firstVertex;
        m.runVertices.insert(m.runVertices.end(), from, from + c.vertexCount);
    }
    count = m.runVertices.size();
    return m.runVertices.data();
}

const uint16_t* Renderer::planDraws(Group& g, size_t begin, size_t end, bool allQuads, size_t total) {
    Impl& m = *_impl;
    m.runIndices.clear();
    uint16_t* const indexStart = allQuads ? nullptr : m.runIndices.append(total);
    uint16_t* out = indexStart;
    m.draws.clear();
    uint32_t segment = 0, at = 0;
    // Indices [0, count) of a command's part whose first vertex is `base` into the segment.
    auto emit = [&](const Command& c, GLuint tex, uint32_t base, uint32_t count) {
        for (uint32_t i = 0; i < count;) {
            Impl::Draw* d = m.draws.empty() ? nullptr : &m.draws.back();
            bool same = d && d->segment == segment && d->texture == tex && d->plain == c.plain &&
                        d->opaque == c.opaque && (c.opaque || d->blend == c.blend) &&
                        d->indexCount < kMaxIndicesPerDraw;
            if (!same) {
                // In a run of quads every draw starts on a quad (whole quads, 170 a draw).
                m.draws.push_back({segment, segment + base + 4 * (i / 6), uint32_t(out - indexStart), 0, tex, c.blend,
                                   c.plain, c.opaque});
                d = &m.draws.back();
            }
            uint32_t take = std::min<uint32_t>(count - i, uint32_t(kMaxIndicesPerDraw) - d->indexCount);
            if (allQuads) {
                // nothing to write: the quads' own index buffer has them
            } else if (c.quads) {
                quadIndices(out, base, i, take);
            } else {
                const uint16_t* ix = &g.indices[c.firstIndex + i];
                for (uint32_t j = 0; j < take; ++j) out[j] = uint16_t(base + ix[j]);
            }
            if (!allQuads) out += take;
            d->indexCount += take;
            i += take;
        }
    };
    for (size_t k = begin; k < end; ++k) {
        const Command& c = g.commands[k];
        GLuint tex = c.texture ? c.texture : m.whiteTexture;
        _stats.vertices += c.vertexCount;
        if (c.singles) {
            // Merged one-quad submissions: a segment may end between any two of them.
            for (uint32_t left = c.vertexCount / 4; left > 0;) {
                if (at + 4 - segment > 65536) segment = at;
                uint32_t n = std::min(left, (65536 - (at - segment)) / 4);
                emit(c, tex, at - segment, n * 6);
                at += n * 4;
                left -= n;
            }
            continue;
        }
        if (at + c.vertexCount - segment > 65536) segment = at;
        emit(c, tex, at - segment, c.indexCount);
        at += c.vertexCount;
    }
    return indexStart;
}

void Renderer::issueDraws(bool allQuads) {
    Impl& m = *_impl;
    uint32_t pointedAt = ~0u;
    for (const Impl::Draw& d : m.draws) {
        const Impl::Program& prog = d.plain ? m.plain : m.coloured;
        if (m.usedProgram != prog.id) {
            glUseProgram(prog.id);
            m.usedProgram = prog.id;
            ++_stats.stateChanges;
        }
        if (m.colorArray != !d.plain) {
            m.colorArray = !d.plain;
            if (m.colorArray) glEnableVertexAttribArray(kColorAttrib);
            else glDisableVertexAttribArray(kColorAttrib);
        }
        const uint32_t from = allQuads ? d.firstVertex : d.segment;
        if (pointedAt != from) {
            pointedAt = from;
            // Offsets into the bound buffer, made as numbers: pointer arithmetic on null is
            // undefined (and stops a build that checks for it).
            const size_t b = size_t(from) * sizeof(Vertex);
            auto at = [b](size_t member) { return reinterpret_cast<const void*>(uintptr_t(b + member)); };
            glVertexAttribPointer(kPositionAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
            glVertexAttribPointer(kColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, r)));
            glVertexAttribPointer(kTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
        }
        if (m.boundTexture != d.texture) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            m.boundTexture = d.texture;
            ++_stats.stateChanges;
        }
        if (m.blending != (d.opaque ? 0 : 1)) {
            m.blending = d.opaque ? 0 : 1;
            if (d.opaque) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            ++_stats.stateChanges;
        }
        if (!d.opaque && m.blend != d.blend) {
            glBlendFunc(d.blend.src, d.blend.dst);
            m.blend = d.blend;
            ++_stats.stateChanges;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(size_t(d.firstIndex) * sizeof(uint16_t)));
        ++_stats.drawCalls;
    }
}

void Renderer::drawRun(Group& g, size_t begin, size_t end) {
    Impl& m = *_impl;
    size_t runVertices = 0;
    const Vertex* source = runVerticesInOrder(g, begin, end, runVertices);

    // Indices count from a segment's first vertex (16 bits reach 65536 vertices); draws
    // break where the state changes, where a segment ends and every kMaxIndicesPerDraw.
    size_t total = 0;
    bool allQuads = true;
    for (size_t k = begin; k < end; ++k) {
        total += g.commands[k].indexCount;
        allQuads = allQuads && g.commands[k].quads;
    }
    const uint16_t* indices = planDraws(g, begin, end, allQuads, total);

    upload(GL_ARRAY_BUFFER, source, runVertices * sizeof(Vertex));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, allQuads ? m.quadIbo : m.ibo);
    if (!allQuads) upload(GL_ELEMENT_ARRAY_BUFFER, indices, total * sizeof(uint16_t));
    issueDraws(allQuads);
}

void Renderer::renderGroup(Group& g) {
    Impl& m = *_impl;
    auto bindTarget = [&] {
        if (m.boundFbo != g.fbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            m.boundFbo = g.fbo;
            ++_stats.stateChanges;
        }
        glViewport(g.viewportX, g.viewportY, g.widthPx, g.heightPx);
        float sx = g.viewSize.width > 0 ? 2.f / g.viewSize.width : 0.f;
        float sy = g.viewSize.height > 0 ? 2.f / g.viewSize.height : 0.f;
        for (const Impl::Program* prog : {&m.plain, &m.coloured}) {
            glUseProgram(prog->id);
            glUniform4f(prog->uProjection, sx, sy, -1.f, -1.f);
            glUniform1i(prog->uTexture, 0);
        }
        m.usedProgram = m.coloured.id;
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glEnableVertexAttribArray(kPositionAttrib);
        glEnableVertexAttribArray(kColorAttrib);
        glEnableVertexAttribArray(kTexCoordAttrib);
        m.colorArray = true;
        glEnable(GL_BLEND);
        m.blending = 1;
    };
    bindTarget();

    if (!g.inOrder)
        std::stable_sort(g.commands.begin(), g.commands.end(),
                         [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
    if (m.capture && m.capture->on()) captureGroup(g);
    _stats.commands += g.queued;
    for (size_t k = 0; k < g.commands.size();) {
        Command& c = g.commands[k];
        if (c.kind == Command::Kind::Triangles) {
            size_t end = k + 1;
            while (end < g.commands.size() && g.commands[end].kind == Command::Kind::Triangles) ++end;
            drawRun(g, k, end);
            k = end;
            continue;
        }
        switch (c.kind) {
        case Command::Kind::Triangles: break;
        case Command::Kind::Clear: {
            const Color4F& cc = g.clearColors[c.firstIndex];
            glClearColor(cc.r, cc.g, cc.b, cc.a);
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        }
        case Command::Kind::Custom:
            if (g.customs[c.firstIndex]) g.customs[c.firstIndex]();
            m.boundTexture = ~0u;
            m.blend = BlendFunc{~0u, ~0u};
            bindTarget();
            break;
        case Command::Kind::Group:
            renderGroup(*c.group);
            bindTarget();
            break;
        }
        ++k;
    }
}

void Renderer::render() {
    Impl& m = *_impl;
    if (!m.coloured.id) return;
    if (_groupStack.size() > 1) {
        logError("Renderer: render() inside a render target's begin/end; drawing it when it ends");
        return;
    }
    if (m.root.commands.empty()) return;
    _stats = Stats{};
    m.boundTexture = ~0u;
    m.boundFbo = ~0u;
    m.usedProgram = ~0u;
    m.blend = BlendFunc{~0u, ~0u};
    m.blending = -1;
    renderGroup(m.root);
    m.root.reset();
    _frameStats.commands += _stats.commands;
    _frameStats.drawCalls += _stats.drawCalls;
    _frameStats.vertices += _stats.vertices;
    _frameStats.stateChanges += _stats.stateChanges;
    // Leave the view's framebuffer bound for whoever draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, m.root.fbo);
}

void Renderer::openCapture() {
    const char* path = std::getenv("BRISELLA_CAPTURE_DRAWS");
    if (!path || !*path || _impl->capture) return;
    FILE* f = std::fopen(path, "w");
    if (!f) {
        logWithTag(LogPriority::Warn, "engine", "Renderer: cannot write the draw capture \"%s\"; not capturing", path);
        return;
    }
    auto cap = std::make_unique<DrawCapture>();
    cap->file = f;
    if (const char* frames = std::getenv("BRISELLA_CAPTURE_FRAMES")) {
        int a = 0, b = 0;
        int got = std::sscanf(frames, "%d-%d", &a, &b);
        if (got >= 1 && a >= 1) cap->first = a, cap->last = got == 2 && b >= a ? b : a;
        else
            logWithTag(LogPriority::Warn, "engine",
                       "Renderer: BRISELLA_CAPTURE_FRAMES \"%s\" is not A-B or N; capturing every frame", frames);
    }
    std::fprintf(f, "# brisella draw capture 1\n");
    _impl->capture = std::move(cap);
}

// One group as it is about to be drawn: its target, then its commands in drawing order
// (vertices in the target's points, premultiplied colours, GL blend pairs). A render
// target inside it is written as "group ID" here and as its own block when it is drawn.
void Renderer::captureGroup(const Group& g) {
    DrawCapture& cap = *_impl->capture;
    FILE* f = cap.file;
    auto id = cap.groupIds.find(&g);
    std::fprintf(f, "target %d %d %d %g %g %d %d\n", id == cap.groupIds.end() ? 0 : id->second, g.widthPx, g.heightPx,
                 double(g.viewSize.width), double(g.viewSize.height), g.viewportX, g.viewportY);
    for (const Command& c : g.commands) {
        switch (c.kind) {
        case Command::Kind::Triangles: {
            auto t = cap.textures.find(c.texture);
            if (c.texture && t != cap.textures.end() && !t->second.written) {
                t->second.written = true;
                std::fprintf(f, "texture %u %d %d %d\n", c.texture, t->second.width, t->second.height,
                             t->second.opaque ? 1 : 0);
            }
            std::fprintf(f, "triangles %u %u %u %u %u\n", c.texture, c.blend.src, c.blend.dst, c.vertexCount,
                         c.indexCount);
            for (uint32_t i = 0; i < c.vertexCount; ++i) {
                const Vertex& v = g.vertices[c.firstVertex + i];
                std::fprintf(f, "%g %g %u %u %u %u %g %g\n", double(v.x), double(v.y), v.r, v.g, v.b, v.a, double(v.u),
                             double(v.v));
            }
            for (uint32_t i = 0; i < c.indexCount; ++i) {
                // A run of quads stores no indices: they are implied, quad by quad.
                unsigned ix = c.quads ? 4 * (i / 6) + kQuadIndices[i % 6] : g.indices[c.firstIndex + i];
                std::fprintf(f, i + 1 < c.indexCount ? "%u " : "%u\n", ix);
            }
            break;
        }
        case Command::Kind::Clear: {
            const Color4F& cc = g.clearColors[c.firstIndex];
            std::fprintf(f, "clear %g %g %g %g\n", double(cc.r), double(cc.g), double(cc.b), double(cc.a));
            break;
        }
        case Command::Kind::Custom: std::fprintf(f, "custom\n"); break;
        case Command::Kind::Group:
            cap.groupIds[c.group] = ++cap.nextGroup;
            std::fprintf(f, "group %d\n", cap.nextGroup);
            break;
        }
    }
    std::fprintf(f, "end\n");
}

std::unique_ptr<Image> Renderer::readPixels(unsigned fbo, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto img = std::make_unique<Image>(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img->getData());
    glBindFramebuffer(GL_FRAMEBUFFER, _impl->root.fbo);
    _impl->boundFbo = ~0u;
    img->flipVertically();
    img->setPremultiplied(true);
    return img;
}

} // namespace engine
