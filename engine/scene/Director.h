// The director: owns the clock, the scheduler, the action manager, the event dispatcher,
// the renderer and the texture cache; runs scenes; and runs one frame at a time.
//
// A frame, in order: work queued from other threads; input delivery; one scheduler tick
// (timers, then actions, then per-frame updates); the scene change asked for, if any;
// drawing of the running scene; draining of the autorelease pool.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/Event.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class Touch;
class TransitionScene;

class Director {
public:
    // The engine owner's director (EngineOwner, engine/host); none outside its life.
    static Director* getInstance();
    // The director, or null while there is none (for what may outlive it).
    static Director* peekInstance();

    // The calling thread is the engine thread; becomes the director getInstance() gives
    // until it goes.
    Director();
    // Ends the running scene and everything the director owns.
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // ---- The view ----
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }
    // The window in design units once a design resolution is set (the frame size before);
    // zero with no view.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // A view location (pixels, y downwards) in the engine's coordinates (design units,
    // y upwards), and back.
    Vec2 convertToGL(const Vec2& inView) const;
    Vec2 convertToUI(const Vec2& gl) const;

    // ---- A lost GL context ----
    // Each frame asks the view's context whether it is lost (GLContext::isLost) and, once
    // lost, whether it is back or can be made anew (GLContext::recreate); a host may also
    // call these two itself.
    // The view's context went away (a browser reclaimed it, a surface was lost): the
    // renderer and every texture and render target forget their GL objects without a GL
    // call, and nothing is drawn until restoreContext(). The game itself runs on.
    void loseContext();
    // The view's context works again (the same one restored, or a new one set on the view):
    // the renderer starts on it, textures come back from their files (or their owners) and
    // render targets are drawn again by their owners. False, and still lost, when the
    // renderer cannot start.
    bool restoreContext();
    bool isContextLost() const { return _contextLost; }

    // ---- Scenes ----
    // The first scene; later changes go through replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect in the current frame, after the scheduler tick.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    // Called by a transition when it is over: its incoming scene takes its place.
    void finishTransition(TransitionScene* transition);

    // ---- Ending ----
    // The game asks to end, as an app that closes itself; the host ends the program after
    // the frame (a phone's activity would go). Nothing else changes: frames still run for
    // a host that goes on.
    void end() { _endRequested = true; }
    bool isEndRequested() const { return _endRequested; }

    // ---- Time ----
    // While paused no timer fires and no action moves; input and drawing go on.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }
    uint64_t getTotalFrames() const { return _totalFrames; }

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    TextureCache* getTextureCache() const { return _textureCache.get(); }
    // Null when there is no GL context: nothing is drawn.
    Renderer* getRenderer() const { return _renderer.get(); }

    // ---- Threads ----
    // Runs fn on the engine thread at the start of the next frame. Safe from any thread.
    void performInEngineThread(std::function<void()> fn);
    // Runs fn now when called on the engine thread, else queues it as above.
    void runOnEngineThread(std::function<void()> fn);
    bool isEngineThread() const { return std::this_thread::get_id() == _engineThread; }
    // The calling thread becomes the engine thread.
    void setEngineThread() { _engineThread = std::this_thread::get_id(); }
    size_t queuedWorkCount() const;

    // ---- Input from the host, delivered in the next frame's input phase ----
    // A cancelled touch is over where it last was; the cancel's own point is not used.
    void handleTouchBegin(int id, const Vec2& inView);
    void handleTouchMove(int id, const Vec2& inView);
    void handleTouchEnd(int id, const Vec2& inView);
    void handleTouchCancel(int id, const Vec2& inView);
    void handleKey(KeyCode key, bool pressed);
    void handleAcceleration(const Acceleration& acceleration);

    // ---- The frame ----
    // One frame, step by step: queued work, input, timers, actions, per-frame updates, the
    // scene change asked for, drawing, the autorelease pool's drain.
    void mainLoop(float dt);
    void drawScene();

private:
    void setNextScene();
    void runQueuedWork();
    void deliverInput();
    void runActions();
    struct InputEvent {
        enum class Kind { TouchBegin, TouchMove, TouchEnd, TouchCancel, Key, Acceleration } kind;
        int id = 0;
        Vec2 inView;
        KeyCode key = KeyCode::KEY_NONE;
        bool pressed = false;
        Acceleration acceleration;
    };

    GLView* _view = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _endRequested = false;
    bool _paused = false;
    bool _contextLost = false;
    double _animationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    uint64_t _totalFrames = 0;

    // Made with the director; the destructor lets them go in an order of its own.
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<TextureCache> _textureCache;
    std::unique_ptr<Renderer> _renderer; // only while a view with a GL context is set

    std::thread::id _engineThread;
    mutable std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
    std::vector<InputEvent> _input;
    std::map<int, Touch*> _touches;
};

} // namespace engine
