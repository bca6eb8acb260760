// The view: the window's frame in pixels and the design resolution laid over it.
// With the exact-fit policy the design area is stretched over the whole frame by
// independent horizontal and vertical factors: nothing is cut off, no borders.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class GLContext;

enum class ResolutionPolicy {
    EXACT_FIT, // stretch: independent X and Y factors
    SHOW_ALL,  // one factor, the whole design area visible, borders where needed
};

class GLView : public Ref {
public:
    // A view with no GL context (logic runs, nothing is drawn) and a frame of 1024 x 768.
    static GLView* create(const std::string& viewName);
    static GLView* createWithFrameSize(const std::string& viewName, const Size& frameSize);
    ~GLView() override;

    const std::string& getViewName() const { return _viewName; }

    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return _frameSize; }

    // Until a design resolution is set it equals the frame size (factors 1).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The part of the design area that shows, and where it starts.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The rectangle of the frame, in pixels from the lower left, that the design area covers.
    Rect getViewportRect() const;

    // A point of the view (pixels, y downwards) in design units with y upwards, and back.
    Vec2 convertViewToDesign(const Vec2& inView) const;
    Vec2 convertDesignToView(const Vec2& design) const;

    // The GL context drawing goes to; none for logic-only runs.
    void setContext(std::unique_ptr<GLContext> context);
    GLContext* getContext() const { return _context.get(); }

private:
    GLView() = default;
    void updateScale();
    std::string _viewName;
    Size _frameSize{1024, 768};
    Size _designSize{1024, 768};
    bool _designSet = false;
    ResolutionPolicy _policy = ResolutionPolicy::EXACT_FIT;
    float _scaleX = 1.f, _scaleY = 1.f;
    Rect _viewport{0, 0, 1024, 768};
    std::unique_ptr<GLContext> _context;
};

} // namespace engine
