/*
 * Plays a timed scene change as one chained sequence started in onEnter: the picture shrinks for
 * half the duration, hideOutShowIn swaps the scenes while it is smallest, it grows for the other
 * half, and finish ends the transition. The same sequence runs on the picture or, failing that, on
 * the transition itself, so finish is reached either way.
 */
#include "app/TransitionRoundFade.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"

using namespace engine;

TransitionRoundFade* TransitionRoundFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionRoundFade* TransitionRoundFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionRoundFade();
    if (t->initWithDuration(duration, scene, color)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TransitionRoundFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _color = Color4B(color, 0);
    return true;
}

void TransitionRoundFade::onEnter() {
    TransitionScene::onEnter();
    Size win = Director::getInstance()->getWinSize();
    Sprite* picture = Sprite::create(kPicture);
    // Kept hidden until the swap, or the entering scene would show before the picture has closed
    // in.
    _inScene->setVisible(false);
    double half = _duration / 2;
    auto* steps = Sequence::create(ScaleTo::create(half, 1.0f), CallFunc::create([this] { hideOutShowIn(); }),
                                   ScaleTo::create(half, kLargeScale), CallFunc::create([this] { finish(); }));
    if (picture) {
        picture->setPosition(win.width / 2, win.height / 2);
        picture->setScale(kLargeScale);
        addChild(picture, kPictureZ, kPictureTag);
        picture->runAction(steps);
    } else {
        // Without its picture the change still keeps its timing.
        runAction(steps);
    }
}

void TransitionRoundFade::onExit() {
    TransitionScene::onExit();
    removeChildByTag(kPictureTag, false);
}
