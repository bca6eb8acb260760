// A transition for tests that swaps the scenes halfway and finishes at its end, as the
// game's round fade does, with no picture of its own.
#pragma once

#include "engine/scene/Action.h"
#include "engine/scene/Transition.h"

namespace enginetest {

class HalfwaySwap : public engine::TransitionScene {
public:
    static HalfwaySwap* create(double duration, engine::Scene* incoming) {
        return engine::createWith<HalfwaySwap>(&HalfwaySwap::initWithDuration, duration, incoming);
    }
    void onEnter() override {
        TransitionScene::onEnter();
        _inScene->setVisible(false);
        using namespace engine;
        runAction(Sequence::create(DelayTime::create(_duration / 2), CallFunc::create([this] { hideOutShowIn(); }),
                                   DelayTime::create(_duration / 2), CallFunc::create([this] { finish(); })));
    }
};

} // namespace enginetest
