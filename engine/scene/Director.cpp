/*
 * Runs the engine's frame and owns the objects it passes through. Host input and work from other
 * threads wait in two lists, which mainLoop empties before it ticks the scheduler and actions,
 * changes scene and draws. Scene changes pass through _nextScene, which holds a reference that
 * setNextScene hands on to _runningScene. Drawing needs a view with a live GL context: drawScene
 * notices a lost one, has the renderer dropped and tries each frame to start a new one, while the
 * rest of the frame goes on as before.
 */
#include "engine/scene/Director.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/render/ContextLoss.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace engine {
namespace {
Director* g_director = nullptr;
} // namespace

Director* Director::getInstance() {
    if (!g_director) abortWithoutEngineObject("director");
    return g_director;
}

Director* Director::peekInstance() { return g_director; }

// g_director is set last, so getInstance() does not give this director while its managers are
// being made. There is no renderer until setOpenGLView() gets a view with a context.
Director::Director() {
    _engineThread = std::this_thread::get_id();
    _scheduler = std::make_unique<Scheduler>();
    _actionManager = std::make_unique<ActionManager>();
    _eventDispatcher = std::make_unique<EventDispatcher>();
    _textureCache = std::make_unique<TextureCache>();
    g_director = this;
}

Director::~Director() {
    // The scenes go first, while the managers they talk to still exist.
    if (_nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    if (_runningScene) {
        Scene* s = _runningScene;
        // Cleared before the exit calls, so getRunningScene() gives null while they run.
        _runningScene = nullptr;
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        s->release();
    }
    for (auto& [id, t] : _touches) t->release();
    _touches.clear();
    AutoreleasePool::getInstance().clear();
    _scheduler->unscheduleAll();
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    AutoreleasePool::getInstance().clear();
    _renderer.reset();
    _textureCache.reset();
    if (_view) _view->release();
    _view = nullptr;
    _eventDispatcher.reset();
    _actionManager.reset();
    _scheduler.reset();
    // A director made later may have taken the place already; then it keeps it.
    if (g_director == this) g_director = nullptr;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    if (view) view->retain();
    // The old renderer's GL objects live in the old view's context: they go there, before
    // that view may go (deleted on another context, they would leave it an error).
    if (_renderer && _view && _view->getContext()) _view->getContext()->makeCurrent();
    _renderer.reset();
    if (_view) _view->release();
    _view = view;
    if (_view && _view->getContext()) {
        _renderer = std::make_unique<Renderer>();
        if (!_renderer->init(_view)) {
            logError("the renderer could not start on the \"%s\" view: nothing will be drawn",
                     _view->getViewName().c_str());
            _renderer.reset();
        }
    }
}

void Director::loseContext() {
    if (_contextLost) return;
    _contextLost = true;
    if (_renderer) {
        _renderer->abandonContext(); // a new context generation: old GL names are never deleted
        _renderer.reset();
    }
    Texture2D::forgetAllNames();
    notifyContextLost();
    logWithTag(LogPriority::Info, "engine", "the GL context is lost: nothing is drawn until it comes back");
}

bool Director::restoreContext() {
    if (!_contextLost) return true;
    if (!_view || !_view->getContext()) return false;
    // Built aside, so a failed start leaves the loss flag set and drawScene() tries again in the
    // next frame.
    auto renderer = std::make_unique<Renderer>();
    if (!renderer->init(_view)) {
        logError("the GL context came back but the renderer cannot start on it: nothing is drawn");
        return false;
    }
    _renderer = std::move(renderer);
    // Cleared before the textures and listeners are told, so code they run sees the new renderer
    // and isContextLost() false.
    _contextLost = false;
    Texture2D::restoreAll();
    notifyContextRestored();
    logWithTag(LogPriority::Info, "engine", "the GL context is back: %zu textures restored",
               _textureCache ? _textureCache->getTextureCount() : size_t(0));
    return true;
}

Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }
Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size::ZERO; }
Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

// Without a view the point comes back unchanged, y axis included.
Vec2 Director::convertToGL(const Vec2& inView) const { return _view ? _view->convertViewToDesign(inView) : inView; }

Vec2 Director::convertToUI(const Vec2& gl) const { return _view ? _view->convertDesignToView(gl) : gl; }

// ---- Scenes -----------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    _nextScene = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    scene->retain();
    // The last request before the scene change wins: after replaceScene(A) and replaceScene(B), A
    // is released without being entered and B runs.
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

void Director::finishTransition(TransitionScene* transition) {
    if (transition != _runningScene) return;
    replaceScene(transition->getInScene());
}

// Three cases. From A to B, A is exited and B entered. From A to a transition, A is released here
// without exit calls and the transition is entered. From a transition to its incoming scene, the
// transition is exited and the scene just takes the slot, since it counts as entered already and
// must not get its enter calls twice.
void Director::setNextScene() {
    auto* runningTransition = dynamic_cast<TransitionScene*>(_runningScene);
    bool nextIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;
    bool alreadyEntered = runningTransition && _nextScene == runningTransition->getInScene();
    if (alreadyEntered) runningTransition->_handedOver = true;
    // A transition takes over the running scene and ends it itself; anything else ends it now.
    if (!nextIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    if (_runningScene) _runningScene->release();
    _runningScene = _nextScene;
    // Cleared before onEnter(), so a replaceScene() made there is kept for the next scene change
    // rather than wiped.
    _nextScene = nullptr;
    if (_runningScene && !alreadyEntered) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// ---- Time -------------------------------------------------------------------------------

void Director::pause() { _paused = true; }
void Director::resume() { _paused = false; }

// ---- Threads ----------------------------------------------------------------------------

void Director::performInEngineThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(fn));
}

void Director::runOnEngineThread(std::function<void()> fn) {
    if (isEngineThread()) fn();
    else performInEngineThread(std::move(fn));
}

size_t Director::queuedWorkCount() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _queue.size();
}

void Director::runQueuedWork() {
    // Swapped out so the lock is not held while the work runs: a function may queue more without
    // deadlock, and that runs in the next frame.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        work.swap(_queue);
    }
    for (auto& fn : work) fn();
}

// ---- Input ------------------------------------------------------------------------------

void Director::handleTouchBegin(int id, const Vec2& inView) {
    // _input has no lock, unlike _queue, so the handle calls belong on the thread that runs
    // mainLoop(). Input passed in by queued work still arrives in the same frame, as that work
    // runs first.
    _input.push_back({InputEvent::Kind::TouchBegin, id, inView, KeyCode::KEY_NONE, false, {}});
}
void Director::handleTouchMove(int id, const Vec2& inView) {
    _input.push_back({InputEvent::Kind::TouchMove, id, inView, KeyCode::KEY_NONE, false, {}});
}
void Director::handleTouchEnd(int id, const Vec2& inView) {
    _input.push_back({InputEvent::Kind::TouchEnd, id, inView, KeyCode::KEY_NONE, false, {}});
}
void Director::handleTouchCancel(int id, const Vec2& inView) {
    _input.push_back({InputEvent::Kind::TouchCancel, id, inView, KeyCode::KEY_NONE, false, {}});
}
void Director::handleKey(KeyCode key, bool pressed) {
    _input.push_back({InputEvent::Kind::Key, 0, {}, key, pressed, {}});
}
void Director::handleAcceleration(const Acceleration& acceleration) {
    _input.push_back({InputEvent::Kind::Acceleration, 0, {}, KeyCode::KEY_NONE, false, acceleration});
}

void Director::deliverInput() {
    std::vector<InputEvent> events;
    // Input that a listener hands in goes to the emptied _input and waits for the next frame,
    // leaving this loop's vector alone.
    events.swap(_input);
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::TouchBegin: {
            auto it = _touches.find(e.id);
            if (it != _touches.end()) { // a begin without an end: the old touch is over
                Touch* old = it->second;
                _touches.erase(it);
                _eventDispatcher->dispatchTouch(EventTouch::EventCode::CANCELLED, old);
                old->release();
            }
            Touch* t = Touch::create(e.id);
            // The map's own reference: it carries the touch over the pool drains until an end, a
            // cancel or a new begin with the same id gives it up.
            t->retain();
            _touches[e.id] = t;
            t->setTouchInfo(e.inView, convertToGL(e.inView));
            _eventDispatcher->dispatchTouch(EventTouch::EventCode::BEGAN, t);
            break;
        }
        case InputEvent::Kind::TouchMove:
        case InputEvent::Kind::TouchEnd:
        case InputEvent::Kind::TouchCancel: {
            auto it = _touches.find(e.id);
            if (it == _touches.end()) break; // a move or end of a touch that never began
            Touch* t = it->second;
            // A cancel says the touch is over, not where: it ends at its last point.
            if (e.kind != InputEvent::Kind::TouchCancel) t->setTouchInfo(e.inView, convertToGL(e.inView));
            EventTouch::EventCode code = e.kind == InputEvent::Kind::TouchMove  ? EventTouch::EventCode::MOVED
                                         : e.kind == InputEvent::Kind::TouchEnd ? EventTouch::EventCode::ENDED
                                                                                : EventTouch::EventCode::CANCELLED;
            // Out of the map before the listeners run, with its reference kept until after the
            // dispatch. For id 3, a begin, a move and an end give BEGAN, MOVED and ENDED on one
            // Touch; a further move of id 3 is dropped.
            if (code != EventTouch::EventCode::MOVED) _touches.erase(it);
            _eventDispatcher->dispatchTouch(code, t);
            if (code != EventTouch::EventCode::MOVED) t->release();
            break;
        }
        case InputEvent::Kind::Key: _eventDispatcher->dispatchKey(e.key, e.pressed); break;
        case InputEvent::Kind::Acceleration: _eventDispatcher->dispatchAcceleration(e.acceleration); break;
        }
    }
}

// ---- The frame --------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    runQueuedWork();
    deliverInput();
    if (!_paused) {
        // If the clock goes from 2.00 to 2.02, an action started by a timer is stamped 2.02 and
        // its first step is 0. One started earlier in the frame, by input or queued work, is
        // stamped 2.00 and first steps by 0.02.
        _scheduler->advance(dt);
        // Actions started by this tick's timers count from this tick, as timers do.
        _actionManager->setTime(_scheduler->getTime());
        _scheduler->runTimers();
        runActions();
        _scheduler->runUpdates(dt);
    }
    const bool sceneChanged = _nextScene != nullptr;
    if (sceneChanged) setNextScene();
    drawScene();
    AutoreleasePool::getInstance().clear();
    // The old scene's pictures are free now: keep only the budget's worth of them.
    if (sceneChanged && _textureCache) _textureCache->trim();
    ++_totalFrames;
}

void Director::runActions() { _actionManager->update(_scheduler->getTime()); }

void Director::drawScene() {
    GLContext* ctx = _view ? _view->getContext() : nullptr;
    if (!ctx) return;
    // A context that went away is noticed here, and rebuilt on as soon as it is back.
    if (!_contextLost && ctx->isLost()) loseContext();
    if (_contextLost) {
        // recreate() is tried only while the context is still lost; if it came back by itself, the
        // new renderer is started straight away. When both steps succeed, the same frame goes on
        // to draw.
        if (ctx->isLost() && !ctx->recreate()) return;
        if (!restoreContext()) return;
    }
    if (!_renderer) return;
    // A false here skips render() and endFrame() as well, so the two run only after a successful
    // begin.
    if (!_renderer->beginFrame(_view)) return;
    if (_runningScene) _runningScene->visit(_renderer.get(), AffineTransform::IDENTITY);
    _renderer->render();
    _renderer->endFrame(_view);
}

} // namespace engine
