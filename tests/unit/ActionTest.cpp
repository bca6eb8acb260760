// Action timing and composition on the engine clock.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTest.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Counts its starts, steps and stops.
class ProbeAction : public ActionInterval {
public:
    static ProbeAction* create(double d) {
        auto* p = new ProbeAction();
        p->initWithDuration(d);
        p->autorelease();
        return p;
    }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        ++starts;
    }
    void update(double t) override { last = t; }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    // The copy gets the duration but counters of its own, starting again at zero.
    ProbeAction* clone() const override { return create(_duration); }
    int starts = 0, stops = 0;
    // Progress given to the latest update(), where 1 is the end; -1 means that no update has come
    // yet.
    double last = -1;
};

class ActionTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // The base must run first: it makes the director and the host that the scene needs.
        EngineTest::SetUp();
        Scene* scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        Director::getInstance()->runWithScene(scene);
    }
    Node* node = nullptr;
};

TEST_F(ActionTest, IntervalEndsOnItsLastFrame) {
    node->runAction(MoveTo::create(1.0, Vec2(60, 0)));
    // A frame is 1/60 s, so 30 frames are half of the 1 s move and x is 30 of 60. After 59 frames
    // the action still runs, and the 60th both lands it on the target and removes it.
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30.f, 0.01f);
    step(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ZeroDurationActionsFinishInTheFrameTheyStart) {
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Started by a call-back during the action pass, it still ends in that frame.
    node->runAction(CallFunc::create([&] { node->runAction(ScaleTo::create(0, 3.f)); }));
    step(1);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.f);
}

TEST_F(ActionTest, SequenceStopsAMemberWhenItMovesOn) {
    // The references keep the probes readable after the sequence has ended and let go of them.
    RefPtr<ProbeAction> first(ProbeAction::create(0.5));
    RefPtr<ProbeAction> second(ProbeAction::create(0.5));
    node->runAction(Sequence::create(first.get(), second.get()));
    step(15);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->stops, 0);
    EXPECT_EQ(second->starts, 0);
    // Frame 30 is the 0.5 s boundary: the first probe gets its final update with progress 1, then
    // its stop, and the second starts in that same frame.
    step(15);
    EXPECT_EQ(first->stops, 1);
    EXPECT_DOUBLE_EQ(first->last, 1.0);
    EXPECT_EQ(second->starts, 1);
    step(30);
    EXPECT_EQ(second->stops, 1);
}

TEST_F(ActionTest, ZeroLengthMembersTakeNoTimeInASequence) {
    int calls = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(1.0),
                                     CallFunc::create([&] { ++calls; })));
    // The first call comes in frame 1 and the delay counts from that frame too. So 59 frames leave
    // the count at 1, and frame 60 ends the delay and makes the second call.
    step(1);
    EXPECT_EQ(calls, 1);
    step(58);
    EXPECT_EQ(calls, 1);
    step(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionTest, StoppingANodesActionsStopsTheirMembers) {
    RefPtr<ProbeAction> inSequence(ProbeAction::create(1.0));
    RefPtr<ProbeAction> inSpawn(ProbeAction::create(2.0));
    RefPtr<ProbeAction> inRepeat(ProbeAction::create(0.25));
    node->runAction(Sequence::create(inSequence.get(), DelayTime::create(1.0)));
    node->runAction(Spawn::create(inSpawn.get(), DelayTime::create(0.1)));
    node->runAction(RepeatForever::create(Sequence::create(inRepeat.get(), DelayTime::create(0.25))));
    // Ten frames are about 0.17 s, which catches the three probes (1 s, 2 s and 0.25 s) started
    // but unfinished. In the spawn the 0.1 s delay is already over, yet the probe beside it must
    // still get its stop.
    step(10);
    node->stopAllActions();
    EXPECT_EQ(inSequence->stops, 1);
    EXPECT_EQ(inSpawn->stops, 1);
    EXPECT_EQ(inRepeat->stops, 1);
}

TEST_F(ActionTest, SpawnStopsEachMemberAtItsOwnEnd) {
    RefPtr<ProbeAction> shortOne(ProbeAction::create(0.5));
    RefPtr<ProbeAction> longOne(ProbeAction::create(1.0));
    node->runAction(Spawn::create(shortOne.get(), longOne.get()));
    // At 0.5 s the short member must be stopped although the spawn itself goes on to 1 s for the
    // long one.
    step(30);
    EXPECT_EQ(shortOne->stops, 1);
    EXPECT_EQ(longOne->stops, 0);
    step(30);
    EXPECT_EQ(longOne->stops, 1);
}

TEST_F(ActionTest, RepeatRunsItsCountThenEnds) {
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(0.1)), 3));
    // Three passes of 0.1 s need about 18 frames, so 60 leave ample room for a fourth pass to show
    // up in the count.
    step(60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, HugeRepeatCountKeepsPulsingAfterADelay) {
    // A delay, then a pulse repeated 4294967295 times: without end in practice.
    auto* pulse = Sequence::create(ScaleTo::create(0.5, 1.1f), ScaleTo::create(0.5, 1.0f));
    node->runAction(Sequence::create(DelayTime::create(1.0), Repeat::create(pulse, 4294967295u)));
    // The delay ends at frame 60 with the scale untouched, and 30 frames later the first pulse is
    // at its peak of 1.1. The long run of 600.5 s then adds the second half of that pulse and 600
    // whole ones, so it ends at 1.0 again.
    step(60);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.f);
    step(30);
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    step(600 * 60 + 30); // ten minutes on
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
};

TEST_F(ActionTest, EasingsEndExactlyAtTheirTarget) {
    std::vector<EaseCase> cases = {
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }},
        {"ease in 0.5", [](ActionInterval* a) { return EaseIn::create(a, 0.5f); }},
        {"ease out 0.5", [](ActionInterval* a) { return EaseOut::create(a, 0.5f); }},
        {"elastic in-out 0.5", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.5f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ScaleTo starts from the node's current scale, and the case before left it at 2 by 3.
        // Without the reset the later cases would have nothing to move.
        node->setScale(1.f);
        node->runAction(c.wrap(ScaleTo::create(0.5, 2.f, 3.f)));
        step(30);
        EXPECT_FLOAT_EQ(node->getScaleX(), 2.f);
        EXPECT_FLOAT_EQ(node->getScaleY(), 3.f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, BackOutOvershootsBeforeSettling) {
    node->runAction(EaseBackOut::create(MoveTo::create(1.0, Vec2(100, 0))));
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        // The peak has to be sampled frame by frame, since the overshoot past 100 is gone again by
        // the end of the move.
        step();
        highest = std::max(highest, node->getPositionX());
    }
    EXPECT_GT(highest, 105.f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
}

TEST_F(ActionTest, RotateToTurnsTheShorterWay) {
    node->setRotation(350.f);
    node->runAction(RotateTo::create(1.0, 10.f));
    // From 350 to 10 the shorter way is 20 degrees forward, so halfway is 360. The long way back
    // would pass 180 there. The end may read 370, hence the fmod below.
    step(30);
    EXPECT_NEAR(node->getRotation(), 360.f, 0.01f);
    step(30);
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.f), 10.f, 0.01f);
}

TEST_F(ActionTest, FindByTagLooksAtTopLevelActionsOnly) {
    auto* inner = ScaleTo::create(1.0, 2.f);
    inner->setTag(5);
    auto* outer = Sequence::create(inner, DelayTime::create(1.0));
    outer->setTag(7);
    node->runAction(outer);
    EXPECT_EQ(node->getActionByTag(7), outer);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ANodeThatRemovesItselfMidSequenceIsSafe) {
    Node* child = Node::create();
    node->addChild(child);
    int after = 0;
    child->runAction(
        Sequence::create(DelayTime::create(0.1), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    // The 0.1 s delay ends at about frame 6, so the child leaves its parent in the middle of its
    // own sequence. The frames after that let the engine run on with the child gone.
    step(10);
    step(2);
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(ActionTest, PausedDirectorFreezesActionsAndTimers) {
    node->runAction(MoveTo::create(1.0, Vec2(60, 0)));
    step(30);
    Director::getInstance()->pause();
    // Two seconds of frames would finish the move twice over, but x must stay at 30. After the
    // resume, the 30 frames still owed bring it to 60, so paused time is not made up for.
    step(120);
    EXPECT_NEAR(node->getPositionX(), 30.f, 0.01f);
    Director::getInstance()->resume();
    step(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
}

} // namespace
