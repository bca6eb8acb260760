// The browser's canvas as the GL context seam: a WebGL 1 context through emscripten's html5
// API. It delivers the canvas's input to the director: the mouse as touch 0, fingers as
// touches 1 and up (each finger keeps its id while it is down), Escape and the browser's
// back gesture as KEY_BACK; and it keeps the canvas's pixels matched to its size on the
// page, so the view's frame always covers the whole page. A lost WebGL context is rebuilt
// when the browser restores it (Director::loseContext and restoreContext).
//
// Ownership: create() gives the canvas to the caller, who usually hands it on to a GLView
// with setContext. Input callbacks are installed once, for the life of the page.
#pragma once

#include <memory>
#include <string>

#include "engine/render/GLContext.h"

namespace engine {

class WebCanvas : public GLContext {
public:
    // Null with a log line when the page has no such canvas or no WebGL.
    static std::unique_ptr<WebCanvas> create(const std::string& selector = "#canvas");
    ~WebCanvas() override;

    // Starts delivering the canvas's touches, mouse and keys, and the page's back gesture.
    void installInput();
    // Gives the canvas as many pixels as it covers on the page (times the device pixel
    // ratio, lowered where that would make more than about 2 million pixels, 1920 x 1080)
    // and tells the view; true when the size changed.
    bool fitToPage();

    // ---- GLContext ----
    bool makeCurrent() override;
    // The browser shows the frame when the animation-frame callback returns.
    void swapBuffers() override {}
    Size drawableSize() const override;
    const char* name() const override { return "WebGL canvas"; }
    // Until the browser restores it (webglcontextrestored); the page cannot make it anew.
    bool isLost() const override;

private:
    WebCanvas() = default;
    void installContextLoss();
    std::string _selector;
    int _context = 0;
    bool _mouseDown = false;
};

} // namespace engine
