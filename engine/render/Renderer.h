// The renderer: queues the drawing of a frame and draws it with OpenGL ES 2.0, the same
// code for the EGL surfaceless context and the SDL2 window.
//
// Drawing order: commands are sorted stably by global z-order; commands of equal global z
// keep the order in which they were queued, which is the scene graph's walk (local
// z-order, then order of arrival). Consecutive commands that share texture, blend pair
// and shader are drawn in one call; GL state that is already set is not set again.
//
// Everything here runs on the engine thread with the GL context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace engine {

class GLView;
class Texture2D;

// ---- What is queued -------------------------------------------------------------------
// One vertex: position in the submitting node's space, colour with premultiplied alpha
// (r, g and b already multiplied by a), texture coordinates (0, 0) at the picture's
// top-left corner, (1, 1) at its bottom-right.
struct V2F_C4B_T2F {
    Vec2 position;
    Color4B color;
    float u = 0.f;
    float v = 0.f;
};

// Four corners of a quad, drawn as the triangles (bl, br, tl) and (br, tr, tl).
struct V2F_C4B_T2F_Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

// A node's colour and opacity as a premultiplied vertex colour.
inline Color4B premultipliedColor(const Color3B& c, uint8_t opacity) {
    if (opacity == 255) return Color4B(c, 255); // (v * 255 + 127) / 255 is v
    auto mul = [opacity](uint8_t v) { return uint8_t((unsigned(v) * opacity + 127) / 255); };
    return Color4B(mul(c.r), mul(c.g), mul(c.b), opacity);
}

class Renderer {
public:
    Renderer();
    ~Renderer();

    // ---- Frame (called by the director) ----
    // Sets GL up on the view's context; false when it cannot.
    bool init(GLView* view);
    // Starts a frame on the view's context: clears the frame; false when nothing can be drawn.
    bool beginFrame(GLView* view);
    // Draws everything queued so far, in order, and empties the queue. May also be called
    // outside a frame (a touch handler that has drawn into a render texture calls it so
    // that the next touch sees the result).
    void render();
    // Presents the frame.
    void endFrame(GLView* view);
    // The context went away with everything on it: the renderer forgets its GL objects, so
    // that going away afterwards makes no GL call.
    void abandonContext();

    // ---- Queuing (the API for sprites, labels, particles and the skeleton runtime) ----
    // Vertices are given in the node's own space; `world` (the node-to-world transform that
    // draw() receives) is applied at once and the data copied, so the caller's buffers may
    // be reused straight away. texture null draws with plain white (untextured colour).
    // blend is the GL pair (source factor, destination factor), applied exactly as GL
    // does over every pixel the triangles cover, texture alpha 0 included.
    void addTriangles(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                      const V2F_C4B_T2F* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);
    void addQuads(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                  const V2F_C4B_T2F_Quad* quads, size_t quadCount);
    // One quad of one colour over the rectangle (0, 0) to size in the node's space, with the
    // texture's (u0, v0) at its top-left corner and (u1, v1) at its bottom-right: what a
    // sprite draws, the same as addQuads with those four corners, written straight into
    // the frame's store.
    void addQuad(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                 const Size& size, const Color4B& color, float u0, float v0, float u1, float v1);
    // The part (x0, y0) to (x1, y1) of such a rectangle (bottom-left and top-right corners),
    // with (u0, v0) at its top-left corner and (u1, v1) at its bottom-right; coverTexels when
    // every texel it samples is opaque, so that under the usual alpha pairs with an opaque
    // colour it is drawn without blending. Corners on the rectangle's own edges are the
    // same values addQuad gives them, so the parts of one rectangle meet without a seam.
    void addQuadPart(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
                     float x0, float y0, float x1, float y1, const Color4B& color, float u0, float v0, float u1,
                     float v1, bool coverTexels);
    // Runs fn at its place in the drawing order with the GL context current and the
    // target of its group bound (for drawing that needs GL of its own).
    void addCustom(float globalZ, std::function<void()> fn);

    // ---- Render targets (used by RenderTexture) ----
    // Between push and pop, queued drawing goes to the framebuffer `fbo` of widthPx x
    // heightPx pixels, with the points (0, 0) to viewSize mapped onto it. The group as a
    // whole takes its place in the enclosing queue at globalZ. clearColor, when given,
    // clears the target first. Pushes and pops must pair.
    void pushRenderTarget(unsigned fbo, int widthPx, int heightPx, const Size& viewSize, float globalZ);
    void popRenderTarget();
    // Clears the current target at this place in its queue.
    void addClear(const Color4F& color);
    bool isInRenderTarget() const { return _groupStack.size() > 1; }
    // The points of the target queued into now (the design size for the view).
    const Size& targetSize() const;
    // The target's pixels a point, across and up.
    Vec2 targetPixelsPerPoint() const;
    // The vertices queued so far into the current target, and the box (in its points) around
    // those from the fromVertex-th on: what a render texture may have drawn on since then.
    size_t queuedVertexCount() const;
    Rect queuedBounds(size_t fromVertex) const;

    // ---- Reading back ----
    // The pixels of a framebuffer, bottom row first as GL gives them, turned upright.
    std::unique_ptr<Image> readPixels(unsigned fbo, int x, int y, int width, int height);
    // The last frame drawn to the view, upright (taken in endFrame before it is shown).
    // Off until asked for: requestFrameCapture() makes the next endFrame keep a copy.
    void requestFrameCapture() { _captureNext = true; }
    std::unique_ptr<Image> takeCapturedFrame() { return std::move(_captured); }

    // ---- Statistics of the last render() ----
    struct Stats {
        size_t commands = 0;
        size_t drawCalls = 0;
        size_t vertices = 0;
        size_t stateChanges = 0;
    };
    const Stats& getStats() const { return _stats; }
    // Totals since beginFrame.
    const Stats& getFrameStats() const { return _frameStats; }

    // Bumped whenever a renderer goes away, so textures made for an older context leave
    // their GL names alone.
    static uint32_t contextGeneration();
    // True from a successful init() until that renderer goes: a GL context is current, so
    // textures upload and free their GL names.
    static bool isStarted();

    struct Impl;
    struct Vertex;

private:
    struct Command;
    struct Group;
    Group& currentGroup();
    // Transforms, culls and stores the vertices and indices; indices null: quads, whose
    // indices are implied.
    void queue(const Texture2D* texture, const BlendFunc& blend, float globalZ, const AffineTransform& world,
               const V2F_C4B_T2F* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);
    // Queues a quad at the corners p (bl, br, tl, tr) of the target's space, with the last
    // command when that has the same state; returns where its four vertices go, or null
    // when it lies off the target.
    Vertex* queueQuad(const Texture2D* texture, const BlendFunc& blend, float globalZ, const Vec2 (&p)[4],
                      uint8_t white, uint8_t alpha, bool coverTexels = false);
    void renderGroup(Group& group);
    // Draws the triangle commands [begin, end) of the group.
    void drawRun(Group& group, size_t begin, size_t end);
    // The run's vertices in drawing order; `count` is set to how many there are.
    const Vertex* runVerticesInOrder(Group& group, size_t begin, size_t end, size_t& count);
    // Splits the run into the impl's draws and writes their `total` indices, none when
    // every command is quads (the quads' own index buffer has them); returns where they start.
    const uint16_t* planDraws(Group& group, size_t begin, size_t end, bool allQuads, size_t total);
    // Draws what planDraws planned from the uploaded run, changing only the GL state that differs.
    void issueDraws(bool allQuads);
    // The opt-in record of drawn frames for the benchmarks (Renderer.cpp says how to ask).
    void openCapture();
    void captureGroup(const Group& group);

    std::unique_ptr<Impl> _impl;
    std::vector<Group*> _groupStack;
    Stats _stats, _frameStats;
    bool _captureNext = false;
    std::unique_ptr<Image> _captured;
    GLView* _view = nullptr;
};

} // namespace engine
