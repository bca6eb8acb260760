// The floor: the sprite benchmark's frames drawn with plain OpenGL ES 2 and nothing else,
// the way a careful hand-written program would (one vertex upload a frame, the opaque
// background without blending, the sprites in draws of at most 170 quads). Our engine is
// measured against it. The --variant flags change one thing at a time, to find what the
// driver's fast path needs.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchCommon.h"

namespace {

struct Variant {
    int chunk = 170;          // quads a draw; 0: all in one draw
    bool indexed = false;     // 16-bit indices, 4 vertices a quad, instead of 6 vertices
    bool color = false;       // a premultiplied vertex colour multiplied in the shader
    bool engineVertex = false; // the engine's vertex: x, y, colour bytes, u, v (20 bytes)
    bool blendBackground = false;
    bool straightAlpha = false; // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) over straight pictures
    bool bgra = false;          // textures stored as BGRA (EXT_texture_format_BGRA8888)
    bool wholePixels = false;   // sprites placed on whole pixels
    bool nearest = false;       // nearest-texel sampling
    int depth = 0, stencil = 0; // the window's depth and stencil bits
    bool bgraTarget = true;     // headless: draw into a BGRA texture, not an RGBA8 renderbuffer
};
Variant g_variant;

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "raw_floor: shader: %s\n", log);
        std::exit(1);
    }
    return s;
}

GLuint texture(int w, int h, const std::vector<uint8_t>& px) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint filter = g_variant.nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (g_variant.bgra) {
        std::vector<uint8_t> swapped = px;
        for (size_t i = 0; i < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
        glTexImage2D(GL_TEXTURE_2D, 0, 0x80E1, w, h, 0, 0x80E1 /* GL_BGRA_EXT */, GL_UNSIGNED_BYTE, swapped.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    return t;
}

struct Vtx {
    float x, y;
    uint8_t r, g, b, a; // used by the colour variants only
    float u, v;
};

class Floor {
public:
    explicit Floor(const Variant& v) : _v(v) {
        const char* vs = v.color ? R"(
attribute vec2 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;
uniform vec4 u_projection; varying mediump vec2 v_texCoord; varying lowp vec4 v_color;
void main() { gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
              v_texCoord = a_texCoord; v_color = a_color; })"
                                 : R"(
attribute vec2 a_position; attribute vec2 a_texCoord;
uniform vec4 u_projection; varying mediump vec2 v_texCoord;
void main() { gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
              v_texCoord = a_texCoord; })";
        const char* fs = v.color ? R"(
precision mediump float; uniform sampler2D u_texture; varying mediump vec2 v_texCoord; varying lowp vec4 v_color;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); })"
                                 : R"(
precision mediump float; uniform sampler2D u_texture; varying mediump vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); })";
        GLuint p = glCreateProgram();
        glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
        glLinkProgram(p);
        glUseProgram(p);
        _aPos = glGetAttribLocation(p, "a_position");
        _aTex = glGetAttribLocation(p, "a_texCoord");
        _aCol = v.color ? glGetAttribLocation(p, "a_color") : -1;
        glUniform4f(glGetUniformLocation(p, "u_projection"), 2.f / bench::kWidth, 2.f / bench::kHeight, -1.f, -1.f);
        glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
        auto ball = bench::ballPixels();
        if (!v.straightAlpha) bench::premultiply(ball);
        _ball = texture(bench::kSprite, bench::kSprite, ball);
        _background = texture(bench::kWidth, bench::kHeight, bench::backgroundPixels());
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glDisable(GL_DEPTH_TEST);
    }

    void setCount(int n) {
        _movers = bench::movers(n);
        if (_v.indexed) {
            std::vector<uint16_t> ix;
            int perDraw = _v.chunk ? _v.chunk : 16383;
            for (int q = 0; q < perDraw + 1; ++q) {
                uint16_t b = uint16_t(q * 4);
                for (int k : {0, 1, 2, 1, 3, 2}) ix.push_back(uint16_t(b + k));
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ix.size() * 2), ix.data(), GL_STATIC_DRAW);
        }
    }

    void draw(int w, int h) {
        for (auto& m : _movers) bench::move(m);
        _verts.clear();
        quad(0, 0, float(bench::kWidth), float(bench::kHeight));
        for (const auto& m : _movers) {
            float x = m.x - bench::kSprite / 2.f, y = m.y - bench::kSprite / 2.f;
            if (_v.wholePixels) x = std::round(x), y = std::round(y);
            quad(x, y, bench::kSprite, bench::kSprite);
        }
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        size_t stride = _v.engineVertex || _v.color ? sizeof(Vtx) : 4 * sizeof(float);
        std::vector<uint8_t> packed;
        const void* data = _verts.data();
        if (stride != sizeof(Vtx)) { // x, y, u, v
            packed.resize(_verts.size() * stride);
            float* f = reinterpret_cast<float*>(packed.data());
            for (const Vtx& v : _verts) *f++ = v.x, *f++ = v.y, *f++ = v.u, *f++ = v.v;
            data = packed.data();
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_verts.size() * stride), data, GL_STREAM_DRAW);
        glEnableVertexAttribArray(GLuint(_aPos));
        glEnableVertexAttribArray(GLuint(_aTex));
        glVertexAttribPointer(GLuint(_aPos), 2, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
        glVertexAttribPointer(GLuint(_aTex), 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<void*>(stride == sizeof(Vtx) ? offsetof(Vtx, u) : 8));
        if (_aCol >= 0) {
            glEnableVertexAttribArray(GLuint(_aCol));
            glVertexAttribPointer(GLuint(_aCol), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                  reinterpret_cast<void*>(offsetof(Vtx, r)));
        }
        const int per = _v.indexed ? 4 : 6;
        glBindTexture(GL_TEXTURE_2D, _background);
        if (_v.blendBackground) blend(); else glDisable(GL_BLEND);
        drawQuads(0, 1);
        glBindTexture(GL_TEXTURE_2D, _ball);
        blend();
        int n = int(_movers.size());
        int chunk = _v.chunk ? _v.chunk : (_v.indexed ? 16383 : n);
        for (int first = 0; first < n; first += chunk) drawQuads(1 + first, std::min(chunk, n - first));
        (void)per;
    }

    int drawCalls = 0;
    long vertices = 0;

private:
    void blend() {
        glEnable(GL_BLEND);
        if (_v.straightAlpha) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    void drawQuads(int firstQuad, int count) {
        if (_v.indexed) {
            // The indices count from the draw's first vertex, so the attribute pointers move.
            size_t stride = _v.engineVertex || _v.color ? sizeof(Vtx) : 4 * sizeof(float);
            size_t base = size_t(firstQuad) * 4 * stride;
            glVertexAttribPointer(GLuint(_aPos), 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(base));
            glVertexAttribPointer(GLuint(_aTex), 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<void*>(base + (stride == sizeof(Vtx) ? offsetof(Vtx, u) : 8)));
            if (_aCol >= 0)
                glVertexAttribPointer(GLuint(_aCol), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                      reinterpret_cast<void*>(base + offsetof(Vtx, r)));
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
            vertices += count * 4;
        } else {
            glDrawArrays(GL_TRIANGLES, firstQuad * 6, count * 6);
            vertices += count * 6;
        }
        ++drawCalls;
    }
    void quad(float x, float y, float w, float h) {
        // (bl, br, tl) and (br, tr, tl), as the engine's quads; v = 0 at the picture's top.
        Vtx bl{x, y, 255, 255, 255, 255, 0, 1}, br{x + w, y, 255, 255, 255, 255, 1, 1};
        Vtx tl{x, y + h, 255, 255, 255, 255, 0, 0}, tr{x + w, y + h, 255, 255, 255, 255, 1, 0};
        if (_v.indexed) {
            for (const Vtx& v : {bl, br, tl, tr}) _verts.push_back(v);
        } else {
            for (const Vtx& v : {bl, br, tl, br, tr, tl}) _verts.push_back(v);
        }
    }

    Variant _v;
    GLint _aPos = -1, _aTex = -1, _aCol = -1;
    GLuint _ball = 0, _background = 0, _vbo = 0, _ibo = 0;
    std::vector<bench::Mover> _movers;
    std::vector<Vtx> _verts;
};

// The same contexts as the engine's: EGL surfaceless drawing into a BGRA texture, or an
// SDL2 window with GL ES 2 (RGBA8, no depth or stencil buffer) and vsync off.
bool headlessContext() {
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) return false;
    const EGLint ca[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(d, ca, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint attrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, attrs);
    if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) return false;
    GLuint fbo = 0, rb = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (g_variant.bgraTarget) {
        glGenTextures(1, &rb);
        glBindTexture(GL_TEXTURE_2D, rb);
        glTexImage2D(GL_TEXTURE_2D, 0, 0x80E1, bench::kWidth, bench::kHeight, 0, 0x80E1, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rb, 0);
    } else {
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8_OES */, bench::kWidth, bench::kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

SDL_Window* windowContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, g_variant.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, g_variant.stencil);
    SDL_Window* w = SDL_CreateWindow("raw GLES2 floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, bench::kWidth,
                                     bench::kHeight, SDL_WINDOW_OPENGL);
    if (!w || !SDL_GL_CreateContext(w)) return nullptr;
    SDL_GL_SetSwapInterval(0);
    return w;
}

} // namespace

int main(int argc, char** argv) {
    // The variant flags are taken out before the shared options are read.
    Variant v;
    std::vector<char*> rest{argv[0]};
    std::string tag;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--chunk" && i + 1 < argc) v.chunk = std::atoi(argv[++i]), tag += "-chunk" + std::to_string(v.chunk);
        else if (a == "--indexed") v.indexed = true, tag += "-indexed";
        else if (a == "--color") v.color = true, tag += "-color";
        else if (a == "--engine-vertex") v.engineVertex = true, tag += "-vtx20";
        else if (a == "--blend-background") v.blendBackground = true, tag += "-blendbg";
        else if (a == "--straight-alpha") v.straightAlpha = true, tag += "-straight";
        else if (a == "--bgra") v.bgra = true, tag += "-bgra";
        else if (a == "--whole-pixels") v.wholePixels = true, tag += "-whole";
        else if (a == "--nearest") v.nearest = true, tag += "-nearest";
        else if (a == "--depth") v.depth = 24, v.stencil = 8, tag += "-depth";
        else if (a == "--rgba-target") v.bgraTarget = false, tag += "-rgbatarget";
        else rest.push_back(argv[i]);
    }
    g_variant = v;
    bench::Options o;
    if (!bench::parse(int(rest.size()), rest.data(), o, bench::kUsage)) return 2;
    SDL_Window* window = nullptr;
    if (o.window) {
        window = windowContext();
        if (!window) {
            std::fprintf(stderr, "raw_floor: no window: %s\n", SDL_GetError());
            return 1;
        }
    } else if (!headlessContext()) {
        std::fprintf(stderr, "raw_floor: no EGL surfaceless GL ES 2 context\n");
        return 1;
    }
    if (std::getenv("RAW_FLOOR_INFO"))
        std::printf("# GL: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    Floor floor(v);
    auto frame = [&] {
        if (window) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
        }
        int w = bench::kWidth, h = bench::kHeight;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        floor.draw(w, h);
        if (window) SDL_GL_SwapWindow(window);
        glFinish();
    };
    std::string name = std::string(o.window ? "raw-window" : "raw-headless") + tag;
    auto probe = [&](int n) {
        floor.setCount(n);
        floor.drawCalls = 0;
        floor.vertices = 0;
        bench::Result r = bench::measure(n, frame, o.warmup, o.frames);
        r.drawCalls = double(floor.drawCalls) / (o.warmup + o.frames);
        r.vertices = double(floor.vertices) / (o.warmup + o.frames);
        return r;
    };
    if (o.search) {
        int n = bench::searchLargestN(probe, name.c_str(), o.verbose);
        std::printf("%s largest_n_at_60fps=%d\n", name.c_str(), n);
    } else {
        bench::print(name.c_str(), probe(o.n));
    }
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "raw_floor: a GL error\n");
        return 1;
    }
    return 0;
}
