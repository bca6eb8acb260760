// The toolkit's feedback: sounds, pulses and wobbles, eased moves, particle bursts and the
// loading screen.
#include "GameTest.h"

#include "app/Globals.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"
#include "toolkit/LoadingScreen.h"

using namespace engine;

namespace {

// The scene owns the layer and the node. Tests that replace the host build their own layer and
// sprite afterwards instead of using these two.
class FeedbackTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = runLayer();
        node = createSprite(layer, "setting_next.png", 300, 300);
    }
    Layer* layer = nullptr;
    Sprite* node = nullptr;
};

TEST_F(FeedbackTest, EachSoundPlaysItsFileOnceWithPlainSettings) {
    struct Case {
        void (*play)();
        const char* file;
    };
    const Case cases[] = {
        {TapSound, "Other button.mp3"},
        {TapButtonSound, "Tap button.mp3"},
        {PopupOpenSound, "window pop up open.mp3"},
        {PopupCloseSound, "window pop up close.mp3"},
        {PutSound, "put sound.mp3"},
        {ToolEntrySound, "tool entry.mp3"},
    };
    effects = 0; // the switch is not looked at: the effects volume silences them instead
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, so that the count of one below belongs to this sound alone.
        audio().clearCalls();
        c.play();
        auto calls = audio().callsTo("playEffect");
        // An ASSERT rather than an EXPECT, because calls[0] is read next and an empty list must
        // end the test here.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].file, c.file);
        EXPECT_FALSE(calls[0].loop);
        EXPECT_FLOAT_EQ(calls[0].pitch, 1.f);
        EXPECT_FLOAT_EQ(calls[0].pan, 0.f);
        EXPECT_FLOAT_EQ(calls[0].gain, 1.f);
        EXPECT_NE(calls[0].id, 0u); // the file is in the pack
    }
}

TEST_F(FeedbackTest, SparklesAreTheFourFilesFromTwoOnEquallyOften) {
    // The expected file number is the scripted value's remainder by four, plus two: 5 leaves 1 and
    // gives Sparkle 3. The last value leaves 3 and gives Sparkle 5; read as a signed 32-bit number
    // it would be -1 and its remainder negative.
    Random::script({0, 1, 2, 3, 4, 5, 6, 7, 4294967295u});
    for (int i = 0; i < 9; ++i) PlaySparkle();
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3",
                                                         "Sparkle 5.mp3", "Sparkle 2.mp3", "Sparkle 3.mp3",
                                                         "Sparkle 4.mp3", "Sparkle 5.mp3", "Sparkle 5.mp3"}));
    for (const auto& c : audio().callsTo("playEffect")) EXPECT_NE(c.id, 0u) << c.file;
}

TEST_F(FeedbackTest, TapEffectEndsAtTheDesignScaleWhateverTheNodeHad) {
    struct Case {
        Size window;
        float expected;
    };
    // The upright window expects the same 2.0 as the lying one of the same sides; neither 1536 /
    // 1024 = 1.5 nor 2048 / 768 = 2.67 would pass.
    for (const Case& c : {Case{{1024, 768}, 1.0f}, Case{{2048, 1536}, 2.0f}, Case{{1536, 2048}, 2.0f}}) {
        SCOPED_TRACE(c.window.width);
        HeadlessHost::Options o;
        o.frameSize = c.window;
        restartGame(o);
        Sprite* n = createSprite(runLayer(), "setting_next.png", 100, 100);
        // Starting at half size shows that the end scale is absolute: an effect that returned to
        // the node's own scale would end at 0.5.
        n->setScale(0.5f);
        TapEffect(n);
        EXPECT_EQ(n->getActionByTag(kTapEffectTag), nullptr); // the tag sits under the easing
        // At 60 frames a second, 23 frames are 0.383 s, so the effect must still run; the 24th
        // reaches 0.4 s and ends it.
        step(23);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        step(1); // 0.4 s
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(n->getScaleX(), c.expected);
        EXPECT_FLOAT_EQ(n->getScaleY(), c.expected);
    }
}

TEST_F(FeedbackTest, TheEndlessPulseAndTheSinglePulseCarryTheirTag) {
    // One beat is half a second up to 1.1 and half a second back to 1.0, so the 30 s further down
    // are thirty whole beats, after which the action must still be there.
    ScaleInOutEffect(node);
    ASSERT_NE(node->getActionByTag(kScaleInOutTag), nullptr);
    stepSeconds(0.5);
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    stepSeconds(0.5);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4);
    stepSeconds(30);
    EXPECT_NE(node->getActionByTag(kScaleInOutTag), nullptr);

    Sprite* once = createSprite(layer, "setting_menu.png", 50, 50);
    // The single pulse does not go around the node's own scale: from 0.3 it rises to 1.1 in 0.2 s
    // and then settles at 1.0, not at 0.3.
    once->setScale(0.3f);
    ScaleInOutEffectOnce(once);
    EXPECT_NE(once->getActionByTag(kScaleInOutTag), nullptr);
    stepSeconds(0.2);
    EXPECT_NEAR(once->getScaleX(), 1.1f, 1e-4);
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(once->getScaleX(), 1.0f);
    EXPECT_EQ(once->getNumberOfRunningActions(), 0u);
}

TEST_F(FeedbackTest, TheDelayedPulseKeepsOutOfAnotherPulseAndGoesAroundTheNodesOwnScale) {
    ScaleInOutEffect(node);
    // The node already carries a tagged pulse, so the delayed call adds nothing and the count
    // stays at one.
    ScaleInOutEffect(node, 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    Sprite* small = createSprite(layer, "setting_menu.png", 50, 50);
    // Unequal scales tell adding from multiplying. The peak is 0.1 above each axis, 0.6 and 0.5,
    // whereas a factor of 1.1 would give 0.55 and 0.44.
    small->setScale(0.5f, 0.4f);
    ScaleInOutEffect(small, 1.0f);
    EXPECT_EQ(small->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(small->getActionByTag(kScaleInOutTag), nullptr); // the tag is inside the delay's sequence
    stepSeconds(1.0);
    EXPECT_FLOAT_EQ(small->getScaleX(), 0.5f); // still waiting
    stepSeconds(0.5);
    EXPECT_NEAR(small->getScaleX(), 0.6f, 1e-4);
    EXPECT_NEAR(small->getScaleY(), 0.5f, 1e-4);
    stepSeconds(0.5);
    EXPECT_NEAR(small->getScaleX(), 0.5f, 1e-4);
    // Two seconds in, the node is back at rest, so 100.5 s are a hundred whole beats and a half
    // one, which ends at the peak. The tolerance is ten times wider than above because small time
    // errors add up over so many frames.
    stepSeconds(100.5); // a hundred pulses later it still goes on
    EXPECT_NEAR(small->getScaleX(), 0.6f, 1e-3);
    EXPECT_EQ(small->getNumberOfRunningActions(), 1u);

    // Once a single pulse has ended, the delayed one may start.
    Sprite* after = createSprite(layer, "setting_menu.png", 70, 70);
    ScaleInOutEffectOnce(after);
    // The single pulse takes 0.2 s up and 0.2 s down. Once it is over its tag is gone from the
    // node, so the one action counted below is the new pulse.
    stepSeconds(0.4);
    ScaleInOutEffect(after, 0.f);
    EXPECT_EQ(after->getNumberOfRunningActions(), 1u);
}

TEST_F(FeedbackTest, TheJellyWobbleLastsPointSixSecondsATimeAndEndsWhereItBegan) {
    // The axes move against each other by 0.1: first x 0.9 with y 1.1, then x 0.7 with y 1.3, then
    // home. With three parts of 0.2 s a wobble takes 0.6 s, and three wobbles take 1.8 s.
    node->setScale(0.8f, 1.2f);
    JellyEffect_three(node, 3);
    stepSeconds(0.2);
    EXPECT_NEAR(node->getScaleX(), 0.9f, 1e-4);
    EXPECT_NEAR(node->getScaleY(), 1.1f, 1e-4);
    stepSeconds(0.2);
    EXPECT_NEAR(node->getScaleX(), 0.7f, 1e-4);
    EXPECT_NEAR(node->getScaleY(), 1.3f, 1e-4);
    stepSeconds(1.4); // 1.8 s in all
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.2f);

    JellyEffect_three(node, 0); // no wobble at all
    step(2);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.8f);
}

TEST_F(FeedbackTest, TheEasedMoveWaitsItsDelayThenArrivesInASecond) {
    MoveToPositionEffect(node, Vec2(600, 100), 0.5f);
    // The delay of 0.5 s is 30 frames, so after 29 the node has not moved. The next 31 lead to
    // frame 60, halfway through the move, and the last 30 to its end at frame 90.
    step(29);
    EXPECT_EQ(node->getPosition(), Vec2(300, 300));
    step(31);
    // Easing decides how far the node has come by now, so the test asks only that it has left its
    // start.
    EXPECT_NE(node->getPosition(), Vec2(300, 300));
    step(30); // 1.5 s
    EXPECT_EQ(node->getPosition(), Vec2(600, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(FeedbackTest, APutAwayToolVanishesAsTheThingItStandsForComesBack) {
    Sprite* icon = createSprite(layer, "setting_menu.png", 296, 70);
    icon->setVisible(false);
    // The delay of 0.5 s and a glide of one second end on frame 90. Frame 89 is the last on which
    // the tool is still near its place and the icon still hidden.
    ToolBackToPositionEffect(node, icon, Vec2(296, 70), 0.5f);
    step(89);
    EXPECT_LT(node->getPosition().distance(Vec2(296, 70)), 0.5f); // glided back, not yet gone
    EXPECT_FALSE(icon->isVisible());
    step(1); // 1.5 s
    // The tool is not removed but parked far outside the window. The icon shows in the same frame,
    // so the player sees neither both of them nor a gap.
    EXPECT_EQ(node->getPosition(), Vec2(200000, 200000));
    EXPECT_TRUE(icon->isVisible());
}

TEST_F(FeedbackTest, AParticleBurstIsPlacedAndCanStopAtOnce) {
    // The two flags are "stop at once" and "remove when finished", and the last number is the z
    // order. This burst runs and removes itself; the second one below has both flags the other way
    // round.
    ParticleSystemQuad* going = AddParticle(layer, "eventPartical1.plist", Vec2(200, 300), false, true, 7);
    ASSERT_NE(going, nullptr);
    EXPECT_EQ(going->getParent(), layer);
    EXPECT_EQ(going->getPosition(), Vec2(200, 300));
    EXPECT_EQ(going->getLocalZOrder(), 7);
    EXPECT_TRUE(going->isAutoRemoveOnFinish());
    EXPECT_TRUE(going->isActive());
    RefPtr<ParticleSystemQuad> heldGoing(going); // kept to look at once the layer has let it go

    ParticleSystemQuad* stopped = AddParticle(layer, "eventPartical1.plist", Vec2(10, 10), true, false, 1);
    ASSERT_NE(stopped, nullptr);
    EXPECT_FALSE(stopped->isActive());
    EXPECT_FALSE(stopped->isAutoRemoveOnFinish());
    stepSeconds(10);
    EXPECT_EQ(stopped->getParent(), layer); // kept, though nothing is left of it
    EXPECT_EQ(going->getParent(), nullptr); // gone by itself once it had burnt out
}

TEST_F(FeedbackTest, AMissingParticleFileGivesNoBurstAndOneLine) {
    expectProblem("nothere.plist");
    EXPECT_EQ(AddParticle(layer, "nothere.plist", Vec2(1, 1), false, true, 1), nullptr);
    // The one child is the sprite from SetUp, so the failed burst left nothing in the layer.
    EXPECT_EQ(layer->getChildrenCount(), 1u);
}

// ---- Loading screen ----------------------------------------------------------------------

class LoadingScreenTest : public FeedbackTest {
protected:
    // Finds a sprite's picture by comparing texture pointers, which works because the cache hands
    // out the same texture for the same file. A null node or one that is not a sprite gives an
    // empty string, and a picture outside this list gives "other".
    std::string textureFileOf(Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        if (!s) return "";
        for (const char* f : {"Title_Engilsi.png", "Title_French.png", "Title_Arabic.png", "Title_Hindi.png",
                              "Title_Chinese(Simplified).png"})
            if (Director::getInstance()->getTextureCache()->addImage(f) == s->getTexture()) return f;
        return "other";
    }
};

TEST_F(LoadingScreenTest, TheTitleFollowsTheLanguage) {
    struct Case {
        int language;
        const char* title;
    };
    // The last three cases have no title: 35, zero and a negative number must be passed over
    // without a title node.
    const Case cases[] = {{13, "Title_Engilsi.png"},
                          {19, "Title_French.png"},
                          {2, "Title_Arabic.png"},
                          {21, "Title_Hindi.png"},
                          {54, "Title_Chinese(Simplified).png"},
                          {35, nullptr},
                          {0, nullptr},
                          {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageID = c.language;
        Node* parent = Layer::create();
        AddLoadingScreen(parent);
        Node* title = parent->getChildByTag(kLoadingTitleTag);
        if (!c.title) {
            EXPECT_EQ(title, nullptr);
            // Without a title the background and the spinner are still added.
            EXPECT_EQ(parent->getChildrenCount(), 2u);
            continue;
        }
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(textureFileOf(title), c.title);
    }
    // Every language with a title has its picture in the pack.
    for (int id : {54, 13, 19, 10, 15, 34, 41, 29, 26, 2, 21}) {
        // Asserted first, because the next line passes the name on to the texture cache.
        ASSERT_NE(loadingTitleFor(id), nullptr) << id;
        EXPECT_NE(Director::getInstance()->getTextureCache()->addImage(loadingTitleFor(id)), nullptr) << id;
    }
}

TEST_F(LoadingScreenTest, ItCoversEverythingAndStandsAtWindowCoordinates) {
    HeadlessHost::Options o;
    o.frameSize = Size(2048, 1536);
    restartGame(o);
    Layer* big = runLayer();
    // A child with a high z order of its own, to show that the loading screen still lies above it.
    createSprite(big, "setting_menu.png", 10, 10, 100000);
    LanguageID = 13;
    AddLoadingScreen(big);
    Node* background = big->getChildByTag(kLoadingBackgroundTag);
    Node* spinner = big->getChildByTag(kLoadingSpinnerTag);
    Node* title = big->getChildByTag(kLoadingTitleTag);
    ASSERT_TRUE(background && spinner && title);
    EXPECT_EQ(background->getLocalZOrder(), 455564566);
    EXPECT_EQ(background->getPosition(), Vec2(1024, 768));
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.f);
    EXPECT_EQ(spinner->getLocalZOrder(), 564646566);
    EXPECT_EQ(title->getLocalZOrder(), 564646566);
    EXPECT_EQ(spinner->getPosition(), Vec2(1024, 200)); // y without the design factor
    // As with the spinner, only x follows the window: y stays 550 and is not doubled to 1100,
    // though the scale is 2.
    EXPECT_EQ(title->getPosition(), Vec2(1024, 550));
    EXPECT_FLOAT_EQ(spinner->getScaleX(), 2.f);
    // Puts the children in z order, so that front() is the lowest one.
    big->sortAllChildren();
    EXPECT_EQ(big->getChildren().front()->getLocalZOrder(), 100000); // under all three
    stepSeconds(1.0);
    EXPECT_NEAR(spinner->getRotation(), 200.f, 1e-3); // 20 degrees every tenth of a second
}

TEST_F(LoadingScreenTest, OnTallScreensTheBackgroundIsWidened) {
    // Only x is stretched to 1.3 while y stays at 1.0, so the picture gets wider without getting
    // taller.
    isIphone5 = true;
    AddLoadingScreen(layer);
    Node* background = layer->getChildByTag(kLoadingBackgroundTag);
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->getScaleX(), 1.3f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.0f);
}

TEST_F(LoadingScreenTest, RemovingTakesOneOfEachTagAndSkipsWhatIsMissing) {
    LanguageID = 13;
    // Counted rather than assumed, since the layer already holds the sprite from SetUp.
    size_t before = layer->getChildrenCount();
    RemoveLoadingScreen(layer); // nothing to remove
    EXPECT_EQ(layer->getChildrenCount(), before);
    AddLoadingScreen(layer);
    AddLoadingScreen(layer);
    // Two screens of background, spinner and title make six nodes. Each removal takes one node per
    // tag, so three remain after the first and none after the second.
    EXPECT_EQ(layer->getChildrenCount(), before + 6);
    RemoveLoadingScreen(layer);
    EXPECT_EQ(layer->getChildrenCount(), before + 3);
    Node* spinner = layer->getChildByTag(kLoadingSpinnerTag);
    ASSERT_NE(spinner, nullptr);
    // The spinner that is left must still be turning: removing its twin may not stop it.
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
    RemoveLoadingScreen(layer);
    EXPECT_EQ(layer->getChildrenCount(), before);
    EXPECT_EQ(node->getParent(), layer);

    LanguageID = 35; // no title: the other two still go
    AddLoadingScreen(layer);
    RemoveLoadingScreen(layer);
    EXPECT_EQ(layer->getChildrenCount(), before);
}

} // namespace
