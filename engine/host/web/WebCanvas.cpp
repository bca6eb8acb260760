#include "engine/host/web/WebCanvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// One canvas per page: the callbacks find it here.
WebCanvas* g_canvas = nullptr;

constexpr double kMaxPixels = 1920.0 * 1080.0;

// Touch ids stay small whatever the browser numbers its fingers with.
int touchId(long identifier) { return int(identifier % 1000) + 1; }

// A point of the page (CSS pixels from the canvas's top left) in the canvas's own pixels,
// which is what the view's frame counts in.
Vec2 toCanvasPixels(const std::string& selector, long x, long y) {
    double cssW = 0, cssH = 0;
    int w = 0, h = 0;
    emscripten_get_element_css_size(selector.c_str(), &cssW, &cssH);
    emscripten_get_canvas_element_size(selector.c_str(), &w, &h);
    float sx = cssW > 0 ? float(w / cssW) : 1.f, sy = cssH > 0 ? float(h / cssH) : 1.f;
    return Vec2(float(x) * sx, float(y) * sy);
}

// Whether the event being handled is known not to be cancelable (a touchcancel, or a
// touchmove the browser already scrolls with): a handler that returns true asks for
// preventDefault, which such an event refuses with an error line in the console.
// The JavaScript inside EM_JS is not C++: the formatter leaves it as written.
// clang-format off
EM_JS(int, web_event_not_cancelable, (), {
    var e = typeof window !== 'undefined' ? window.event : undefined;
    return e && e.cancelable === false ? 1 : 0;
});
// clang-format on

} // namespace

// The back gesture of a page: one history entry of our own is kept on top, and going
// back from it counts as the back key (and puts it back for the next time).
// The JavaScript inside EM_JS is not C++: the formatter leaves it as written.
// clang-format off
EM_JS(void, web_install_back_gesture, (), {
    history.pushState({brisella: true}, "");
    window.addEventListener("popstate", function() {
        history.pushState({brisella: true}, "");
        Module["_brisella_web_back"]();
    });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_back() {
    Director::getInstance()->handleKey(KeyCode::KEY_BACK, true);
    Director::getInstance()->handleKey(KeyCode::KEY_BACK, false);
}

std::unique_ptr<WebCanvas> WebCanvas::create(const std::string& selector) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    GLContextAttrs want = Application::getGLContextAttrs();
    // The page behind the canvas never shows through.
    attrs.alpha = false;
    attrs.depth = want.depthBits > 0;
    attrs.stencil = want.stencilBits > 0;
    attrs.antialias = false;
    attrs.premultipliedAlpha = true;
    attrs.preserveDrawingBuffer = false;
    attrs.failIfMajorPerformanceCaveat = false;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    attrs.enableExtensionsByDefault = true;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (ctx <= 0) {
        logError("WebCanvas: no WebGL context on \"%s\" (error %d)", selector.c_str(), int(ctx));
        return nullptr;
    }
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    canvas->_selector = selector;
    canvas->_context = int(ctx);
    if (!canvas->makeCurrent()) {
        logError("WebCanvas: the WebGL context on \"%s\" cannot be made current", selector.c_str());
        return nullptr;
    }
    g_canvas = canvas.get();
    canvas->installContextLoss();
    return canvas;
}

// A tablet reclaims the GPU of a sleeping tab: the page says it will rebuild (the default
// would leave the canvas black for good), the engine forgets its GL objects, and once
// the browser gives the context back everything is made and drawn again.
void WebCanvas::installContextLoss() {
    auto lost = [](int, const void*, void*) -> EM_BOOL {
        Director::getInstance()->loseContext();
        return true;
    };
    auto restored = [](int, const void*, void*) -> EM_BOOL {
        Director::getInstance()->restoreContext();
        return true;
    };
    emscripten_set_webglcontextlost_callback(_selector.c_str(), nullptr, false, lost);
    emscripten_set_webglcontextrestored_callback(_selector.c_str(), nullptr, false, restored);
}

WebCanvas::~WebCanvas() {
    if (g_canvas == this) g_canvas = nullptr;
    if (_context > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(_context));
}

bool WebCanvas::makeCurrent() {
    return _context > 0 && emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(_context)) ==
                               EMSCRIPTEN_RESULT_SUCCESS;
}

bool WebCanvas::isLost() const {
    return _context > 0 && emscripten_is_webgl_context_lost(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(_context));
}

Size WebCanvas::drawableSize() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(_selector.c_str(), &w, &h);
    return Size(float(w), float(h));
}

bool WebCanvas::fitToPage() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(_selector.c_str(), &cssW, &cssH);
    // A phone at three pixels per point would draw some 3 million pixels a frame: the
    // pixel ratio is lowered so that the canvas holds about as many as a 1080p screen.
    double ratio = emscripten_get_device_pixel_ratio();
    if (cssW > 0 && cssH > 0 && cssW * cssH * ratio * ratio > kMaxPixels) ratio = std::sqrt(kMaxPixels / (cssW * cssH));
    int w = std::max(1, int(std::lround(cssW * ratio))), h = std::max(1, int(std::lround(cssH * ratio)));
    int curW = 0, curH = 0;
    emscripten_get_canvas_element_size(_selector.c_str(), &curW, &curH);
    if (w == curW && h == curH) return false;
    emscripten_set_canvas_element_size(_selector.c_str(), w, h);
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setFrameSize(Size(float(w), float(h)));
    return true;
}

void WebCanvas::installInput() {
    const char* target = _selector.c_str();
    auto mouse = [](int type, const EmscriptenMouseEvent* e, void*) -> EM_BOOL {
        WebCanvas* c = g_canvas;
        if (!c || e->button != 0) return false;
        Director* d = Director::getInstance();
        Vec2 p = toCanvasPixels(c->_selector, e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            c->_mouseDown = true;
            d->handleTouchBegin(0, p);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && c->_mouseDown) {
            d->handleTouchMove(0, p);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && c->_mouseDown) {
            c->_mouseDown = false;
            d->handleTouchEnd(0, p);
        }
        return true;
    };
    emscripten_set_mousedown_callback(target, nullptr, true, mouse);
    // Moves and releases outside the canvas still belong to a press that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, mouse);

    // Handled touches are not turned into mouse events by the browser (the callbacks
    // return true, for the events that can be cancelled), so a finger is never counted
    // twice. A touchcancel ends the touch where it last was.
    auto touch = [](int type, const EmscriptenTouchEvent* e, void*) -> EM_BOOL {
        WebCanvas* c = g_canvas;
        if (!c) return false;
        Director* d = Director::getInstance();
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Vec2 p = toCanvasPixels(c->_selector, t.targetX, t.targetY);
            int id = touchId(t.identifier);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) d->handleTouchBegin(id, p);
            else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) d->handleTouchMove(id, p);
            else if (type == EMSCRIPTEN_EVENT_TOUCHEND) d->handleTouchEnd(id, p);
            else d->handleTouchCancel(id, p);
        }
        return type != EMSCRIPTEN_EVENT_TOUCHCANCEL && !web_event_not_cancelable();
    };
    emscripten_set_touchstart_callback(target, nullptr, true, touch);
    emscripten_set_touchmove_callback(target, nullptr, true, touch);
    emscripten_set_touchend_callback(target, nullptr, true, touch);
    emscripten_set_touchcancel_callback(target, nullptr, true, touch);

    auto key = [](int type, const EmscriptenKeyboardEvent* e, void*) -> EM_BOOL {
        if (e->repeat || std::strcmp(e->key, "Escape") != 0) return false;
        Director::getInstance()->handleKey(KeyCode::KEY_BACK, type == EMSCRIPTEN_EVENT_KEYDOWN);
        return true;
    };
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, key);

    web_install_back_gesture();
}

} // namespace engine
