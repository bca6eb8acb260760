/*
 * Runs the outgoing and incoming scenes side by side and passes them their enter, exit and cleanup
 * calls. The transition holds a reference to both from init to destruction. onEnter starts the
 * incoming scene, finish puts both back at rest and tells the director, and onExit then either
 * completes the incoming scene's entry or, if it never got the window, ends it as well.
 */
#include "engine/scene/Transition.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

TransitionScene* TransitionScene::create(double duration, Scene* incoming) {
    return createWith<TransitionScene>(&TransitionScene::initWithDuration, duration, incoming);
}

bool TransitionScene::initWithDuration(double duration, Scene* incoming) {
    if (!incoming || !Scene::init()) return false;
    _duration = duration;
    _inScene = incoming;
    _inScene->retain();
    _outScene = Director::getInstance()->getRunningScene();
    if (!_outScene) {
        // Nothing to leave: fade in from an empty scene.
        _outScene = Scene::create();
        _outScene->init();
    }
    _outScene->retain();
    // A scene cannot replace itself. Both references are already taken here, and the destructor
    // gives them back on failure too.
    return _inScene != _outScene;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setHeldOff(true);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setHeldOff(false);
    _outScene->onExit();
    if (_handedOver) {
        _inScene->onEnterTransitionDidFinish();
    } else if (_inScene->isRunning()) {
        // The transition was cut short. The incoming scene was entered in onEnter, so it has to be
        // left here.
        _inScene->onExitTransitionDidStart();
        _inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    _outScene->cleanup();
    // After a handover the incoming scene lives on as the running scene and must keep its actions
    // and timers.
    if (!_handedOver) _inScene->cleanup();
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::finish() {
    // A second call must not ask the director for another handover.
    if (_finished) return;
    _finished = true;
    _inScene->setVisible(true);
    _inScene->setPosition(Vec2::ZERO);
    _inScene->setScale(1.f);
    _inScene->setRotation(0.f);
    _outScene->setVisible(false);
    _outScene->setPosition(Vec2::ZERO);
    _outScene->setScale(1.f);
    _outScene->setRotation(0.f);
    Director::getInstance()->finishTransition(this);
}

std::vector<Scene*> TransitionScene::scenesInDrawOrder() const {
    if (_inSceneOnTop) return {_outScene, _inScene};
    return {_inScene, _outScene};
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // The two scenes are held as members and not added as children here, so they are visited by
    // hand, before the transition's own children.
    for (Scene* s : scenesInDrawOrder()) s->visit(renderer, parentTransform);
    Scene::visit(renderer, parentTransform);
}

} // namespace engine
