/*
 * Drives the director without a window: the constructor gives it a view, step() runs its main loop
 * with a fixed time, and the input methods pass touches, keys and acceleration straight to it. The
 * single-event calls run no frame; tap, drag and keyTap put step() between their events so that
 * each gets a frame of its own.
 */
#include "engine/host/HeadlessHost.h"

#include <cmath>

#include "engine/render/GLContext.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"

namespace engine {

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(const Options& options) {
    Director* director = Director::getInstance();
    director->setEngineThread();
    _view = GLView::createWithFrameSize(options.viewName, options.frameSize);
    // The host's own reference, given back in the destructor, so view() stays valid while the host
    // lives.
    _view->retain();
    if (options.withGL) _view->setContext(createHeadlessContext(options.frameSize));
    director->setOpenGLView(_view);
}

HeadlessHost::~HeadlessHost() {
    if (_view) _view->release();
}

bool HeadlessHost::hasGL() const { return Director::getInstance()->getRenderer() != nullptr; }

void HeadlessHost::step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(kFrameSeconds);
}

// Half a second gives 30 frames; 0.008 s is 0.48 of a frame and runs none.
void HeadlessHost::stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds * 60.0))); }

Vec2 HeadlessHost::toView(const Vec2& p, Coords coords) const {
    return coords == Coords::View ? p : Director::getInstance()->convertToUI(p);
}

void HeadlessHost::touchBegin(const Vec2& p, Coords c, int id) {
    Director::getInstance()->handleTouchBegin(id, toView(p, c));
}
void HeadlessHost::touchMove(const Vec2& p, Coords c, int id) {
    Director::getInstance()->handleTouchMove(id, toView(p, c));
}
void HeadlessHost::touchEnd(const Vec2& p, Coords c, int id) {
    Director::getInstance()->handleTouchEnd(id, toView(p, c));
}
void HeadlessHost::touchCancel(const Vec2& p, Coords c, int id) {
    Director::getInstance()->handleTouchCancel(id, toView(p, c));
}

void HeadlessHost::tap(const Vec2& p, Coords c, int id) {
    touchBegin(p, c, id);
    step();
    touchEnd(p, c, id);
    step();
}

void HeadlessHost::drag(const Vec2& from, const Vec2& to, int steps, Coords c, int id) {
    touchBegin(from, c, id);
    step();
    for (int i = 1; i <= steps; ++i) {
        // Starting at 1 makes the last move land on the end point: 4 steps from x 0 to 100 give
        // 25, 50, 75 and 100. With 0 steps the loop is skipped and the touch just ends there.
        float f = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * f, c, id);
        step();
    }
    touchEnd(to, c, id);
    step();
}

void HeadlessHost::keyPress(KeyCode key) { Director::getInstance()->handleKey(key, true); }
void HeadlessHost::keyRelease(KeyCode key) { Director::getInstance()->handleKey(key, false); }

void HeadlessHost::keyTap(KeyCode key) {
    keyPress(key);
    step();
    keyRelease(key);
    step();
}

void HeadlessHost::accelerate(double x, double y, double z) {
    Director::getInstance()->handleAcceleration({x, y, z, 0});
}

} // namespace engine
