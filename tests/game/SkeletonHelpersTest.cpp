// Questions and small changes for skeleton characters, on the game's own girls.
#include "GameTest.h"

#include "engine/base/Random.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/Factories.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

// Checks the helper functions that question or change a skeleton character: what it is playing,
// how long an animation lasts, which slots show, and the dumps to the log. Every test starts with
// one girl on a running layer, with her data loaded. Results are read from return values, from the
// colours of her slots, or from the captured log, which is cleared between steps so that counts
// cover a single call.
class SkeletonHelpersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        girl = createSkeletonAnimation(runLayer(), "Girl_3.json", "Girl_3.atlas", 1.f, Vec2(500, 100), 1);
        ASSERT_NE(girl, nullptr);
        ASSERT_TRUE(girl->hasSkeletonData());
    }
    SkeletonNode* girl = nullptr;
};

TEST_F(SkeletonHelpersTest, RunningAnimationAndDurationsUseExactNames) {
    // No test starts Idle: the girl already plays it on track 0 when she is created, and that is
    // the track the helper looks at.
    EXPECT_TRUE(CompareRunningAnimation(girl, "Idle"));
    EXPECT_FALSE(CompareRunningAnimation(girl, "idle_EB"));
    girl->setAnimation(1, "Tap", false); // another track is not looked at
    EXPECT_TRUE(CompareRunningAnimation(girl, "Idle"));
    girl->clearTrack(0);
    EXPECT_FALSE(CompareRunningAnimation(girl, "Idle"));

    float tap = GetAnimationDuration(girl, "Tap");
    EXPECT_GT(tap, 0.f);
    EXPECT_LT(tap, 2.f);
    // A name in the wrong case is treated like an unknown one and gives 0, so a zero duration can
    // mean that the animation was not found.
    EXPECT_FLOAT_EQ(GetAnimationDuration(girl, "tap"), 0.f);
    EXPECT_FLOAT_EQ(GetAnimationDuration(girl, "Nothing"), 0.f);
    float idle = GetAnimationDuration(girl, "Idle");
    EXPECT_GE(idle, 1.f);
    EXPECT_LE(idle, 3.f);
}

TEST_F(SkeletonHelpersTest, ARandomTapIsAnAnimationWithTapInItsName) {
    // The scripted number fixes the random pick, so the result can be compared with one exact
    // name.
    Random::script({7});
    EXPECT_EQ(GetRandomTapAnimation(girl), "Tap");
    EXPECT_EQ(girl->getUserData(), 0);
    SkeletonNode* empty = engine::createAutoreleased<SkeletonNode>();
    // A node without skeleton data gives this word, not an empty string, so callers have to
    // compare with it before playing the result.
    EXPECT_EQ(GetRandomTapAnimation(empty), "NOTFOUND");
}

TEST_F(SkeletonHelpersTest, SlotsHideAndShowByNameAndByPartOfAName) {
    const auto& slots = girl->getSkeletonData()->getSlots();
    std::vector<size_t> eyes;
    // Indices are collected, not just names, because the log lines checked below name a slot by
    // its index.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name.find("Eye") != std::string::npos) eyes.push_back(i);
    // At least two matches are needed to show that the helper goes on after the first one.
    ASSERT_GE(eyes.size(), 2u);

    HideSlotSubStr(girl, "Eye");
    // These two lines are logged for every slot, matching or not; Hidden appears only for a match.
    EXPECT_EQ(logs().count("D/engine: Slot "), slots.size());
    EXPECT_EQ(logs().count("D/engine: Str Eye"), slots.size());
    for (size_t i : eyes) {
        EXPECT_TRUE(logs().contains("D/engine: Hidden " + std::to_string(i)));
        // Hiding sets the slot's alpha to 0 and showing sets it back to 1; the slot itself stays
        // in the skeleton.
        EXPECT_FLOAT_EQ(girl->findSlot(slots[i].name)->getColor().a, 0.f);
    }
    EXPECT_FLOAT_EQ(girl->findSlot("Mouth")->getColor().a, 1.f);

    ShowSlotSubStr(girl, "Eye");
    for (size_t i : eyes) EXPECT_TRUE(logs().contains("D/engine: show " + std::to_string(i)));
    HideSlot(girl, "Mouth");
    EXPECT_FLOAT_EQ(girl->findSlot("Mouth")->getColor().a, 0.f);
    ShowSlot(girl, "Mouth");
    EXPECT_FLOAT_EQ(girl->findSlot("Mouth")->getColor().a, 1.f);
    HideSlot(girl, "NoSuchSlot"); // changes nothing

    logs().clear();
    HideSlotSubStr(girl, "");
    EXPECT_EQ(logs().count("D/engine: Hidden "), slots.size());
}

TEST_F(SkeletonHelpersTest, DumpsWriteOneLinePerItem) {
    const SkeletonData* data = girl->getSkeletonData();
    PrintAllAnimation(girl);
    // Each animation's entry holds exactly one comma, so counting commas counts animations.
    EXPECT_EQ(logs().count(","), data->getAnimations().size());
    logs().clear();
    PrintAllSlots(girl);
    // All lines are counted here, so the dump may write no heading or closing line around the
    // slots.
    EXPECT_EQ(logs().lines().size(), data->getSlots().size());
    logs().clear();
    PrintAllBones(girl);
    EXPECT_EQ(logs().lines().size(), data->getBones().size());
    logs().clear();
    PrintAllBonesPosition(girl);
    EXPECT_EQ(logs().count("X:"), data->getBones().size());
}

} // namespace
