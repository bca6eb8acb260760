#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GLView.h"

namespace engine {

namespace {

std::atomic<uint32_t> g_generation{1};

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

struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 20);

} // namespace

// ---- Queue -------------------------------------------------------------------------------

struct Renderer::Command {
    enum class Kind { Triangles, Custom, Group, Clear } kind = Kind::Triangles;
    float globalZ = 0.f;
    unsigned texture = 0;
    BlendFunc blend;
    unsigned shader = 0;
    // Triangles: ranges in the group's vertex and index stores.
    size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    std::function<void()> custom;
    Group* group = nullptr;
    Color4F clearColor;
};

struct Renderer::Group {
    unsigned fbo = 0;
    int widthPx = 0, heightPx = 0;
    int viewportX = 0, viewportY = 0;
    Size viewSize;
    std::vector<Command> commands;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices; // relative to each command's firstVertex
    ~Group() {
        for (auto& c : commands) delete c.group;
    }
};

struct Renderer::Impl {
    GLuint program = 0;
    GLint aPosition = -1, aColor = -1, aTexCoord = -1, uProjection = -1, uTexture = -1;
    GLuint vbo = 0, ibo = 0;
    GLuint whiteTexture = 0;
    Group root;
    // State cache, reset at the start of every render().
    GLuint boundTexture = ~0u, boundFbo = ~0u, usedProgram = ~0u;
    BlendFunc blend{~0u, ~0u};
    // The batch being gathered.
    std::vector<Vertex> batchVertices;
    std::vector<uint16_t> batchIndices;
    GLuint batchTexture = 0;
    BlendFunc batchBlend;
    bool batchOpen = false;
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) { _groupStack.push_back(&_impl->root); }

Renderer::~Renderer() {
    if (_impl->program) {
        glDeleteProgram(_impl->program);
        glDeleteBuffers(1, &_impl->vbo);
        glDeleteBuffers(1, &_impl->ibo);
        glDeleteTextures(1, &_impl->whiteTexture);
    }
    ++g_generation;
}

uint32_t Renderer::contextGeneration() { return g_generation.load(); }

bool Renderer::init(GLView* view) {
    _view = view;
    GLContext* ctx = view ? view->getContext() : nullptr;
    if (!ctx || !ctx->makeCurrent()) return false;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        logError("Renderer: shader program does not link");
        glDeleteProgram(p);
        return false;
    }
    Impl& m = *_impl;
    m.program = p;
    m.aPosition = glGetAttribLocation(p, "a_position");
    m.aColor = glGetAttribLocation(p, "a_color");
    m.aTexCoord = glGetAttribLocation(p, "a_texCoord");
    m.uProjection = glGetUniformLocation(p, "u_projection");
    m.uTexture = glGetUniformLocation(p, "u_texture");
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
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
    return glGetError() == GL_NO_ERROR;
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

void Renderer::addTriangles(const Texture2D* texture, const BlendFunc& blend, float globalZ,
                            const AffineTransform& world, const V2F_C4B_T2F* vertices, size_t vertexCount,
                            const uint16_t* indices, size_t indexCount) {
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0 || vertexCount > 65535) return;
    if (texture && texture->getName() == 0) return; // made without GL: nothing to show
    Group& g = currentGroup();
    Command c;
    c.kind = Command::Kind::Triangles;
    c.globalZ = globalZ;
    c.texture = texture ? texture->getName() : 0;
    c.blend = blend;
    c.firstVertex = g.vertices.size();
    c.vertexCount = vertexCount;
    c.firstIndex = g.indices.size();
    c.indexCount = indexCount;
    g.vertices.reserve(g.vertices.size() + vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const V2F_C4B_T2F& v = vertices[i];
        Vec2 p = world.apply(v.position);
        g.vertices.push_back({p.x, p.y, v.color.r, v.color.g, v.color.b, v.color.a, v.u, v.v});
    }
    for (size_t i = 0; i < indexCount; ++i) {
        uint16_t ix = indices[i];
        g.indices.push_back(ix < vertexCount ? ix : 0);
    }
    g.commands.push_back(std::move(c));
}

void Renderer::addQuads(const Texture2D* texture, const BlendFunc& blend, float globalZ,
                        const AffineTransform& world, const V2F_C4B_T2F_Quad* quads, size_t quadCount) {
    if (!quads || quadCount == 0) return;
    static thread_local std::vector<uint16_t> indices;
    size_t chunkMax = 65532 / 4;
    for (size_t start = 0; start < quadCount; start += chunkMax) {
        size_t n = std::min(chunkMax, quadCount - start);
        indices.resize(n * 6);
        for (size_t q = 0; q < n; ++q) {
            uint16_t b = uint16_t(q * 4);
            uint16_t* ix = &indices[q * 6];
            ix[0] = b, ix[1] = uint16_t(b + 1), ix[2] = uint16_t(b + 2);
            ix[3] = uint16_t(b + 1), ix[4] = uint16_t(b + 3), ix[5] = uint16_t(b + 2);
        }
        addTriangles(texture, blend, globalZ, world, reinterpret_cast<const V2F_C4B_T2F*>(quads + start), n * 4,
                     indices.data(), indices.size());
    }
}

void Renderer::addCustom(float globalZ, std::function<void()> fn) {
    Command c;
    c.kind = Command::Kind::Custom;
    c.globalZ = globalZ;
    c.custom = std::move(fn);
    currentGroup().commands.push_back(std::move(c));
}

void Renderer::addClear(const Color4F& color) {
    Command c;
    c.kind = Command::Kind::Clear;
    c.globalZ = -1e30f; // a clear stays first whatever was queued before it in the group
    c.clearColor = color;
    // Keep it in sequence with what came before: only a clear queued first may move.
    if (!currentGroup().commands.empty()) c.globalZ = currentGroup().commands.back().globalZ;
    currentGroup().commands.push_back(std::move(c));
}

void Renderer::pushRenderTarget(unsigned fbo, int widthPx, int heightPx, const Size& viewSize, float globalZ) {
    Command c;
    c.kind = Command::Kind::Group;
    c.globalZ = globalZ;
    c.group = new Group();
    c.group->fbo = fbo;
    c.group->widthPx = widthPx;
    c.group->heightPx = heightPx;
    c.group->viewSize = viewSize;
    Group* g = c.group;
    currentGroup().commands.push_back(std::move(c));
    _groupStack.push_back(g);
}

void Renderer::popRenderTarget() {
    if (_groupStack.size() > 1) _groupStack.pop_back();
    else logError("Renderer: popRenderTarget without a matching push");
}

// ---- Drawing -------------------------------------------------------------------------------

void Renderer::flushBatch() {
    Impl& m = *_impl;
    if (!m.batchOpen || m.batchIndices.empty()) {
        m.batchOpen = false;
        return;
    }
    if (m.usedProgram != m.program) {
        glUseProgram(m.program);
        m.usedProgram = m.program;
        ++_stats.stateChanges;
    }
    GLuint tex = m.batchTexture ? m.batchTexture : m.whiteTexture;
    if (m.boundTexture != tex) {
        glBindTexture(GL_TEXTURE_2D, tex);
        m.boundTexture = tex;
        ++_stats.stateChanges;
    }
    if (m.blend != m.batchBlend) {
        glBlendFunc(m.batchBlend.src, m.batchBlend.dst);
        m.blend = m.batchBlend;
        ++_stats.stateChanges;
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.batchVertices.size() * sizeof(Vertex)), m.batchVertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.batchIndices.size() * sizeof(uint16_t)),
                 m.batchIndices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(m.batchIndices.size()), GL_UNSIGNED_SHORT, nullptr);
    ++_stats.drawCalls;
    _stats.vertices += m.batchVertices.size();
    m.batchVertices.clear();
    m.batchIndices.clear();
    m.batchOpen = false;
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
        glUseProgram(m.program);
        m.usedProgram = m.program;
        float sx = g.viewSize.width > 0 ? 2.f / g.viewSize.width : 0.f;
        float sy = g.viewSize.height > 0 ? 2.f / g.viewSize.height : 0.f;
        glUniform4f(m.uProjection, sx, sy, -1.f, -1.f);
        glUniform1i(m.uTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glEnableVertexAttribArray(GLuint(m.aPosition));
        glEnableVertexAttribArray(GLuint(m.aColor));
        glEnableVertexAttribArray(GLuint(m.aTexCoord));
        glVertexAttribPointer(GLuint(m.aPosition), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(GLuint(m.aColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, r)));
        glVertexAttribPointer(GLuint(m.aTexCoord), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, u)));
        glEnable(GL_BLEND);
    };
    bindTarget();

    std::stable_sort(g.commands.begin(), g.commands.end(),
                     [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
    _stats.commands += g.commands.size();
    for (Command& c : g.commands) {
        switch (c.kind) {
        case Command::Kind::Triangles: {
            bool same = m.batchOpen && m.batchTexture == c.texture && m.batchBlend == c.blend &&
                        m.batchVertices.size() + c.vertexCount <= 65535;
            if (!same) {
                flushBatch();
                m.batchOpen = true;
                m.batchTexture = c.texture;
                m.batchBlend = c.blend;
            }
            uint16_t base = uint16_t(m.batchVertices.size());
            m.batchVertices.insert(m.batchVertices.end(), g.vertices.begin() + long(c.firstVertex),
                                   g.vertices.begin() + long(c.firstVertex + c.vertexCount));
            for (size_t i = 0; i < c.indexCount; ++i)
                m.batchIndices.push_back(uint16_t(base + g.indices[c.firstIndex + i]));
            break;
        }
        case Command::Kind::Clear:
            flushBatch();
            glClearColor(c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        case Command::Kind::Custom:
            flushBatch();
            if (c.custom) c.custom();
            m.boundTexture = ~0u;
            m.blend = BlendFunc{~0u, ~0u};
            bindTarget();
            break;
        case Command::Kind::Group:
            flushBatch();
            renderGroup(*c.group);
            bindTarget();
            break;
        }
    }
    flushBatch();
}

void Renderer::render() {
    Impl& m = *_impl;
    if (!m.program) return;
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
    renderGroup(m.root);
    for (auto& c : m.root.commands) delete c.group;
    m.root.commands.clear();
    m.root.vertices.clear();
    m.root.indices.clear();
    _frameStats.commands += _stats.commands;
    _frameStats.drawCalls += _stats.drawCalls;
    _frameStats.vertices += _stats.vertices;
    _frameStats.stateChanges += _stats.stateChanges;
    // Leave the view's framebuffer bound for whoever draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, m.root.fbo);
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
