#include "engine/host/SdlWindow.h"

#include "engine/platform/Application.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

#include "engine/base/Log.h"
#include "engine/input/Event.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

KeyCode keyFor(SDL_Keycode k) {
    switch (k) {
    // On a desktop both Escape and Backspace go back, like Android's back key.
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return KeyCode::KEY_BACK;
    case SDLK_TAB: return KeyCode::KEY_TAB;
    case SDLK_RETURN: return KeyCode::KEY_ENTER;
    case SDLK_SPACE: return KeyCode::KEY_SPACE;
    case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case SDLK_MENU: return KeyCode::KEY_MENU;
    case SDLK_F1: return KeyCode::KEY_F1;
    case SDLK_PAUSE: return KeyCode::KEY_PAUSE;
    default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::KEY_A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::KEY_0) + (k - SDLK_0));
    return KeyCode::KEY_NONE;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker only: the GL driver keeps once-per-process state that it never
// frees, and closing the display unloads the driver, after which nothing points at that
// state and the report cannot even say which library made it. Kept loaded until exit,
// the state stays reachable and is not reported.
void keepLibrariesLoadedUntilExit() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(const Options& options) {
    // Touches come as finger events; SDL must not copy them into mouse events too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("SdlWindow: no video: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The colour bits the application asked for; a display that cannot give them gets
    // plain RGB. No depth or stencil buffer whatever it asked: the renderer draws in 2D
    // and uses neither, and with one llvmpipe leaves its fast path for rectangles.
    const GLContextAttrs attrs = Application::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  int(options.size.width), int(options.size.height), flags);
    if (!w->_window) {
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      int(options.size.width), int(options.size.height), flags);
    }
    if (!w->_window) {
        logError("SdlWindow: cannot open a window: %s", SDL_GetError());
        return nullptr; // the destructor gives the video subsystem back
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        logError("SdlWindow: no OpenGL ES 2 context: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return w;
}

SdlWindow::~SdlWindow() {
#if defined(__SANITIZE_ADDRESS__)
    keepLibrariesLoadedUntilExit();
#endif
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::makeCurrent() {
    return _window && _context && SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)) == 0;
}

void SdlWindow::swapBuffers() {
    if (_window) SDL_GL_SwapWindow(_window);
}

Size SdlWindow::drawableSize() const {
    if (_serverSize.width > 0) return _serverSize; // X11 has no high-density scaling
    int w = 0, h = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &w, &h);
    return Size(float(w), float(h));
}

Size SdlWindow::windowSize() const {
    if (_serverSize.width > 0) return _serverSize;
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return Size(float(w), float(h));
}

// Without a window manager nobody grants a fullscreen request, yet SDL already reports the
// screen's size: the X server's own geometry is the size that is drawn.
void SdlWindow::refreshSize() {
    _serverSize = Size::ZERO;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!_window || !SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes a{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 && a.height > 0)
        _serverSize = Size(float(a.width), float(a.height));
#endif
}

bool SdlWindow::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    return !_quit;
}

void SdlWindow::handleEvent(const SDL_Event& e) {
    Director* d = Director::getInstance();
    Uint32 id = _window ? SDL_GetWindowID(_window) : 0;
    switch (e.type) {
    case SDL_QUIT: _quit = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) _quit = true;
        // The desktop took the pointer away (another window, a gesture): whatever was
        // held is over where it was, since its release will go elsewhere.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (_mouseDown) d->handleTouchCancel(0, Vec2());
            _mouseDown = false;
            for (int touch : _fingers) d->handleTouchCancel(touch, Vec2());
            _fingers.clear();
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            if (GLView* v = d->getOpenGLView()) v->setFrameSize(Size(float(e.window.data1), float(e.window.data2)));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        _mouseDown = true;
        d->handleTouchBegin(0, Vec2(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        d->handleTouchMove(0, Vec2(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
        _mouseDown = false;
        d->handleTouchEnd(0, Vec2(float(e.button.x), float(e.button.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are fractions of the window; the view works in its points.
        const Size size = windowSize();
        Vec2 p(e.tfinger.x * size.width, e.tfinger.y * size.height);
        int touch = int(e.tfinger.fingerId % 1000) + 1;
        if (e.type == SDL_FINGERDOWN) {
            _fingers.insert(touch);
            d->handleTouchBegin(touch, p);
        } else if (e.type == SDL_FINGERMOTION) {
            d->handleTouchMove(touch, p);
        } else {
            _fingers.erase(touch);
            d->handleTouchEnd(touch, p);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) break;
        KeyCode k = keyFor(e.key.keysym.sym);
        if (k != KeyCode::KEY_NONE) d->handleKey(k, e.type == SDL_KEYDOWN);
        break;
    }
    default: break;
    }
}

} // namespace engine
