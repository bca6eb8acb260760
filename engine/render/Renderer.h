// The renderer: queues the drawing of a frame and draws it with OpenGL ES 2.
// (Placeholder interface; the drawing itself is filled in with the render module.)
#pragma once

namespace engine {

class GLView;

class Renderer {
public:
    Renderer();
    ~Renderer();
    // Sets GL up on the view's context; false when it cannot.
    bool init(GLView* view);
    // Starts a frame on the view's context; false when nothing can be drawn.
    bool beginFrame(GLView* view);
    // Draws everything queued since beginFrame.
    void render();
    // Presents the frame.
    void endFrame(GLView* view);
};

} // namespace engine
