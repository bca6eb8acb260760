// A desktop window through SDL2 with an OpenGL ES 2 context: the GL context seam for a
// person at the screen. It pumps SDL's events into the director: the mouse as touch 0,
// fingers as touches 1 and up, Escape, Backspace and the Android back key as KEY_BACK, a few other
// keys, size changes into the view's frame size, and closing into a quit flag. Losing the
// focus cancels the touches that are down.
//
// Ownership: create() gives the window to the caller, who usually hands it on to a
// GLView with setContext (the view then owns it); keep a plain pointer to pump events.
// Everything runs on the engine thread.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "engine/render/GLContext.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlWindow : public GLContext {
public:
    struct Options {
        std::string title = "Brisella";
        Size size{1024, 768};
        bool resizable = true;
        bool hidden = false;
        // Vertical sync on swap; off for tests and benchmarks.
        bool vsync = true;
    };

    // Null with a log line when there is no display or no GL ES 2 context to be had.
    static std::unique_ptr<SdlWindow> create(const Options& options);
    ~SdlWindow() override;

    // Delivers every pending event to the director (input arrives in its next frame).
    // Returns false once the window has been asked to close.
    bool pumpEvents();
    // Handles one event as pumpEvents would.
    void handleEvent(const SDL_Event& event);
    bool shouldQuit() const { return _quit; }
    void requestQuit() { _quit = true; }
    SDL_Window* sdlWindow() const { return _window; }

    // ---- GLContext ----
    bool makeCurrent() override;
    void swapBuffers() override;
    unsigned defaultFramebuffer() const override { return 0; }
    // The drawable in pixels (more than the window's points on high-density screens).
    Size drawableSize() const override;
    // The window's size in points.
    Size windowSize() const;
    // Takes both sizes from the display server from now on (on X11; elsewhere SDL's own
    // stay in use), as of this call. A host calls it once a frame.
    void refreshSize();
    const char* name() const override { return "SDL2 window"; }

private:
    SdlWindow() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _quit = false;
    bool _mouseDown = false;
    std::set<int> _fingers; // touch ids of the fingers down
    Size _serverSize;       // as of the last refreshSize(); zero for SDL's own
};

} // namespace engine
