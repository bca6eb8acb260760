// The director's frame, its work queue and scene transitions.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EngineTest.h"
#include "HalfwaySwap.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

using namespace engine;

namespace {

// Drives the director one frame at a time and checks what has changed after each step. Work,
// scenes, timers and actions are handed over first, and step() then lets the director act on them,
// so the number of frames stepped is part of what is tested. Transitions use HalfwaySwap, which
// shows the incoming scene at its midpoint. The director and its event dispatcher are shared by
// the code under test and the checks, so input state set before a transition matters after it.
class DirectorTest : public enginetest::EngineTest {};

using enginetest::HalfwaySwap;

// The join proves the work was handed over before the first check, so ran being false means it is
// waiting for a frame, not that the thread was slow. The closures hold references to locals, which
// stay alive until step() has run them.
TEST_F(DirectorTest, WorkFromAnotherThreadRunsOnTheEngineThreadAtTheNextFrame) {
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread other([&] {
        Director::getInstance()->runOnEngineThread([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    other.join();
    EXPECT_FALSE(ran);
    step();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    bool now = false;
    Director::getInstance()->runOnEngineThread([&] { now = true; });
    EXPECT_TRUE(now); // already on the engine thread: at once
}

TEST_F(DirectorTest, TransitionSwapsHalfwayAndKeepsInputOffUntilItEnds) {
    RefPtr<Scene> first(Scene::create()); // looked at after it has left

    Director::getInstance()->runWithScene(first.get());
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Scene* second = Scene::create();
    Node* marker = Node::create();
    second->addChild(marker);

    dispatcher->setEnabled(false); // the leaving scene had switched input off itself
    Director::getInstance()->replaceScene(HalfwaySwap::create(1.0, second));
    step();
    // While it lasts, the transition itself is the running scene, neither first nor second.
    auto* transition = dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_FALSE(dispatcher->isEnabled());
    EXPECT_TRUE(marker->isRunning()); // the incoming scene is entered at the start
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible());

    // 31 of the 61 frames have now passed, just beyond the middle of the one second, so visibility
    // has changed over while input stays off.
    step(30);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(dispatcher->isEnabled());

    step(30);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    // Input ends up on although it was off before the transition began: the end switches it on
    // rather than restoring the earlier state.
    EXPECT_TRUE(dispatcher->isEnabled());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(marker->isRunning());
}

// A timer of the leaving scene that switches input back on, and an incoming scene that
// switches it on as it enters: neither lets a touch through before the transition ends.
TEST_F(DirectorTest, InputSwitchedOnDuringATransitionWaitsForItsEnd) {
    Scene* first = Scene::create();
    Director::getInstance()->runWithScene(first);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(false);
    // Due at 0.3 of the 1.0 seconds, so it fires inside the transition.
    first->scheduleOnce([dispatcher](float) { dispatcher->setEnabled(true); }, 0.3f, "Touch_Enable");

    struct Eager : Scene {
        void onEnter() override {
            Scene::onEnter();
            getEventDispatcher()->setEnabled(true);
        }
    };
    Scene* second = createWith<Eager>(&Eager::init);
    int touches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then returns true to claim it.
    l->onTouchBegan = [&touches](Touch*, Event*) { return ++touches, true; };
    dispatcher->addEventListenerWithSceneGraphPriority(l, second);

    Director::getInstance()->replaceScene(HalfwaySwap::create(1.0, second));
    for (int frame = 0; frame < 30; ++frame) {
        host().tap(Vec2(512, 384)); // two frames each
        ASSERT_FALSE(dispatcher->isEnabled()) << "frame " << 2 * frame;
    }
    step(); // the transition ends in its 61st frame
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    EXPECT_EQ(touches, 0);
    EXPECT_TRUE(dispatcher->isEnabled());
    host().tap(Vec2(512, 384));
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, ReplacingWithoutATransitionHappensInTheSameFrame) {
    Scene* first = Scene::create();
    Director::getInstance()->runWithScene(first);
    Scene* second = Scene::create();
    // The replacement is requested from inside a running action, in the middle of the frame that
    // step() runs.
    first->runAction(CallFunc::create([second] { Director::getInstance()->replaceScene(second); }));
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
}

TEST_F(DirectorTest, TheLeavingScenesTimersAndActionsEndWithIt) {
    Scene* first = Scene::create();
    Director::getInstance()->runWithScene(first);
    int fired = 0;
    first->scheduleOnce([&](float) { ++fired; }, 0.5f, "late");
    first->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([&] { ++fired; })));
    Director::getInstance()->replaceScene(Scene::create());
    // 60 frames go well past the 0.5 second delays, so a surviving timer or action would have
    // counted.
    step(60);
    EXPECT_EQ(fired, 0);
}

TEST_F(DirectorTest, DestroyingTheDirectorEndsEverything) {
    Scene* first = Scene::create();
    Node* n = Node::create();
    // Keeps the node alive so it can be inspected after its scene has gone; the release at the end
    // balances this.
    n->retain();
    first->addChild(n);
    Director::getInstance()->runWithScene(first);
    n->runAction(MoveTo::create(1.0, Vec2(1, 1)));
    engineOwner().restartDirector();
    EXPECT_FALSE(n->isRunning());
    EXPECT_EQ(n->getParent(), nullptr);
    n->release();
}

} // namespace
