/*
 * Maps points between frame pixels and design units. Both size setters end in updateScale(), which
 * derives the factors and the viewport from the two sizes and the policy; the conversions read
 * those results, so they follow every resize.
 */
#include "engine/render/GLView.h"

#include <algorithm>

#include "engine/render/GLContext.h"

namespace engine {

GLView* GLView::create(const std::string& viewName) { return createWithFrameSize(viewName, Size(1024, 768)); }

GLView* GLView::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    auto* v = new GLView();
    v->_viewName = viewName;
    v->setFrameSize(frameSize);
    v->autorelease();
    return v;
}

// Defined here because deleting the unique_ptr's GLContext needs the complete type, which the
// header only declares.
GLView::~GLView() = default;

void GLView::setFrameSize(const Size& pixels) {
    _frameSize = pixels;
    if (!_designSet) _designSize = pixels;
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    _designSize = Size(width, height);
    _designSet = true;
    _policy = policy;
    updateScale();
}

void GLView::updateScale() {
    // An empty frame reaches this before a design resolution is set; factors of 1 avoid dividing
    // by zero.
    if (_designSize.width <= 0 || _designSize.height <= 0) {
        _scaleX = _scaleY = 1.f;
        _viewport = Rect(0, 0, _frameSize.width, _frameSize.height);
        return;
    }
    _scaleX = _frameSize.width / _designSize.width;
    _scaleY = _frameSize.height / _designSize.height;
    // A 1024 x 768 frame with an 800 x 400 design has factors 1.28 and 1.92; taking 1.28 gives a
    // 1024 x 512 viewport with 128 pixels left above and below.
    if (_policy == ResolutionPolicy::SHOW_ALL) _scaleX = _scaleY = std::min(_scaleX, _scaleY);
    float w = _designSize.width * _scaleX, h = _designSize.height * _scaleY;
    _viewport = Rect((_frameSize.width - w) / 2, (_frameSize.height - h) / 2, w, h);
}

Size GLView::getVisibleSize() const { return _designSize; }
Vec2 GLView::getVisibleOrigin() const { return Vec2::ZERO; }
Rect GLView::getViewportRect() const { return _viewport; }

Vec2 GLView::convertViewToDesign(const Vec2& p) const {
    // View y runs downwards from the top of the frame.
    float x = (p.x - _viewport.origin.x) / _scaleX;
    // Flipped before the origin is subtracted, since the viewport is measured from the bottom.
    float yFromBottom = _frameSize.height - p.y;
    float y = (yFromBottom - _viewport.origin.y) / _scaleY;
    return {x, y};
}

Vec2 GLView::convertDesignToView(const Vec2& d) const {
    float x = d.x * _scaleX + _viewport.origin.x;
    float yFromBottom = d.y * _scaleY + _viewport.origin.y;
    return {x, _frameSize.height - yFromBottom};
}

void GLView::setContext(std::unique_ptr<GLContext> context) { _context = std::move(context); }

} // namespace engine
