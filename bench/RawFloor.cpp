// The floor: the sprite benchmark's frames drawn with plain OpenGL ES 2 and nothing else,
// the way a careful hand-written program would (one vertex upload a frame, the opaque
// background without blending, the sprites in draws of at most 170 quads). Our engine is
// measured against it. The --variant flags change one thing at a time, to find what the
// driver's fast path needs. --replay FILE draws instead the frames a game recorded
// (Renderer's BRISELLA_CAPTURE_DRAWS): the same triangles, textures of the same sizes and
// alpha classes, render targets of the same sizes, batched the same careful way.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BenchCommon.h"

namespace {

// main() fills one of these from the flags. Floor keeps its own copy, while texture() and the two
// context functions read g_variant. A replay cuts its draws at a fixed 170 quads whatever chunk
// says, but still feels bgra and nearest through texture() and the target settings through the
// context.
struct Variant {
    int chunk = 170;           // quads a draw; 0: all in one draw
    bool indexed = false;      // 16-bit indices, 4 vertices a quad, instead of 6 vertices
    bool color = false;        // a premultiplied vertex colour multiplied in the shader
    bool engineVertex = false; // the engine's vertex: x, y, colour bytes, u, v (20 bytes)
    bool blendBackground = false;
    bool straightAlpha = false; // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) over straight pictures
    bool bgra = false;          // textures stored as BGRA (EXT_texture_format_BGRA8888)
    bool wholePixels = false;   // sprites placed on whole pixels
    bool nearest = false;       // nearest-texel sampling
    int depth = 0, stencil = 0; // the window's depth and stencil bits
    bool bgraTarget = true;     // headless: draw into a BGRA texture, not an RGBA8 renderbuffer
};
// Must be set before a context or a texture is made, since both take their formats and sizes from
// it at creation.
Variant g_variant;

// A shader that fails to compile ends the process, so callers attach the result without testing
// it.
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

// The sprite shaders of both floors (sprites and replay): a texture, with or without a
// vertex colour multiplied in. Vertex shader first.
std::pair<const char*, const char*> spriteShaders(bool coloured) {
    // In both vertex shaders u_projection.xy is a scale and zw an offset. With 2/width and -1, x =
    // 0 lands on -1 and x = width on +1, and y grows upwards.
    if (coloured)
        return {R"(
attribute vec2 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;
uniform vec4 u_projection; varying mediump vec2 v_texCoord; varying lowp vec4 v_color;
void main() { gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
              v_texCoord = a_texCoord; v_color = a_color; })",
                R"(
precision mediump float; uniform sampler2D u_texture; varying mediump vec2 v_texCoord; varying lowp vec4 v_color;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); })"};
    return {R"(
attribute vec2 a_position; attribute vec2 a_texCoord;
uniform vec4 u_projection; varying mediump vec2 v_texCoord;
void main() { gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
              v_texCoord = a_texCoord; })",
            R"(
precision mediump float; uniform sampler2D u_texture; varying mediump vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); })"};
}

// px holds w * h * 4 bytes in R, G, B, A order. The new texture is left bound to GL_TEXTURE_2D, so
// a caller that remembers bindings must count on that.
GLuint texture(int w, int h, const std::vector<uint8_t>& px) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint filter = g_variant.nearest ? GL_NEAREST : GL_LINEAR;
    // The minifying filter has to be set: its default wants mipmaps, and a texture with just level
    // 0 would then be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Clamping is what plain ES 2 demands of textures whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (g_variant.bgra) {
        std::vector<uint8_t> swapped = px;
        // Swaps red and blue in each pixel: bytes 10, 20, 30, 255 become 30, 20, 10, 255. The copy
        // is needed because px is const.
        for (size_t i = 0; i < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
        glTexImage2D(GL_TEXTURE_2D, 0, 0x80E1, w, h, 0, 0x80E1 /* GL_BGRA_EXT */, GL_UNSIGNED_BYTE, swapped.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    return t;
}

// Goes to the buffer byte for byte, so the field order is the layout the attribute pointers
// describe: position at 0, colour at 8, texture coordinates at 12, 20 bytes in all.
struct Vtx {
    float x, y;
    uint8_t r, g, b, a; // used by the colour variants only
    float u, v;
};

// Needs a current context before it is built, and a setCount() before sprites appear. The
// constructor leaves its program and both buffers bound, and setCount() and draw() rely on that
// without binding them again.
class Floor {
public:
    explicit Floor(const Variant& v) : _v(v) {
        auto [vs, fs] = spriteShaders(v.color);
        GLuint p = glCreateProgram();
        glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
        glLinkProgram(p);
        glUseProgram(p);
        _aPos = glGetAttribLocation(p, "a_position");
        _aTex = glGetAttribLocation(p, "a_texCoord");
        // Stays -1 without the colour variant, and every later use of the colour attribute tests
        // for that.
        _aCol = v.color ? glGetAttribLocation(p, "a_color") : -1;
        // Positions are in units of the benchmark's fixed size, whatever the size of the drawable;
        // the viewport in draw() does the stretching.
        glUniform4f(glGetUniformLocation(p, "u_projection"), 2.f / bench::kWidth, 2.f / bench::kHeight, -1.f, -1.f);
        glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
        auto ball = bench::ballPixels();
        // The pixels must agree with the factors blend() picks: premultiplied colour goes with
        // GL_ONE, straight colour with GL_SRC_ALPHA.
        if (!v.straightAlpha) bench::premultiply(ball);
        _ball = texture(bench::kSprite, bench::kSprite, ball);
        _background = texture(bench::kWidth, bench::kHeight, bench::backgroundPixels());
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glDisable(GL_DEPTH_TEST);
    }

    // Replaces all the movers. In the indexed variant it also writes the index buffer, which
    // depends on the chunk size and not on n, and which the frames then use unchanged.
    void setCount(int n) {
        _movers = bench::movers(n);
        if (_v.indexed) {
            std::vector<uint16_t> ix;
            // 16-bit indices reach 65536 vertices, which is 16384 quads of 4. Without a chunk size
            // a draw takes up to 16383 of them.
            int perDraw = _v.chunk ? _v.chunk : 16383;
            // With chunk 170 this writes 171 quads, 1026 indices, the highest being 170 * 4 + 3 =
            // 683. Without a chunk size the last quad is number 16383 and its highest index 65535,
            // which still fits.
            for (int q = 0; q < perDraw + 1; ++q) {
                uint16_t b = uint16_t(q * 4);
                // Over quad()'s order bl, br, tl, tr this gives (bl, br, tl) and (br, tr, tl), the
                // same two triangles as the unindexed form.
                for (int k : {0, 1, 2, 1, 3, 2}) ix.push_back(uint16_t(b + k));
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ix.size() * 2), ix.data(), GL_STATIC_DRAW);
        }
    }

    // Moves the sprites one step, builds all quads on the CPU, uploads them once and then draws
    // ranges of that one buffer. w and h are the drawable's size in pixels and affect the viewport
    // alone.
    void draw(int w, int h) {
        for (auto& m : _movers) bench::move(m);
        _verts.clear();
        // The background must be quad 0: the draws below take it as range (0, 1) and count the
        // sprites from quad 1.
        quad(0, 0, float(bench::kWidth), float(bench::kHeight));
        for (const auto& m : _movers) {
            // A mover's position is its centre, while quad() wants the lower left corner.
            float x = m.x - bench::kSprite / 2.f, y = m.y - bench::kSprite / 2.f;
            if (_v.wholePixels) x = std::round(x), y = std::round(y);
            quad(x, y, bench::kSprite, bench::kSprite);
        }
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // 20 bytes a vertex with the engine's layout or a colour, else 16. With engineVertex alone
        // the colour bytes are uploaded but no attribute reads them, which shows the cost of the
        // larger vertex by itself.
        size_t stride = _v.engineVertex || _v.color ? sizeof(Vtx) : 4 * sizeof(float);
        std::vector<uint8_t> packed;
        const void* data = _verts.data();
        // The vertices are built as Vtx in every variant and squeezed here when the colour is not
        // wanted. Two sprites and the background are 18 vertices, so 288 bytes go up instead of
        // 360.
        if (stride != sizeof(Vtx)) { // x, y, u, v
            packed.resize(_verts.size() * stride);
            float* f = reinterpret_cast<float*>(packed.data());
            for (const Vtx& v : _verts) *f++ = v.x, *f++ = v.y, *f++ = v.u, *f++ = v.v;
            data = packed.data();
        }
        // Giving the buffer a whole new store lets the driver hand out fresh memory instead of
        // waiting for draws that still read the last frame's. The call copies the data, so packed
        // may go away afterwards.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_verts.size() * stride), data, GL_STREAM_DRAW);
        glEnableVertexAttribArray(GLuint(_aPos));
        glEnableVertexAttribArray(GLuint(_aTex));
        glVertexAttribPointer(GLuint(_aPos), 2, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
        // Texture coordinates follow x and y directly in the packed form, at byte 8, and come
        // after the colour in Vtx, at byte 12.
        glVertexAttribPointer(GLuint(_aTex), 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<void*>(stride == sizeof(Vtx) ? offsetof(Vtx, u) : 8));
        if (_aCol >= 0) {
            glEnableVertexAttribArray(GLuint(_aCol));
            glVertexAttribPointer(GLuint(_aCol), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                  reinterpret_cast<void*>(offsetof(Vtx, r)));
        }
        const int per = _v.indexed ? 4 : 6;
        glBindTexture(GL_TEXTURE_2D, _background);
        // The sprites of the previous frame left blending on, so it has to be switched off here
        // explicitly for the opaque background.
        if (_v.blendBackground) blend();
        else glDisable(GL_BLEND);
        drawQuads(0, 1);
        glBindTexture(GL_TEXTURE_2D, _ball);
        blend();
        int n = int(_movers.size());
        // Chunk 0 means all sprites in one draw, except that indexed draws still stop at 16383
        // quads. With no sprites the chunk may be 0 as well, but then the loop below does not run
        // at all.
        int chunk = _v.chunk ? _v.chunk : (_v.indexed ? 16383 : n);
        // 400 sprites at chunk 170 become draws of 170, 170 and 60 quads starting at quads 1, 171
        // and 341; with the background that makes 4 draw calls.
        for (int first = 0; first < n; first += chunk) drawQuads(1 + first, std::min(chunk, n - first));
        (void)per;
    }

    // Both counters grow with each draw until the caller sets them back to 0.
    int drawCalls = 0;
    long vertices = 0;

private:
    // Also called for the background in the blendBackground variant, so that the same factors
    // apply to it.
    void blend() {
        glEnable(GL_BLEND);
        if (_v.straightAlpha) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // firstQuad counts from the start of the frame's vertex buffer, background included.
    void drawQuads(int firstQuad, int count) {
        if (_v.indexed) {
            // The indices count from the draw's first vertex, so the attribute pointers move.
            size_t stride = _v.engineVertex || _v.color ? sizeof(Vtx) : 4 * sizeof(float);
            // Quad 171 with 16-byte vertices starts at byte 171 * 4 * 16 = 10944.
            size_t base = size_t(firstQuad) * 4 * stride;
            glVertexAttribPointer(GLuint(_aPos), 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(base));
            glVertexAttribPointer(GLuint(_aTex), 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<void*>(base + (stride == sizeof(Vtx) ? offsetof(Vtx, u) : 8)));
            if (_aCol >= 0)
                glVertexAttribPointer(GLuint(_aCol), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                      reinterpret_cast<void*>(base + offsetof(Vtx, r)));
            // Index offset 0 serves every draw, because the index pattern is the same for each
            // quad and the moved pointers choose the vertices.
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
            vertices += count * 4;
        } else {
            // Without indices the pointers set in draw() stay valid, and the first vertex is given
            // to the draw itself.
            glDrawArrays(GL_TRIANGLES, firstQuad * 6, count * 6);
            vertices += count * 6;
        }
        ++drawCalls;
    }
    void quad(float x, float y, float w, float h) {
        // (bl, br, tl) and (br, tr, tl), as the engine's quads; v = 0 at the picture's top.
        Vtx bl{x, y, 255, 255, 255, 255, 0, 1}, br{x + w, y, 255, 255, 255, 255, 1, 1};
        Vtx tl{x, y + h, 255, 255, 255, 255, 0, 0}, tr{x + w, y + h, 255, 255, 255, 255, 1, 0};
        // Four corners in the order setCount()'s indices expect, or six vertices spelling out both
        // triangles. The colour is solid white in either case, so multiplying it in costs time but
        // leaves the picture the same.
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
    // Cleared and refilled each frame; the vector keeps its memory, so steady frames do not
    // allocate for it.
    std::vector<Vtx> _verts;
};

// ---- Replay of a recorded game's frames ----------------------------------------------------
// The file: "frame N" starts a frame; "target ID WPX HPX VW VH VX VY" ... "end" is what one
// target drew (ID 0 the window, others render targets, drawn where their parent says
// "group ID"); inside, "texture NAME W H OPAQUE", "clear R G B A", "custom" (our own GL:
// nothing to replay) and "triangles NAME SRC DST NV NI" followed by NV vertex lines
// "x y r g b a u v" and a line of NI indices.
class Replay {
public:
    // Reads the file line by line in a single pass and makes no GL calls, so it can run without a
    // context. Words it does not know, such as "custom", are passed over. Returns false if the
    // file cannot be opened or holds no frame.
    bool load(const char* path) {
        std::ifstream in(path);
        if (!in) return false;
        std::string line;
        Frame* frame = nullptr;
        // The targets being read, innermost last. What a line describes goes to the back one, so
        // targets may nest in the file.
        std::vector<Block*> open;
        std::map<unsigned, TexKey> current; // a texture name's size and class in this frame
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::string w;
            l >> w;
            if (w == "frame") {
                _frames.emplace_back();
                frame = &_frames.back();
            } else if (!frame || w.empty() || w[0] == '#') {
                continue;
            } else if (w == "target") {
                Block b;
                l >> b.id >> b.wpx >> b.hpx >> b.vw >> b.vh >> b.vx >> b.vy;
                if (b.id == 0) {
                    frame->roots.push_back(std::move(b));
                    open.push_back(&frame->roots.back());
                } else {
                    // Children are found again by ID when the plan meets their group. A second
                    // target with the same ID in one frame replaces the first.
                    frame->children[b.id] = std::move(b);
                    // b.id is still good after the move, since moving a struct copies its plain
                    // integers. A map keeps its elements in place, so the pointer outlasts later
                    // insertions.
                    open.push_back(&frame->children[b.id]);
                }
            } else if (w == "end") {
                // A stray "end" with nothing open is ignored.
                if (!open.empty()) open.pop_back();
            } else if (open.empty()) {
                continue;
            } else if (w == "texture") {
                unsigned name = 0;
                TexKey k;
                l >> name >> std::get<0>(k) >> std::get<1>(k) >> std::get<2>(k);
                // The name is part of the key, so two pictures of equal size and class still get a
                // texture each.
                std::get<3>(k) = name;
                current[name] = k;
            } else if (w == "clear") {
                Item it{Item::Clear};
                l >> it.rgba[0] >> it.rgba[1] >> it.rgba[2] >> it.rgba[3];
                open.back()->items.push_back(it);
            } else if (w == "group") {
                Item it{Item::Group};
                l >> it.index;
                open.back()->items.push_back(it);
            } else if (w == "triangles") {
                Tri t;
                unsigned name = 0;
                size_t nv = 0, ni = 0;
                l >> name >> t.src >> t.dst >> nv >> ni;
                // Name 0 means untextured: width 0 marks the white texture and the class is
                // opaque. A name with no "texture" line before it gets a 1 x 1 texture that counts
                // as not opaque.
                t.tex = name ? current.count(name) ? current[name] : TexKey{1, 1, 0, name} : TexKey{0, 0, 1, 0};
                // This loop takes the vertex lines out of the file itself, so the outer loop does
                // not see them. It also stops if the file ends early.
                for (size_t i = 0; i < nv && std::getline(in, line); ++i) {
                    std::istringstream vl(line);
                    float x, y, u, v;
                    unsigned r, g, b, a;
                    vl >> x >> y >> r >> g >> b >> a >> u >> v;
                    t.v.push_back({x, y, uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a), u, v});
                }
                // The index line is read whatever ni is, so the outer loop goes on at the next
                // command.
                std::getline(in, line);
                std::istringstream il(line);
                unsigned ix = 0;
                while (t.ix.size() < ni && il >> ix) t.ix.push_back(uint16_t(ix));
                Item it{Item::Tri};
                // Taken before the push, so it is the place the triangles are about to get. The
                // items keep triangles, clears and groups in the order they were recorded.
                it.index = int(open.back()->tris.size());
                open.back()->tris.push_back(std::move(t));
                open.back()->items.push_back(it);
                ++frame->triangleCommands;
            }
        }
        return !_frames.empty();
    }
    size_t frames() const { return _frames.size(); }

    // GL objects and each frame's plan: one vertex and one index upload a frame, draws cut
    // where the state changes and at 170 quads, opaque pictures unblended.
    void prepare() {
        // Call once, after load() and with the context current: planning appends to each frame, so
        // a second call would add everything again.
        _coloured = program(true);
        _plain = program(false);
        GLint root = 0;
        // Headless this is the framebuffer object that headlessContext() left bound, in the window
        // the default one. It stands for target 0 in the recording.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &root);
        _rootFbo = GLuint(root);
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glDisable(GL_DEPTH_TEST);
        for (Frame& f : _frames) {
            // Just the roots are planned here; a child target is planned where a group item names
            // it.
            for (Block& b : f.roots) plan(f, b, _rootFbo);
        }
    }

    // Runs the ops that prepare() laid out, changing GL state only where it differs from the op
    // before. Frame numbers wrap: with 10 recorded frames, 12 plays frame 2.
    void draw(int frame) {
        Frame& f = _frames[size_t(frame) % _frames.size()];
        glBindFramebuffer(GL_FRAMEBUFFER, _rootFbo);
        glViewport(0, 0, bench::kWidth, bench::kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        upload(GL_ARRAY_BUFFER, _vboBytes, f.vertices.data(), f.vertices.size() * sizeof(Vtx));
        upload(GL_ELEMENT_ARRAY_BUFFER, _iboBytes, f.indices.data(), f.indices.size() * 2);
        // What GL has set now is taken as unknown at the start of every frame: these values match
        // no real op, so the first one sets everything it needs.
        const Pass* bound = nullptr;
        GLuint prog = 0, tex = ~0u;
        int blending = -1;
        unsigned src = ~0u, dst = ~0u;
        for (const Op& op : f.ops) {
            const Pass& p = f.passes[size_t(op.pass)];
            // Compared by address, not by content: coming back from a child target is a new pass,
            // so the parent's framebuffer gets bound again.
            if (bound != &p) {
                bound = &p;
                glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
                glViewport(p.vx, p.vy, p.wpx, p.hpx);
                // Uniforms belong to a program and are set on the one in use, so both programs get
                // the pass's projection before any draw picks one.
                for (const Program* pr : {&_coloured, &_plain}) {
                    glUseProgram(pr->id);
                    glUniform4f(pr->projection, 2.f / p.vw, 2.f / p.vh, -1.f, -1.f);
                }
                // The loop above changed the program in use behind the cache's back, so the next
                // draw must choose its own again.
                prog = 0;
            }
            if (op.kind == Op::Clear) {
                glClearColor(op.rgba[0], op.rgba[1], op.rgba[2], op.rgba[3]);
                glClear(GL_COLOR_BUFFER_BIT);
                continue;
            }
            const Program& pr = op.plain ? _plain : _coloured;
            if (prog != pr.id) {
                prog = pr.id;
                glUseProgram(prog);
                // The plain shader has no colour attribute, so its array is switched off at each
                // change of program; a coloured draw enables it again below.
                glDisableVertexAttribArray(1);
            }
            // ES 2 has no base vertex for indexed draws, so the pointers move to the op's first
            // vertex and its indices count from 0 there.
            size_t base = size_t(op.base) * sizeof(Vtx);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(base));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vtx),
                                  reinterpret_cast<void*>(base + offsetof(Vtx, u)));
            if (!op.plain) {
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vtx),
                                      reinterpret_cast<void*>(base + offsetof(Vtx, r)));
            }
            if (tex != op.texture) glBindTexture(GL_TEXTURE_2D, tex = op.texture);
            if (blending != (op.opaque ? 0 : 1)) {
                blending = op.opaque ? 0 : 1;
                if (op.opaque) glDisable(GL_BLEND);
                else glEnable(GL_BLEND);
            }
            // The factors matter only while blending is on. Opaque draws leave both the GL state
            // and the remembered pair alone, so the two still agree afterwards.
            if (!op.opaque && (src != op.src || dst != op.dst)) glBlendFunc(src = op.src, dst = op.dst);
            glDrawElements(GL_TRIANGLES, GLsizei(op.count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(size_t(op.first) * 2));
            ++drawCalls;
            // Adds the indices drawn, 6 for a quad, and not the distinct vertices.
            vertices += op.count;
        }
    }
    double quadsPerFrame() const {
        double q = 0;
        // Counted from the planned indices, so prepare() must have run, and load() must have found
        // at least one frame for the division.
        for (const Frame& f : _frames) q += double(f.indices.size()) / 6.0;
        return q / double(_frames.size());
    }

    long drawCalls = 0, vertices = 0;

private:
    // width, height, opaque, the recorded name: one texture per picture the game drew, as
    // a program with the same pictures would have (pictures of one size do not share one)
    using TexKey = std::tuple<int, int, int, unsigned>;
    // One recorded triangle command. Its indices count from its own first vertex; plan() shifts
    // them when commands share a draw.
    struct Tri {
        TexKey tex;
        unsigned src = 1, dst = 0x0303;
        std::vector<Vtx> v;
        std::vector<uint16_t> ix;
    };
    // One step of a target, in recorded order. index is a place in the block's tris for Tri and a
    // child's ID for Group; rgba is for Clear.
    struct Item {
        enum Kind { Tri, Clear, Group } kind;
        int index = 0;
        float rgba[4] = {0, 0, 0, 0};
    };
    // One target as recorded. wpx and hpx are the viewport's size in pixels and vx, vy its corner,
    // while vw and vh are the size of the view in the units of the vertices.
    struct Block {
        int id = 0, wpx = 0, hpx = 0, vx = 0, vy = 0;
        float vw = 1, vh = 1;
        std::vector<Item> items;
        std::vector<Tri> tris;
    };
    // A stretch of ops drawn into one framebuffer. A target interrupted by a child target has one
    // pass before it and another after it.
    struct Pass {
        GLuint fbo = 0;
        int wpx = 0, hpx = 0, vx = 0, vy = 0;
        float vw = 1, vh = 1;
    };
    // base counts vertices, first and count count indices, all within the frame's shared arrays
    // and not in bytes. A Clear uses just pass and rgba.
    struct Op {
        enum Kind { Draw, Clear } kind = Draw;
        int pass = 0;
        uint32_t base = 0, first = 0, count = 0;
        GLuint texture = 0;
        unsigned src = 0, dst = 0;
        bool plain = false, opaque = false;
        float rgba[4] = {0, 0, 0, 0};
    };
    // load() fills roots and children; plan() turns them into passes, ops, vertices and indices,
    // which are all that draw() reads.
    struct Frame {
        std::vector<Block> roots;
        std::map<int, Block> children;
        std::vector<Pass> passes;
        std::vector<Op> ops;
        std::vector<Vtx> vertices;
        std::vector<uint16_t> indices;
        int triangleCommands = 0;
    };
    struct Program {
        GLuint id = 0;
        GLint projection = -1;
    };

    static Program program(bool coloured) {
        auto [vs, fs] = spriteShaders(coloured);
        Program p;
        p.id = glCreateProgram();
        glAttachShader(p.id, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(p.id, compile(GL_FRAGMENT_SHADER, fs));
        // Locations take effect at linking, so they are bound before it. Both programs then agree
        // on 0, 1 and 2, and draw() can use fixed numbers. Binding a_color is harmless in the
        // plain program, which lacks it.
        glBindAttribLocation(p.id, 0, "a_position");
        glBindAttribLocation(p.id, 1, "a_color");
        glBindAttribLocation(p.id, 2, "a_texCoord");
        glLinkProgram(p.id);
        glUseProgram(p.id);
        p.projection = glGetUniformLocation(p.id, "u_projection");
        glUniform1i(glGetUniformLocation(p.id, "u_texture"), 0);
        return p;
    }

    // A texture of the recorded size and alpha class: an opaque gradient, or premultiplied
    // pixels whose alpha runs from clear to solid.
    GLuint textureFor(const TexKey& k) {
        // Cached over all frames, so a picture seen in many frames is made once, during prepare().
        auto found = _textures.find(k);
        if (found != _textures.end()) return found->second;
        auto [w, h, opaque, name] = k;
        (void)name;
        // The untextured key has size 0 and becomes one pixel. w and h are copies, so the key
        // stays as it was.
        w = std::max(w, 1), h = std::max(h, 1);
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                uint8_t a = opaque ? 255 : uint8_t((x + y) & 255);
                // Colours are scaled by alpha. At x = 200, y = 100 the alpha is 300 & 255 = 44 and
                // the colour 8, 17, 22, none above the alpha, as premultiplied pixels require.
                p[0] = uint8_t(x * a / 255 / 4), p[1] = uint8_t((y & 255) * a / 255), p[2] = uint8_t(a / 2), p[3] = a;
            }
        // White leaves the vertex colour unchanged when multiplied, so untextured triangles can
        // use the same shaders.
        if (std::get<0>(k) == 0) std::fill(px.begin(), px.end(), uint8_t(255)); // untextured: white
        return _textures[k] = texture(w, h, px);
    }
    // One framebuffer for each ID and size, shared by all frames. Its texture is only drawn into:
    // the recorded triangles sample what textureFor() makes, even where the game sampled a target.
    GLuint targetFor(int id, int w, int h) {
        auto key = std::tuple{id, w, h};
        auto found = _targets.find(key);
        if (found != _targets.end()) return found->second;
        GLuint tex = 0, fbo = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        // Puts back the root framebuffer, so making a target does not change where drawing goes.
        glBindFramebuffer(GL_FRAMEBUFFER, _rootFbo);
        return _targets[key] = fbo;
    }

    // Appends one target's passes, ops and geometry to the frame, going into child targets where
    // their groups stand. The child's ops therefore come before whatever the parent draws after
    // the group.
    void plan(Frame& f, const Block& b, GLuint fbo) {
        f.passes.push_back({fbo, b.wpx, b.hpx, b.vx, b.vy, b.vw, b.vh});
        // Kept as an index because the vector grows, here and in the recursion, and may move its
        // elements.
        int pass = int(f.passes.size()) - 1;
        long last = -1; // the draw the next triangles may join
        for (const Item& it : b.items) {
            if (it.kind == Item::Clear) {
                Op op;
                op.kind = Op::Clear, op.pass = pass;
                std::copy(it.rgba, it.rgba + 4, op.rgba);
                f.ops.push_back(op);
                // Triangles after a clear must not join a draw before it, or the clear would wipe
                // them out.
                last = -1;
                continue;
            }
            if (it.kind == Item::Group) {
                auto child = f.children.find(it.index);
                if (child != f.children.end())
                    plan(f, child->second, targetFor(it.index, child->second.wpx, child->second.hpx));
                // The child's ops came in between, so the parent goes on in a copy of its pass,
                // and its later triangles start a new draw.
                f.passes.push_back(f.passes[size_t(pass)]); // back to this target
                pass = int(f.passes.size()) - 1;
                last = -1;
                continue;
            }
            const Tri& t = b.tris[size_t(it.index)];
            bool white = true, solid = true;
            for (const Vtx& v : t.v) {
                // The AND of the three bytes is 255 only if each of them is 255.
                white = white && (v.r & v.g & v.b) == 255;
                solid = solid && v.a == 255;
            }
            // With source alpha 1 either pair gives 1 * source + 0 * destination, so such
            // triangles look the same without blending. Other factors must keep it on.
            bool alphaPair = (t.src == 1 || t.src == GL_SRC_ALPHA) && t.dst == GL_ONE_MINUS_SRC_ALPHA;
            Op op;
            op.pass = pass;
            op.texture = textureFor(t.tex);
            op.src = t.src, op.dst = t.dst;
            // Multiplying by solid white changes nothing, so the shader without a colour will do.
            op.plain = white && solid;
            op.opaque = solid && std::get<2>(t.tex) && alphaPair;
            uint32_t at = uint32_t(f.vertices.size());
            Op* d = last >= 0 ? &f.ops[size_t(last)] : nullptr;
            // Only the latest draw can be joined, which keeps the recorded order. Opaque draws
            // need not agree on factors, as they do not blend. With 1000 indices in the draw, 24
            // more would pass 1020 and start a new one; a single larger command still goes whole
            // into its own draw.
            bool joins = d && d->texture == op.texture && d->plain == op.plain && d->opaque == op.opaque &&
                         (op.opaque || (d->src == op.src && d->dst == op.dst)) && d->count + t.ix.size() <= 170 * 6 &&
                         at + t.v.size() - d->base <= 65536;
            if (!joins) {
                op.base = at;
                op.first = uint32_t(f.indices.size());
                f.ops.push_back(op);
                last = long(f.ops.size()) - 1;
                // The push may have moved the ops, so the pointer is taken anew.
                d = &f.ops.back();
            }
            // Rebases the command's indices to the draw's first vertex: with base 100 and this
            // command at 108, index 2 becomes 10. The 65536 limit above keeps the result within 16
            // bits for joined commands.
            for (uint16_t i : t.ix) f.indices.push_back(uint16_t(at - d->base + i));
            d->count += uint32_t(t.ix.size());
            f.vertices.insert(f.vertices.end(), t.v.begin(), t.v.end());
        }
    }
    static void upload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
        // Grows at least twofold and does not shrink: from 1000 bytes, a need of 1200 gives 2000
        // and a need of 5000 gives 5000.
        if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
        // Asking for an empty store first detaches the old one, which queued draws may still be
        // reading, so the copy below need not wait for them.
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(target, 0, GLsizeiptr(bytes), data);
    }

    std::vector<Frame> _frames;
    std::map<TexKey, GLuint> _textures;
    std::map<std::tuple<int, int, int>, GLuint> _targets;
    Program _coloured, _plain;
    GLuint _rootFbo = 0, _vbo = 0, _ibo = 0;
    size_t _vboBytes = 0, _iboBytes = 0;
};

// The same contexts as the engine's: EGL surfaceless drawing into a BGRA texture, or an
// SDL2 window with GL ES 2 (RGBA8, no depth or stencil buffer) and vsync off.
bool headlessContext() {
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) return false;
    // Surface type 0 asks for no kind of surface. Left out, it would default to window support,
    // which a display without a window system may not offer.
    const EGLint ca[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not a failure yet: creation is tried without one, which works where EGL
    // allows contexts with no config.
    if (!eglChooseConfig(d, ca, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint attrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, attrs);
    if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) return false;
    GLuint fbo = 0, rb = 0;
    glGenFramebuffers(1, &fbo);
    // With no surface there is no default framebuffer to draw into, so this one stays bound for
    // the whole run. Floor draws into it as it finds it, and Replay notes it as its root.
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
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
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
    // With vsync on, each swap could wait for the display, and the times would show its refresh
    // rate and not the cost of drawing.
    SDL_GL_SetSwapInterval(0);
    return w;
}

} // namespace

// Returns 0 on success, 2 if the shared options do not parse, and 1 if the context, the replay
// file or GL fails.
int main(int argc, char** argv) {
    // The variant flags are taken out before the shared options are read.
    Variant v;
    // Keeps argv[0] in front, so the shared parser gets an ordinary argument list.
    std::vector<char*> rest{argv[0]};
    std::string tag;
    const char* replayFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each variant flag also adds to the tag, so result lines name what was changed. A flag
        // that lacks its value falls through to the shared parser.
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
        else if (a == "--replay" && i + 1 < argc) replayFile = argv[++i];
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
    if (replayFile) {
        Replay replay;
        if (!replay.load(replayFile)) {
            std::fprintf(stderr, "raw_floor: no frames in %s\n", replayFile);
            return 1;
        }
        replay.prepare();
        // Frames end as the game's do (a flush headless, a swap in the window), so the
        // driver may draw one frame while the next is queued; the time is that of all of
        // them, finished, over their number.
        int k = 0;
        // k runs on from the warm-up into the measured frames, so measuring starts at the recorded
        // frame where the warm-up stopped.
        auto frame = [&] {
            replay.draw(k++);
            if (window) SDL_GL_SwapWindow(window);
            else glFlush();
        };
        for (int i = 0; i < o.warmup; ++i) frame();
        // Empties the queue, so no warm-up work is left to be counted once the clocks start.
        glFinish();
        replay.drawCalls = 0, replay.vertices = 0;
        double t0 = bench::nowMs(), cpu0 = bench::nowMs(CLOCK_THREAD_CPUTIME_ID);
        // The process clock also counts the CPU time of other threads, such as a driver's; the
        // thread clock above covers the main one alone.
        double all0 = bench::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        for (int i = 0; i < o.frames; ++i) frame();
        // Belongs to the measured time: without it the last queued frames would go uncounted.
        glFinish();
        bench::Result r;
        r.n = int(replay.quadsPerFrame() + 0.5);
        r.meanMs = r.p95Ms = (bench::nowMs() - t0) / o.frames; // no single frame's time here
        r.cpuMainMs = (bench::nowMs(CLOCK_THREAD_CPUTIME_ID) - cpu0) / o.frames;
        r.cpuAllMs = (bench::nowMs(CLOCK_PROCESS_CPUTIME_ID) - all0) / o.frames;
        r.drawCalls = double(replay.drawCalls) / o.frames;
        r.vertices = double(replay.vertices) / o.frames;
        bench::print((std::string(o.window ? "raw-window" : "raw-headless") + "-replay" + tag).c_str(), r);
        // GL keeps an error flag until it is read, so one check at the end covers the whole run.
        if (glGetError() != GL_NO_ERROR) {
            std::fprintf(stderr, "raw_floor: a GL error\n");
            return 1;
        }
        return 0;
    }
    Floor floor(v);
    auto frame = [&] {
        if (window) {
            SDL_Event e;
            // Events are fetched and dropped, so the queue does not fill up during a long run.
            while (SDL_PollEvent(&e)) {}
        }
        int w = bench::kWidth, h = bench::kHeight;
        // The drawable can have more pixels than the window has units, as on high-density
        // displays, and the viewport needs pixels.
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        floor.draw(w, h);
        if (window) SDL_GL_SwapWindow(window);
        // Waits for each frame to finish, so its time includes the GPU's work. The replay waits
        // only at the end of its run, so the two kinds of times are not measured alike.
        glFinish();
    };
    std::string name = std::string(o.window ? "raw-window" : "raw-headless") + tag;
    // One measurement with n sprites. It resets the movers and counters first, so the search can
    // call it again and again with different counts.
    auto probe = [&](int n) {
        floor.setCount(n);
        floor.drawCalls = 0;
        floor.vertices = 0;
        bench::Result r = bench::measure(n, frame, o.warmup, o.frames);
        // The counters ran through the warm-up as well, so the average is over both kinds of
        // frames.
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
