// The parent gate of kiosk mode, over a level: what a grown-up's gesture opens and what a
// child's touches never do.
#include "GameTest.h"

#include "app/PlayOptions.h"
#include "app/TransitionRoundFade.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "levels/HiddenView.h"
#include "scenes/ParentGate.h"

using namespace engine;

namespace {

const Vec2 kTopLeft(30, 740), kBottomRight(990, 30);

class ParentGateTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        setKioskMode(true);
        Scene* scene = HiddenView::createScene();
        level = dynamic_cast<HiddenView*>(scene->getChildren().at(0));
        Director::getInstance()->runWithScene(scene);
        stepSeconds(2.5);
    }
    ParentGate* askByBackKey() {
        host().keyTap(KeyCode::KEY_BACK);
        return ParentGate::current();
    }
    bool leaving() { return dynamic_cast<TransitionRoundFade*>(Director::getInstance()->getRunningScene()) != nullptr; }
    Vec2 onScreen(Node* n) { return level->convertToWorldSpace(n->getPosition()); }
    HiddenView* level = nullptr;
};

TEST_F(ParentGateTest, TheBackKeyAsksTheGateAndTheLevelStaysUnderIt) {
    ParentGate* gate = askByBackKey();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->purpose(), ParentGate::Purpose::LeaveLevel);
    EXPECT_EQ(ParentGate::timesShown(), 1u);
    stepSeconds(1.5);
    EXPECT_FALSE(leaving());
    // Asked again while it is up: the same gate.
    EXPECT_EQ(askByBackKey(), gate);
    EXPECT_EQ(ParentGate::timesShown(), 1u);
    // Every touch is the gate's: an object under it is not found.
    host().tap(onScreen(level->getObject(1)));
    step();
    EXPECT_EQ(level->getFoundCount(), 0);
}

TEST_F(ParentGateTest, TwoOppositeCornersHeldForThreeSecondsLeaveTheLevel) {
    ASSERT_NE(askByBackKey(), nullptr);
    host().touchBegin(kTopLeft, HeadlessHost::Coords::Design, 1);
    host().touchBegin(kBottomRight, HeadlessHost::Coords::Design, 2);
    stepSeconds(1.5);
    EXPECT_NEAR(ParentGate::current()->progress(0), 0.5, 0.02);
    EXPECT_NEAR(ParentGate::current()->progress(1), 0.5, 0.02);
    stepSeconds(1.45);
    EXPECT_FALSE(leaving());
    stepSeconds(0.1);
    EXPECT_TRUE(leaving());
    EXPECT_EQ(ParentGate::timesPassed(), 1u);
}

// With a mouse: one corner, then the other while the first ring is still full.
TEST_F(ParentGateTest, WithOnePointerTheCornersAreHeldOneAfterTheOther) {
    ASSERT_NE(askByBackKey(), nullptr);
    auto hold = [this](const Vec2& p, double seconds) {
        host().touchBegin(p);
        stepSeconds(seconds);
        host().touchEnd(p);
        step();
    };
    hold(kTopLeft, 3.1);
    EXPECT_EQ(ParentGate::current()->progress(0), 1.f);
    stepSeconds(ParentGate::kKeepFull + 0.5); // too late: it empties
    EXPECT_EQ(ParentGate::current()->progress(0), 0.f);
    hold(kBottomRight, 3.1);
    EXPECT_FALSE(leaving());
    stepSeconds(1);
    hold(kTopLeft, 3.1);
    EXPECT_TRUE(leaving());
}

// What a child does by chance: a corner lifted before its ring is full, another finger
// anywhere else, or nothing at all for ten seconds.
TEST_F(ParentGateTest, ShortHoldsStrayFingersAndWaitingNeverOpenIt) {
    ParentGate* gate = askByBackKey();
    ASSERT_NE(gate, nullptr);
    host().touchBegin(kTopLeft, HeadlessHost::Coords::Design, 1);
    stepSeconds(2.9);
    host().touchEnd(kTopLeft, HeadlessHost::Coords::Design, 1);
    step();
    EXPECT_EQ(gate->progress(0), 0.f);
    host().touchBegin(kTopLeft, HeadlessHost::Coords::Design, 1);
    host().touchBegin(kBottomRight, HeadlessHost::Coords::Design, 2);
    stepSeconds(2);
    host().touchBegin(Vec2(500, 400), HeadlessHost::Coords::Design, 3);
    step();
    EXPECT_EQ(gate->progress(0), 0.f);
    EXPECT_EQ(gate->progress(1), 0.f);
    stepSeconds(5);
    EXPECT_FALSE(leaving());
    // A finger that slides out of its corner counts as a stray one.
    host().touchEnd(Vec2(500, 400), HeadlessHost::Coords::Design, 3);
    host().touchMove(Vec2(300, 600), HeadlessHost::Coords::Design, 1);
    stepSeconds(5);
    EXPECT_FALSE(leaving());
    EXPECT_EQ(gate->progress(1), 0.f);
    host().touchEnd(Vec2(300, 600), HeadlessHost::Coords::Design, 1);
    host().touchEnd(kBottomRight, HeadlessHost::Coords::Design, 2);
    // Left alone, it closes and the level takes touches again.
    stepSeconds(ParentGate::kGiveUp + 0.1);
    EXPECT_EQ(ParentGate::current(), nullptr);
    EXPECT_FALSE(leaving());
    EXPECT_EQ(ParentGate::timesPassed(), 0u);
    host().tap(onScreen(level->getObject(1)));
    step();
    EXPECT_EQ(level->getFoundCount(), 1);
}

} // namespace
