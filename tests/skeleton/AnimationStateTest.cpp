// Tracks over time: set versus add, loops and delays, the end of a non-looping entry,
// layering of tracks, and the poses the animations give (interpolated, stepped, switched
// attachments, parent chains, setup-pose resets).
#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonFixture.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kTol = 1e-3f;

class AnimationStateTest : public skeletontest::HeroTest {};

void expectColor(const Color4F& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, kTol);
    EXPECT_NEAR(c.g, g, kTol);
    EXPECT_NEAR(c.b, b, kTol);
    EXPECT_NEAR(c.a, a, kTol);
}

TEST_F(AnimationStateTest, SetReplacesAtOnceAndDropsTheQueue) {
    ASSERT_TRUE(hero->setAnimation(0, "Idle", true));
    hero->addAnimation(0, "Tap", false);
    step(30);
    TrackEntry* walk = hero->setAnimation(0, "Walk", false);
    ASSERT_TRUE(walk);
    EXPECT_EQ(hero->getCurrent(0), walk);
    EXPECT_EQ(walk->getTime(), 0.f);
    EXPECT_FALSE(walk->isLoop());
    step(61);
    // Walk played once and the Tap queued before the set never comes.
    EXPECT_EQ(current(), "(none)");
}

struct QueueCase {
    const char* what;
    const char* first;
    bool firstLoops;
    int framesBeforeAdd;
    float delay;
    float startsAt; // seconds after the first entry was set
};
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.what; }

class QueueTest : public skeletontest::HeroTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueTest, QueuedEntryStartsOnTime) {
    const QueueCase& c = GetParam();
    hero->setAnimation(0, c.first, c.firstLoops);
    step(c.framesBeforeAdd);
    TrackEntry* walk = hero->addAnimation(0, "Walk", false, c.delay);
    ASSERT_TRUE(walk);
    EXPECT_EQ(current(), c.first);

    int due = static_cast<int>(std::lround(c.startsAt * 60));
    step(due - 1 - c.framesBeforeAdd);
    EXPECT_EQ(current(), c.first) << "one frame before " << c.startsAt << " s";
    step(2);
    ASSERT_EQ(current(), "Walk") << "one frame after " << c.startsAt << " s";
    // The time left over in the hand-over frame is not lost.
    EXPECT_NEAR(hero->getCurrent(0)->getTime(), kFrame, kTol);
}

INSTANTIATE_TEST_SUITE_P(Tracks, QueueTest,
                         ::testing::Values(QueueCase{"AfterOnce", "Tap", false, 0, 0.f, 0.5f},
                                           QueueCase{"AfterOnceWithDelay", "Tap", false, 10, 0.5f, 1.0f},
                                           QueueCase{"AfterLoop", "Idle", true, 0, 0.f, 2.0f},
                                           QueueCase{"AfterLoopMidway", "Idle", true, 60, 0.f, 2.0f},
                                           // 2 s + 0.5 s falls inside the second loop: it is played to its end.
                                           QueueCase{"AfterLoopWithDelay", "Idle", true, 0, 0.5f, 4.0f},
                                           // Queued during the third loop: waits for that loop's end.
                                           QueueCase{"AfterLoopLongPlaying", "Idle", true, 330, 0.f, 6.0f}),
                         [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.what); });

TEST_F(AnimationStateTest, DuringADelayTheLastFrameIsHeld) {
    hero->setAnimation(0, "Tap", false);
    hero->addAnimation(0, "Walk", false, 0.5f);
    step(45);
    EXPECT_EQ(current(), "Tap");
    EXPECT_NEAR(bone("arm").getX(), 15.f, kTol);
}

TEST_F(AnimationStateTest, AddOnAnEmptyTrackWaitsForItsDelay) {
    TrackEntry* tap = hero->addAnimation(2, "Tap", false, 0.5f);
    ASSERT_TRUE(tap);
    EXPECT_EQ(hero->getCurrent(2), tap);
    EXPECT_FALSE(tap->hasStarted());
    step(29);
    EXPECT_FALSE(tap->hasStarted());
    EXPECT_FLOAT_EQ(bone("arm").getX(), 5.f);
    step(2);
    EXPECT_TRUE(tap->hasStarted());
    EXPECT_NEAR(tap->getTime(), kFrame, kTol);
}

TEST_F(AnimationStateTest, NonLoopingEntryEndsAndItsLastPoseStays) {
    hero->setAnimation(0, "Tap", false);
    step(29);
    EXPECT_EQ(current(), "Tap");
    step(2);
    EXPECT_EQ(current(), "(none)");
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(bone("arm").getX(), 15.f, kTol);
        expectColor(slot("head").getColor(), 0, 0, 1, 0);
        EXPECT_EQ(slot("head").getAttachment(), nullptr);
        step(30);
    }
}

TEST_F(AnimationStateTest, LoopWrapsAround) {
    TrackEntry* idle = hero->setAnimation(0, "Idle", true);
    step(90);
    EXPECT_NEAR(idle->getAnimationTime(), 1.5f, kTol);
    EXPECT_NEAR(bone("hip").getRotation(), 95.f, kTol);
    step(36);
    EXPECT_NEAR(idle->getTime(), 2.1f, kTol);
    EXPECT_NEAR(idle->getAnimationTime(), 0.1f, kTol);
    EXPECT_NEAR(bone("hip").getRotation(), 91.f, kTol);
    EXPECT_EQ(current(), "Idle");
}

TEST_F(AnimationStateTest, UnknownNamesAreLoggedAndChangeNothing) {
    expectProblem("Animation not found: idle");
    expectProblem("Animation not found: Jump");
    hero->setAnimation(0, "Idle", true);
    EXPECT_EQ(hero->setAnimation(0, "idle", false), nullptr);
    EXPECT_EQ(hero->addAnimation(0, "Jump", false), nullptr);
    EXPECT_EQ(current(), "Idle");
    EXPECT_EQ(logs().problems(),
              (std::vector<std::string>{"E/engine: Animation not found: idle", "E/engine: Animation not found: Jump"}));
}

TEST_F(AnimationStateTest, ClearingTracks) {
    hero->setAnimation(0, "Idle", true);
    hero->setAnimation(1, "Spin", true);
    hero->clearTrack(1);
    EXPECT_EQ(current(1), "(none)");
    EXPECT_EQ(current(0), "Idle");
    hero->setAnimation(3, "Walk", true);
    hero->clearTracks();
    EXPECT_EQ(current(0), "(none)");
    EXPECT_EQ(current(3), "(none)");
    EXPECT_EQ(hero->getCurrent(-1), nullptr);
    step(10);
}

TEST_F(AnimationStateTest, HigherTrackReplacesWhatItKeys) {
    hero->setAnimation(0, "Idle", true);
    hero->setAnimation(1, "Spin", false);
    step(30);
    // Both key the hip's rotation: track 1 wins.
    EXPECT_NEAR(bone("hip").getRotation(), 135.f, kTol);
    step(31);
    // Spin is over; the base loop turns the hip again (Idle at 61/60 s: 10 - 1/6 degrees).
    EXPECT_EQ(current(1), "(none)");
    EXPECT_NEAR(bone("hip").getRotation(), 90.f + 10.f - 10.f / 60.f, kTol);

    // Properties keyed by one track only come through from both.
    hero->setAnimation(0, "Walk", true);
    hero->setAnimation(1, "Idle", false);
    step(30);
    EXPECT_NEAR(bone("hip").getX(), 25.f, kTol);
    EXPECT_NEAR(bone("hip").getRotation(), 95.f, kTol);
}

struct HeadPose {
    int frames;
    float r, g, b, a;
    const char* attachment; // "" for none
};
void PrintTo(const HeadPose& p, std::ostream* os) { *os << p.frames << " frames"; }

class TapPoseTest : public skeletontest::HeroTest, public ::testing::WithParamInterface<HeadPose> {};

TEST_P(TapPoseTest, ColourAndAttachmentKeys) {
    const HeadPose& p = GetParam();
    hero->setAnimation(0, "Tap", false);
    step(p.frames);
    expectColor(slot("head").getColor(), p.r, p.g, p.b, p.a);
    const RegionAttachment* att = slot("head").getAttachment();
    EXPECT_EQ(att ? att->name : std::string(), p.attachment);
}

INSTANTIATE_TEST_SUITE_P(Tap, TapPoseTest,
                         ::testing::Values(
                             // Stepped: white holds until the 0.2 s key.
                             HeadPose{6, 1, 1, 1, 1, "head"}, HeadPose{11, 1, 1, 1, 1, "head"},
                             // Linear from red to clear blue between 0.2 s and 0.4 s.
                             HeadPose{18, 0.5f, 0, 0.5f, 0.5f, "head2"}, HeadPose{27, 0, 0, 1, 0, ""}));

TEST_F(AnimationStateTest, WorldTransformsThroughTheParentChain) {
    // Setup: hip at (10, 20) turned 90° with scale (2, 1); arm 5 along the hip's x axis,
    // turned another 90°, so the hip's stretch lands on the arm's y axis.
    EXPECT_FLOAT_EQ(bone("root").getWorldX(), 0.f);
    EXPECT_NEAR(bone("hip").getWorldX(), 10.f, kTol);
    EXPECT_NEAR(bone("hip").getWorldY(), 20.f, kTol);
    EXPECT_NEAR(bone("hip").getWorldScaleX(), 2.f, kTol);
    EXPECT_NEAR(bone("hip").getWorldScaleY(), 1.f, kTol);
    EXPECT_NEAR(bone("arm").getWorldX(), 10.f, kTol);
    EXPECT_NEAR(bone("arm").getWorldY(), 30.f, kTol);
    EXPECT_NEAR(bone("arm").getWorldScaleX(), 1.f, kTol);
    EXPECT_NEAR(bone("arm").getWorldScaleY(), 2.f, kTol);
    EXPECT_NEAR(bone("arm").getRotation(), 90.f, kTol);
    EXPECT_NEAR(std::fabs(bone("arm").getWorldRotation()), 180.f, kTol);

    hero->setAnimation(0, "Walk", false);
    step(30);
    EXPECT_NEAR(bone("arm").getWorldX(), 25.f, kTol);
    EXPECT_NEAR(bone("arm").getWorldY(), 30.f, kTol);

    hero->setAnimation(0, "Idle", false);
    step(60);
    // The hip at 100°: the arm swings with it; its own rotation stays relative.
    float rad = degreesToRadians(100.f);
    EXPECT_NEAR(bone("arm").getWorldX(), 25.f + 10.f * std::cos(rad), kTol);
    EXPECT_NEAR(bone("arm").getWorldY(), 20.f + 10.f * std::sin(rad), kTol);
    EXPECT_NEAR(bone("arm").getRotation(), 90.f, kTol);
    EXPECT_NEAR(bone("hip").getRotation(), 100.f, kTol);
}

TEST_F(AnimationStateTest, SetupPoseResetsBonesAndSlotsSeparately) {
    hero->setAnimation(0, "Tap", false);
    step(18);
    hero->clearTracks();
    ASSERT_NEAR(bone("arm").getX(), 11.f, kTol);

    hero->setBonesToSetupPose();
    EXPECT_FLOAT_EQ(bone("arm").getX(), 5.f);
    expectColor(slot("head").getColor(), 0.5f, 0, 0.5f, 0.5f);
    EXPECT_EQ(slot("head").getAttachment()->name, "head2");

    hero->setSlotsToSetupPose();
    expectColor(slot("head").getColor(), 1, 1, 1, 128 / 255.f);
    EXPECT_EQ(slot("head").getAttachment()->name, "head");

    hero->setAnimation(0, "Walk", false);
    step(30);
    hero->setToSetupPose();
    EXPECT_FLOAT_EQ(bone("hip").getX(), 10.f);
}

} // namespace
