// The host for tests and headless runs: a view of a fixed frame size, frames of exactly
// 1/60 s, and input injected in view pixels or design units. Drawing happens only when a
// GL context was asked for (EGL surfaceless); otherwise the engine runs logic alone.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/Event.h"

namespace engine {

class GLView;

class HeadlessHost {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    enum class Coords { View, Design };

    struct Options {
        Size frameSize{1024, 768};
        bool withGL = false;
        std::string viewName = "Headless";
    };

    HeadlessHost();
    explicit HeadlessHost(const Options& options);
    // Runs on the director of the engine owner, which must outlive the host; the director
    // keeps the view (and its context) until it goes.
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    GLView* view() const { return _view; }
    bool hasGL() const;

    // Runs frames of exactly 1/60 s.
    void step(int frames = 1);
    // Runs as many frames as the seconds hold (rounded to the nearest frame).
    void stepSeconds(double seconds);

    // Input for the next frame. Design coordinates are converted to view pixels first,
    // as if a finger were there.
    void touchBegin(const Vec2& p, Coords coords = Coords::Design, int id = 0);
    void touchMove(const Vec2& p, Coords coords = Coords::Design, int id = 0);
    void touchEnd(const Vec2& p, Coords coords = Coords::Design, int id = 0);
    void touchCancel(const Vec2& p, Coords coords = Coords::Design, int id = 0);
    // Begin, one frame, end, one frame.
    void tap(const Vec2& p, Coords coords = Coords::Design, int id = 0);
    // Begin, a move per frame along the straight line in the given number of steps, end.
    void drag(const Vec2& from, const Vec2& to, int steps, Coords coords = Coords::Design, int id = 0);
    void keyPress(KeyCode key);
    void keyRelease(KeyCode key);
    // Press, one frame, release, one frame.
    void keyTap(KeyCode key);
    void accelerate(double x, double y, double z);

private:
    Vec2 toView(const Vec2& p, Coords coords) const;
    GLView* _view = nullptr;
};

} // namespace engine
