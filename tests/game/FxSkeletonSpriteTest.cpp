// The sprite that rides on a bone: its factories and initialisers, the three kinds of
// following with each switched off, a second AttachBone, a bone that is missing or goes
// away, and the list of excluded animations.
#include "GameTest.h"

#include <cmath>
#include <memory>

#include "app/SkeletonCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/FxSkeletonSprite.h"

using namespace engine;

namespace {

// Hangs a prop on a girl's skeleton, poses single bones by hand and checks what the prop takes
// over from them. AttachBone() picks the bone and the offsets, and the next frame moves, turns and
// scales the prop, so a test has to step before it reads the result. The prop is a child of the
// girl, so its expected positions are in her space and not in the layer's. Tests that pose a bone
// again and again reset it to the setup pose in between, and the last one lets an animation do the
// posing.
constexpr const char* kProp = "Cleaning_Ballon_1.png"; // 70 x 112
// In the girl's setup pose: the right shoulder and the head, in the node's space.
const Vec2 kShoulder(38, 228), kHead(0, 242);

class FxSkeletonSpriteTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = runLayer();
        girl = SkeletonNode::createWithFile("Girl_1.json", "Girl_1.atlas");
        ASSERT_TRUE(girl && girl->hasSkeletonData());
        girl->setPosition(300, 100);
        layer->addChild(girl);
        step();
    }
    // Bones keep the values set here while the girl plays no animation.
    Bone* bone(const char* name) { return girl->findBone(name); }
    static void expectAt(Node* n, const Vec2& p) {
        EXPECT_NEAR(n->getPositionX(), p.x, 1e-3);
        EXPECT_NEAR(n->getPositionY(), p.y, 1e-3);
    }
    Layer* layer = nullptr;
    SkeletonNode* girl = nullptr;
};

TEST_F(FxSkeletonSpriteTest, FactoriesAndTheirFailures) {
    FxSkeletonSprite* whole = FxSkeletonSprite::create(kProp, girl);
    ASSERT_NE(whole, nullptr);
    // The factory adds the sprite to the skeleton node itself, so the caller must not add it a
    // second time.
    EXPECT_EQ(whole->getParent(), girl);
    EXPECT_EQ(whole->getSkeletonNode(), girl);
    EXPECT_EQ(whole->getContentSize(), Size(70, 112));
    EXPECT_EQ(whole->getTextureRect(), Rect(0, 0, 70, 112));
    // Following is switched on for scale, rotation and position from the start, but nothing is
    // followed until a bone is attached.
    EXPECT_TRUE(whole->GetAttachedScaling() && whole->GetAttachedRotation() && whole->GetAttachedPosition());
    EXPECT_FALSE(whole->GetForcedVisibility());
    EXPECT_EQ(whole->GetBone(), nullptr);
    for (float v : {whole->GetOffsetX(), whole->GetOffsetY(), whole->GetOffsetScaleX(), whole->GetOffsetScaleY(),
                    whole->GetOffsetRotation()})
        EXPECT_EQ(v, 0.f);

    FxSkeletonSprite* part = FxSkeletonSprite::create(kProp, Rect(10, 20, 30, 40), girl);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getParent(), girl);
    EXPECT_EQ(part->getContentSize(), Size(30, 40));

    // The form without arguments belongs to no character and has no parent, yet its settings can
    // already be changed and read.
    FxSkeletonSprite* empty = FxSkeletonSprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getParent(), nullptr);
    EXPECT_EQ(empty->getSkeletonNode(), nullptr);
    empty->SetTrack(3);
    empty->SetForcedVisibility(true);
    EXPECT_EQ(empty->GetTrack(), 3);
    EXPECT_TRUE(empty->GetForcedVisibility());

    // Counted before the three failed calls, to show that none of them leaves a half-made sprite
    // on the girl.
    const size_t children = girl->getChildrenCount();
    expectProblem("A/assert: Invalid filename for sprite");
    expectProblem("A/assert: "); // the rectangle form reports with no text
    expectProblem("no_such_prop.png");
    EXPECT_EQ(FxSkeletonSprite::create("", girl), nullptr);
    EXPECT_EQ(FxSkeletonSprite::create("", Rect(0, 0, 1, 1), girl), nullptr);
    EXPECT_EQ(FxSkeletonSprite::create("no_such_prop.png", girl), nullptr);
    EXPECT_EQ(girl->getChildrenCount(), children);
    const auto problems = logs().problems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "A/assert: Invalid filename for sprite");
    EXPECT_EQ(problems[1], "A/assert: ");
    // The last message is searched for the file name alone, as its full wording is not part of
    // what is tested.
    EXPECT_NE(problems[2].find("no_such_prop.png"), std::string::npos);
}

TEST_F(FxSkeletonSpriteTest, FollowsTheBoneWithItsOffsets) {
    struct Case {
        const char* what;
        Vec2 boneScale;
        float boneRotation;
        float offX, offY, offScaleX, offScaleY, offRotation;
        Vec2 scale;     // expected
        float rotation; // expected
    };
    // The bone's axes are crossed on the sprite and the rotation changes sign, then the offsets
    // are added. In the last case x is 1 - 0.5 = 0.5 from the y values, y is 1 + 0.25 = 1.25 from
    // the x values, and the rotation is -30 + 10 = -20.
    const Case cases[] = {
        {"no offsets", {1, 1}, 0, 0, 0, 0, 0, 0, {1, 1}, 0},
        {"offset scale x goes to the y axis", {1, 1}, 0, 0, 0, 0.5f, 0, 0, {1, 1.5f}, 0},
        {"the bone's x scale shows on the y axis", {2, 0.5f}, 0, 0, 0, 0, 0, 0, {0.5f, 2}, 0},
        {"a bone turned 30 degrees turns the sprite back", {1, 1}, 30, 0, 0, 0, 0, 0, {1, 1}, -30},
        {"every offset", {1, 1}, 30, 12, -80, 0.25f, -0.5f, 10, {0.5f, 1.25f}, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sprite for each case, because offsets stay with a sprite and would leak into the
        // next one.
        FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
        Bone* arm = bone("arm_r");
        arm->setScaleX(c.boneScale.x);
        arm->setScaleY(c.boneScale.y);
        arm->setRotation(c.boneRotation);
        prop->AttachBone("arm_r", c.offX, c.offY, c.offScaleX, c.offScaleY, c.offRotation);
        EXPECT_EQ(prop->GetBone(), arm);
        step();
        EXPECT_NEAR(prop->getScaleX(), c.scale.x, 1e-4);
        EXPECT_NEAR(prop->getScaleY(), c.scale.y, 1e-4);
        EXPECT_NEAR(prop->getRotation(), c.rotation, 1e-4);
        // The shoulder does not move when the arm turns or grows.
        expectAt(prop, kShoulder + Vec2(c.offX, c.offY));
        prop->removeFromParent();
        // Undoes the scale and rotation set by hand, which would otherwise still be there for the
        // next case.
        arm->setToSetupPose();
    }
}

TEST_F(FxSkeletonSpriteTest, EachKindOfFollowingCanBeSwitchedOff) {
    enum class Off { Scaling, Rotation, Position };
    for (Off off : {Off::Scaling, Off::Rotation, Off::Position}) {
        SCOPED_TRACE(static_cast<int>(off));
        FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
        // These starting values differ from what the bone would give, so whichever part is
        // switched off can be seen to keep its own.
        prop->setPosition(5, 6);
        prop->setRotation(7);
        prop->setScale(0.25f);
        prop->CanUpdateScaling(off != Off::Scaling);
        prop->CanUpdateRotation(off != Off::Rotation);
        prop->CanUpdatePosition(off != Off::Position);
        bone("arm_r")->setRotation(40);
        bone("arm_r")->setScaleY(3);
        prop->AttachBone("arm_r");
        step();
        if (off == Off::Scaling) {
            EXPECT_FLOAT_EQ(prop->getScaleX(), 0.25f);
            EXPECT_FLOAT_EQ(prop->getScaleY(), 0.25f);
        } else {
            // The bone's y scale of 3 appears on the sprite's x axis, and its untouched x scale of
            // 1 on the y axis.
            EXPECT_NEAR(prop->getScaleX(), 3, 1e-4);
            EXPECT_NEAR(prop->getScaleY(), 1, 1e-4);
        }
        EXPECT_NEAR(prop->getRotation(), off == Off::Rotation ? 7 : -40, 1e-4);
        expectAt(prop, off == Off::Position ? Vec2(5, 6) : kShoulder);
        prop->removeFromParent();
        bone("arm_r")->setToSetupPose();
    }
}

TEST_F(FxSkeletonSpriteTest, ASecondAttachBoneMovesItFromTheNextFrameKeepingItsOffsets) {
    FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
    prop->AttachBone("arm_r", 10, 20, 0.5f, 0.25f, 5);
    step();
    expectAt(prop, kShoulder + Vec2(10, 20));

    // The form with just a name changes the bone and leaves the stored offsets as they are.
    prop->AttachBone("head");
    EXPECT_EQ(prop->GetBone(), bone("head"));
    expectAt(prop, kShoulder + Vec2(10, 20)); // not before the next frame
    step();
    expectAt(prop, kHead + Vec2(10, 20));
    EXPECT_FLOAT_EQ(prop->GetOffsetScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(prop->GetOffsetRotation(), 5);
    // The kept x scale offset of 0.5 is added on the y axis: 1 + 0.5.
    EXPECT_NEAR(prop->getScaleY(), 1.5f, 1e-4);

    // With two numbers the position offsets are replaced, while those for scale and rotation stay.
    prop->AttachBone("head", -3, 4);
    step();
    expectAt(prop, kHead + Vec2(-3, 4));
    EXPECT_FLOAT_EQ(prop->GetOffsetScaleX(), 0.5f);

    // Leaving offsets out keeps them, so clearing them takes explicit zeros in the full form.
    prop->AttachBone("leg_l", 0, 0, 0, 0, 0);
    step();
    // The bone's own origin, taken through its world transform, is where a sprite without offsets
    // belongs.
    expectAt(prop, bone("leg_l")->getWorldTransform().apply(Vec2::ZERO));
    EXPECT_NEAR(prop->getScaleY(), 1, 1e-4);
    EXPECT_NEAR(prop->getRotation(), 0, 1e-4);
    EXPECT_TRUE(logs().problems().empty());
}

TEST_F(FxSkeletonSpriteTest, AMissingBoneStopsTheFollowingUntilOneIsFound) {
    FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
    prop->AttachBone("arm_r", 1, 2);
    step();
    expectProblem("Can not find Bone");
    prop->AttachBone("wing");
    EXPECT_EQ(prop->GetBone(), nullptr);
    // The name asked for is kept even though no bone was found for it.
    EXPECT_EQ(prop->GetBoneName(), "wing");
    // Both the former bone and another one are moved, so a sprite that still followed the arm, or
    // had slipped to the head, would give itself away.
    bone("arm_r")->setRotation(60);
    bone("head")->setY(300);
    step(10);
    expectAt(prop, kShoulder + Vec2(1, 2));
    EXPECT_NEAR(prop->getRotation(), 0, 1e-4);
    // Ten frames went by without a bone, yet there is one message: the complaint comes from
    // AttachBone() and not from the frame update.
    EXPECT_EQ(logs().problems(), std::vector<std::string>{"A/assert: Argument must be non-NULL, Can not find Bone"});

    prop->AttachBone("arm_r");
    step();
    // The arm is still turned by 60 degrees from before, and the sprite takes that over as soon as
    // it follows again.
    EXPECT_NEAR(prop->getRotation(), -60, 1e-4);
}

TEST_F(FxSkeletonSpriteTest, ARebuiltCharacterOrALeftCharacterIsNeverReadStale) {
    FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
    prop->AttachBone("arm_r");
    step();
    // The girl takes another skeleton (Girl_3 is drawn 2 % larger): the new shoulder. She
    // owns that data, so it lives as long as she does.
    std::unique_ptr<SkeletonData> other = loadSkeletonData("Girl_3.json", "Girl_3.atlas", 1.f);
    ASSERT_NE(other, nullptr);
    // release() gives the data up as the girl takes it over. If the unique_ptr kept it as well, it
    // would be deleted twice.
    ASSERT_TRUE(girl->initWithData(other.release(), true));
    step();
    // The shoulder at (38, 228) grows by 2 %: 38 * 1.02 = 38.76 and 228 * 1.02 = 232.56. No new
    // AttachBone() was needed, so the sprite has found the arm in the new skeleton by itself.
    expectAt(prop, Vec2(38.76f, 232.56f));

    // Taken off the girl, it stays where it was.
    RefPtr<FxSkeletonSprite> keep(prop);
    // The reference held above keeps the sprite alive between leaving the girl and joining the
    // layer.
    prop->removeFromParent();
    layer->addChild(prop);
    // The girl's pose changes after the sprite has left her, and three frames later it must still
    // have its old position.
    bone("hip")->setY(500);
    step(3);
    expectAt(prop, Vec2(38.76f, 232.56f));
    EXPECT_TRUE(logs().problems().empty());
}

TEST_F(FxSkeletonSpriteTest, ExcludedAnimationsAreKeptEvenWhenUnknown) {
    FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
    prop->ExcludedAnimationInList("Happy");
    EXPECT_TRUE(logs().problems().empty());
    expectProblem("Invalid Animation Name");
    prop->ExcludedAnimationInList("Dance");
    // An unknown name is reported but still goes into the list, in the order of the calls.
    EXPECT_EQ(prop->GetExcludedAnimations(), (std::vector<std::string>{"Happy", "Dance"}));
    EXPECT_EQ(logs().problems(), std::vector<std::string>{"A/assert: Invalid Animation Name"});
}

TEST_F(FxSkeletonSpriteTest, ItFollowsAnAnimationFrameByFrame) {
    FxSkeletonSprite* prop = FxSkeletonSprite::create(kProp, girl);
    prop->AttachBone("arm_r", 0, -90);
    // The track loops, so the arm goes on moving through all 96 frames, which are 1.6 s.
    girl->setAnimation(0, "Happy", true);
    float lowest = 0, highest = 0;
    for (int frame = 0; frame < 96; ++frame) {
        // The frame comes first, so that the animation, the bone and the sprite have all advanced
        // before they are compared.
        step();
        Bone* arm = bone("arm_r");
        // ASSERT ends the test at the first frame that differs and names it, rather than reporting
        // the same fault for all that follow.
        ASSERT_NEAR(prop->getRotation(), -arm->getRotation(), 1e-3) << frame;
        ASSERT_NEAR(prop->getPositionY(), arm->getWorldY() - 90, 1e-3) << frame;
        // The crossed axes hold during an animation too: the sprite's x scale is the bone's y
        // scale in the world.
        ASSERT_NEAR(prop->getScaleX(), arm->getWorldScaleY(), 1e-4) << frame;
        lowest = std::min(lowest, prop->getRotation());
        highest = std::max(highest, prop->getRotation());
    }
    // The arm waves between 120 and 160 degrees and comes down again.
    EXPECT_LT(lowest, -150);
    EXPECT_GT(highest, -10);
}

} // namespace
