// Timers on the engine clock: one pending run per key, self re-arming, cancel-all.
#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

using namespace engine;

namespace {

class Probe : public Layer {
public:
    ENGINE_CREATE_FUNC(Probe)
    int runs = 0;
    uint64_t lastFrame = 0;
    bool rearm = false;
    float rearmDelay = 0.5f;
    void Ping() {
        ++runs;
        lastFrame = Director::getInstance()->getTotalFrames();
        if (rearm) scheduleOnce(&Probe::Ping, rearmDelay);
    }
};

class SchedulerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = Scene::create();
        probe = Probe::create();
        scene->addChild(probe);
        Director::getInstance()->runWithScene(scene);
    }
    Probe* probe = nullptr;
};

TEST_F(SchedulerTest, OneShotFiresAfterItsDelayInFrames) {
    probe->scheduleOnce(&Probe::Ping, 1.0f);
    step(59);
    EXPECT_EQ(probe->runs, 0);
    step(1);
    EXPECT_EQ(probe->runs, 1);
    step(120);
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(SchedulerTest, RequestWhilePendingKeepsTheFirstTime) {
    probe->scheduleOnce(&Probe::Ping, 1.0f);
    step(30);
    probe->scheduleOnce(&Probe::Ping, 1.0f); // adds nothing, moves nothing
    step(30);
    EXPECT_EQ(probe->runs, 1);
    step(60);
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(SchedulerTest, RoutineThatAsksForItsNextRunDuringItsRunGetsIt) {
    probe->rearm = true;
    probe->scheduleOnce(&Probe::Ping, 0.5f);
    step(30);
    EXPECT_EQ(probe->runs, 1);
    step(30);
    EXPECT_EQ(probe->runs, 2);
    step(30);
    EXPECT_EQ(probe->runs, 3);
}

TEST_F(SchedulerTest, UnscheduleAllCancelsPendingRunsAndTheUpdate) {
    probe->scheduleOnce(&Probe::Ping, 0.5f);
    probe->scheduleOnce([&](float) { probe->runs += 100; }, 0.5f, "other");
    probe->unscheduleAllCallbacks();
    step(120);
    EXPECT_EQ(probe->runs, 0);
}

TEST_F(SchedulerTest, ZeroDelayRunsAtTheNextFrame) {
    probe->scheduleOnce(&Probe::Ping, 0.0f);
    EXPECT_EQ(probe->runs, 0);
    step(1);
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(SchedulerTest, TimersOfANodeOutsideTheSceneWaitWithoutCounting) {
    auto* loose = Probe::create();
    loose->retain();
    loose->scheduleOnce(&Probe::Ping, 0.5f);
    step(120);
    EXPECT_EQ(loose->runs, 0);
    probe->addChild(loose);
    step(29);
    EXPECT_EQ(loose->runs, 0);
    step(1);
    EXPECT_EQ(loose->runs, 1);
    loose->release();
}

// What a host reports of the pending timers: when each runs next, and what is left of it.
TEST_F(SchedulerTest, PendingTimersSayWhenTheyRunNext) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    step(30); // 0.5 s
    probe->scheduleOnce(&Probe::Ping, 1.0f);
    probe->schedule([](float) {}, 0.25f, 2, 0.5f, "tick");
    step(15); // 0.75 s; both count from 0.5 s
    auto timers = scheduler->pendingTimers();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].target, probe);
    EXPECT_EQ(timers[0].key, Node::methodKey(&Probe::Ping));
    EXPECT_NEAR(timers[0].due, 1.5, 1e-6);
    EXPECT_EQ(timers[0].repeat, 0u);
    EXPECT_EQ(timers[1].key, "tick");
    EXPECT_NEAR(timers[1].due, 1.0, 1e-6);
    EXPECT_EQ(timers[1].repeat, 2u);
    step(15); // 1.0 s: the tick has run once
    timers = scheduler->pendingTimers();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_NEAR(timers[1].due, 1.25, 1e-6);
    EXPECT_EQ(timers[1].repeat, 1u);
    // A paused target's timers tell how long they still have to wait.
    probe->pause();
    step(30);
    timers = scheduler->pendingTimers();
    EXPECT_TRUE(timers[0].paused);
    EXPECT_NEAR(timers[0].due, 0.5, 1e-6);
    probe->resume();
    step(29);
    EXPECT_EQ(probe->runs, 0);
    step(1);
    EXPECT_EQ(probe->runs, 1);
    // The tick has had its three runs too (at 1.0, 1.75 and 2.0 s).
    EXPECT_TRUE(scheduler->pendingTimers().empty());
}

// A callback run every frame is given each frame's own time, and a repeating one the time
// since its last run: summed, they are the time that passed.
TEST_F(SchedulerTest, RepeatingCallbacksAreGivenTheTimeSinceTheirLastRun) {
    std::vector<float> everyFrame, everyQuarter;
    probe->schedule([&](float dt) { everyFrame.push_back(dt); }, 0.f, "frame");
    probe->schedule([&](float dt) { everyQuarter.push_back(dt); }, 0.25f, "quarter");
    step(60);
    ASSERT_EQ(everyFrame.size(), 60u);
    for (float dt : everyFrame) EXPECT_NEAR(dt, 1.0 / 60, 1e-5);
    // Its first run comes in the first frame, then one each quarter of a second after it.
    ASSERT_EQ(everyQuarter.size(), 4u);
    for (size_t i = 1; i < everyQuarter.size(); ++i) EXPECT_NEAR(everyQuarter[i], 0.25, 1.0 / 60 + 1e-5);
}

} // namespace
