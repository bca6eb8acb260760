// The game's own timed actions inside sequences and parallel groups.
#include "GameTest.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/Factories.h"
#include "toolkit/FxActions.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

// Tests here count frames of 1/60 s. A timed action ends on the first frame that reaches its
// length, so 0.5 s ends on frame 30.
class FxActionsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = runLayer();
    }
    Layer* layer = nullptr;
};

TEST_F(FxActionsTest, ASoundBesideAMoveLastsAsLongAsTheMove) {
    Sprite* panel = createSprite(layer, "HiddenObject_Panel.png", 510, -260, 20);
    // "entry effect in.mp3" is longer than the slide.
    panel->runAction(
        Spawn::create(MoveTo::create(0.36, Vec2(510, 60)), FxSoundAction::create("entry effect in.mp3", 0.36f, 0)));
    step(1);
    auto playing = audio().activeEffects();
    ASSERT_EQ(playing.size(), 1u);
    unsigned id = playing[0].id;
    // Checks what the test rests on: were the file shorter than the slide, the sound could end by
    // itself and the cut would prove nothing.
    EXPECT_GT(playing[0].duration, 0.36);
    // Frame 21 is at 0.35 s, just inside the 0.36 s. Frame 22, at 0.367 s, is the first beyond it.
    step(20);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    step(1); // 0.36 s after the start: the slide ends and the sound is cut
    EXPECT_FALSE(audio().isEffectActive(id));
    EXPECT_EQ(panel->getPosition(), Vec2(510, 60));
    // One stop call with this id shows that the action cut the sound, and that it did so only
    // once.
    ASSERT_EQ(audio().callsTo("stopEffect").size(), 1u);
    EXPECT_EQ(audio().callsTo("stopEffect")[0].id, id);
}

TEST_F(FxActionsTest, ALoopedSoundPlaysForExactlyTheDuration) {
    FxSoundAction* sound = FxSoundAction::create("sparkle.mp3", 3.0f, 1);
    // The id is zero until the action starts, and then becomes that of the playing effect.
    EXPECT_EQ(sound->getID(), 0u);
    layer->runAction(sound);
    step(1);
    ASSERT_EQ(audio().activeEffects().size(), 1u);
    unsigned id = audio().activeEffects()[0].id;
    EXPECT_TRUE(audio().activeEffects()[0].loop);
    EXPECT_EQ(sound->getID(), id);
    // With the first step this makes 171 frames, 2.85 s of the 3 s. Ten more pass the end at 3.02
    // s.
    step(170);
    EXPECT_TRUE(audio().isEffectPlaying(id)); // well past the file's own length
    step(10);
    EXPECT_FALSE(audio().isEffectActive(id));
}

TEST_F(FxActionsTest, StoppingTheNodesActionsStopsTheSound) {
    layer->runAction(Sequence::create(DelayTime::create(0.1), FxSoundAction::create("broom.mp3", 5.0f, 1)));
    // The delay is over at frame 6, so by frame 10 the sound plays with nearly all of its 5 s
    // left.
    step(10);
    ASSERT_EQ(audio().activeEffects().size(), 1u);
    // The sound loops, so it would not run out by itself: stopping the action has to silence it.
    layer->stopAllActions();
    EXPECT_TRUE(audio().activeEffects().empty());
}

TEST_F(FxActionsTest, CopiesKeepFileDurationAndLoop) {
    FxSoundAction* a = FxSoundAction::create("broom.mp3", 0.5f, 1);
    FxSoundAction* c = a->clone();
    // Reversing a sound gives an equal copy with the same file, length and loop setting.
    FxSoundAction* r = a->reverse();
    for (FxSoundAction* x : {c, r}) {
        EXPECT_EQ(x->getFileName(), "broom.mp3");
        EXPECT_DOUBLE_EQ(x->getDuration(), 0.5);
        // getIDD returns the loop setting given to create, 1 for looping and 0 for once.
        EXPECT_EQ(x->getIDD(), 1);
    }
    EXPECT_EQ(FxSoundAction::create("broom.mp3", 0.5f, 0)->getIDD(), 0);
    FxImageChange* i = FxImageChange::create("HiddenObject_Panel_3.png", 1.5f)->clone();
    EXPECT_EQ(i->getFileName(), "HiddenObject_Panel_3.png");
    EXPECT_DOUBLE_EQ(i->getDuration(), 1.5);
    EXPECT_DOUBLE_EQ(FxImageChange::create("x.png")->getDuration(), 0.0);
}

TEST_F(FxActionsTest, AnImageChangeAfterADelayShowsThePictureThenAndItStays) {
    Sprite* slot = createSprite(layer, "HiddenObject_Panel_shadow_3.png", 100, 100);
    Texture2D* colour = Director::getInstance()->getTextureCache()->addImage("HiddenObject_Panel_3.png");
    Texture2D* shadow = slot->getTexture();
    // If both files shared a texture, the checks below could not tell a change from none.
    ASSERT_NE(colour, shadow);
    slot->runAction(Sequence::create(DelayTime::create(1.0), FxImageChange::create("HiddenObject_Panel_3.png", 0)));
    // The delay ends on frame 60. The image change has no length of its own, so the new picture
    // shows in that same frame.
    step(59);
    EXPECT_EQ(slot->getTexture(), shadow);
    step(1);
    EXPECT_EQ(slot->getTexture(), colour);
    step(60);
    EXPECT_EQ(slot->getTexture(), colour);
    EXPECT_EQ(slot->getNumberOfRunningActions(), 0u);
}

TEST_F(FxActionsTest, AnImageChangeWithADurationWaitsForIt) {
    Sprite* slot = createSprite(layer, "HiddenObject_Panel_shadow_2.png", 100, 100);
    Texture2D* shadow = slot->getTexture();
    // The duration is a wait before the change: the old picture stays for 29 frames and the new
    // one comes on the 30th.
    slot->runAction(FxImageChange::create("HiddenObject_Panel_2.png", 0.5f));
    step(29);
    EXPECT_EQ(slot->getTexture(), shadow);
    step(1);
    EXPECT_NE(slot->getTexture(), shadow);
}

TEST_F(FxActionsTest, ZOrderChangesComeBeforeTheNextMember) {
    Sprite* low = createSprite(layer, "HiddenObject_1.png", 100, 100, 15);
    Sprite* other = createSprite(layer, "HiddenObject_2.png", 100, 100, 18);
    // Stays -1 if the callback never runs, so the check for 20 also proves that it did.
    int zDuringMove = -1;
    // The z change takes no time, so the callback reads the new value and the parallel group
    // starts within the same frame.
    low->runAction(Sequence::create(FxZorderLocal::create(20),
                                    CallFunc::create([&] { zDuringMove = low->getLocalZOrder(); }),
                                    Spawn::create(ScaleTo::create(1.2, 0.f), MoveTo::create(1.0, Vec2(150, 60)))));
    step(1);
    EXPECT_EQ(zDuringMove, 20);
    // Before the change 15 lay below 18. Now 20 lies above it, so after sorting the node must come
    // later in the list.
    layer->sortAllChildren();
    auto& kids = layer->getChildren();
    EXPECT_GT(std::find(kids.begin(), kids.end(), low) - kids.begin(),
              std::find(kids.begin(), kids.end(), other) - kids.begin());

    other->runAction(FxZorderGlobal::create(5));
    other->runAction(FxTagChange::create(77));
    step(1);
    EXPECT_FLOAT_EQ(other->getGlobalZOrder(), 5.0f);
    EXPECT_EQ(other->getTag(), 77);
}

TEST_F(FxActionsTest, SetAnimationReplacesAtOnceAndAddAnimationWaits) {
    SkeletonNode* girl = createSkeletonAnimation(layer, "C2.json", "C2.atlas", 1.f, Vec2(300, 100), 1);
    girl->setAnimation(1, "Tap", false);
    float tap = GetAnimationDuration(girl, "Tap");
    ASSERT_GT(tap, 0.f);
    step(1);

    // Add waits for what track 1 plays.
    layer->runAction(FxAddAnimation::create(girl, "Happy", false));
    step(1);
    ASSERT_NE(girl->getCurrent(1), nullptr);
    EXPECT_EQ(girl->getCurrent(1)->getName(), "Tap");
    // Tap has already played for two frames, so its whole length once more carries the track past
    // the end and into the queued animation.
    stepSeconds(tap);
    ASSERT_NE(girl->getCurrent(1), nullptr);
    EXPECT_EQ(girl->getCurrent(1)->getName(), "Happy");

    // Set replaces it at once, from the setup pose.
    layer->runAction(FxSetAnimation::create(girl, "Speech", false));
    step(1);
    ASSERT_NE(girl->getCurrent(1), nullptr);
    EXPECT_EQ(girl->getCurrent(1)->getName(), "Speech");
    // Played once, not looping: the track empties after its length.
    stepSeconds(GetAnimationDuration(girl, "Speech") + 0.1);
    // An emptied track has no current entry, and the 0.1 s on top of the length leaves room for
    // the last frame.
    EXPECT_EQ(girl->getCurrent(1), nullptr);
}

// A skeleton removed from the scene while an animation action for it still waits: the
// action holds it, so the action plays on a live node and lets it go when it ends.
TEST_F(FxActionsTest, AnAnimationActionKeepsItsSkeletonAlive) {
    SkeletonNode* girl = createSkeletonAnimation(layer, "C2.json", "C2.atlas", 1.f, Vec2(300, 100), 1);
    // Nothing runs these actions yet, so the test holds them itself; otherwise they would go with
    // the autorelease pool at the first step.
    RefPtr<FxSetAnimation> set(FxSetAnimation::create(girl, "Speech", false));
    RefPtr<FxAddAnimation> add(FxAddAnimation::create(girl, "Happy", false));
    ASSERT_TRUE(set && add);
    EXPECT_EQ(set->getSkeleton(), girl);
    // The copy refers to the same skeleton. It is gone after the step below, which is why the
    // count there is two and not three.
    EXPECT_EQ(set->clone()->getSkeleton(), girl);
    girl->removeFromParent();
    step(1); // the autorelease pool lets go of the node: only the actions hold it now
    EXPECT_EQ(girl->getReferenceCount(), 2u) << "one reference for each action";

    layer->runAction(Sequence::create({DelayTime::create(0.5), set.get(), add.get()}));
    // From here on only the sequence running on the layer keeps the two actions alive.
    set.reset();
    add.reset();
    stepSeconds(0.4);
    EXPECT_EQ(girl->getReferenceCount(), 2u) << "the waiting actions still hold it";
    RefPtr<SkeletonNode> keep(girl); // to look at it once the actions are gone
    // At 0.6 s the 0.5 s delay is over and both actions have run: the first started Speech, the
    // second queued Happy behind it, so Speech is current.
    stepSeconds(0.2);
    ASSERT_NE(girl->getCurrent(1), nullptr);
    EXPECT_EQ(girl->getCurrent(1)->getName(), "Speech");
    EXPECT_EQ(girl->getReferenceCount(), 1u) << "the finished actions let it go";
}

} // namespace
