// The seam to a GL ES 2 context: headless (EGL surfaceless) or a window (SDL2).
#pragma once

#include "engine/base/Types.h"

namespace engine {

class GLContext {
public:
    virtual ~GLContext() = default;
    virtual bool makeCurrent() = 0;
    // Shows the frame just drawn (a no-op for off-screen contexts).
    virtual void swapBuffers() = 0;
    // The framebuffer to draw a frame into (0 for a window's default framebuffer).
    virtual unsigned defaultFramebuffer() const { return 0; }
    virtual Size drawableSize() const = 0;
    virtual const char* name() const = 0;
    // True once the context has gone with everything on it (a lost surface, a reset GPU, a
    // browser that reclaimed it): the director then rebuilds on it when it is back.
    virtual bool isLost() const { return false; }
    // Makes a lost context anew; false while that cannot be done (or is the platform's to do).
    virtual bool recreate() { return false; }
};

} // namespace engine

#include <memory>

namespace engine {
// An off-screen GL ES 2 context through EGL without a window (Mesa's surfaceless
// platform), drawing into a framebuffer of the given size; null with a log line when the
// machine has none.
std::unique_ptr<GLContext> createHeadlessContext(const Size& frameSize);
} // namespace engine
