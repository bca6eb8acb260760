// The helping hand in the three levels, played as a child who stops playing does: frames
// stepped with no touch, the recording player and the nodes as witnesses. And what a child
// who goes on playing gets from it: nothing, down to the scale of the node that pulsed.
#include "GameTest.h"

#include <algorithm>
#include <functional>

#include "app/PlayOptions.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "levels/HiddenView.h"
#include "room/HelpingHand.h"

using namespace engine;

namespace {

class HelpingHandTest : public GameTest {
protected:
    template <class T> T* enter() {
        Scene* scene = T::createScene();
        auto* level = dynamic_cast<T*>(scene->getChildren().at(0));
        Director::getInstance()->runWithScene(scene);
        step();
        return level;
    }
    Vec2 onScreen(Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    void tap(const Vec2& p) {
        host().touchBegin(p);
        step();
        host().touchEnd(p);
        step();
    }
    size_t times(const std::string& file) {
        auto played = effectsPlayed();
        return size_t(std::count(played.begin(), played.end(), file));
    }
    const std::vector<HelpingHand::Record>& records() { return HelpingHand::history(); }
    // The prompts after a quiet spell only.
    std::vector<HelpingHand::Record> prompts() {
        std::vector<HelpingHand::Record> out;
        for (const auto& r : records())
            if (r.kind == "quiet") out.push_back(r);
        return out;
    }
};

// Each level's first prompt: its instruction again, and the first thing to touch pulsing.
TEST_F(HelpingHandTest, AfterTwelveQuietSecondsEachLevelSaysItsInstructionAgainAndPulsesTheNextThing) {
    struct Case {
        const char* level;
        std::function<LevelFrame*()> enter;
        std::function<Node*(LevelFrame*)> target;
        std::function<const char*(LevelFrame*)> voice;
    };
    const Case cases[] = {
        {"HiddenView", [this] { return enter<HiddenView>(); },
         [](LevelFrame* l) -> Node* { return static_cast<HiddenView*>(l)->getSlot(1); },
         [](LevelFrame* l) { return l->openingVoice(); }},
        {"CleaningView", [this] { return enter<CleaningView>(); },
         [](LevelFrame* l) -> Node* { return static_cast<CleaningView*>(l)->panel(1).hintIcon; },
         [](LevelFrame*) { return CleaningView::instructionVoice(CleaningView::kRubbish); }},
        {"DecorationView", [this] { return enter<DecorationView>(); },
         [](LevelFrame* l) -> Node* { return static_cast<DecorationView*>(l)->getButton(1); },
         [](LevelFrame* l) { return l->openingVoice(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        HelpingHand::clearHistory();
        audio().clearCalls();
        LevelFrame* level = c.enter();
        Node* target = c.target(level);
        ASSERT_NE(target, nullptr);
        const float scale = target->getScaleX();
        stepSeconds(11.8);
        const char* voice = c.voice(level);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(times(voice), 1u);
        EXPECT_TRUE(records().empty());
        stepSeconds(0.5);
        EXPECT_EQ(times(voice), 2u);
        ASSERT_EQ(records().size(), 1u);
        EXPECT_EQ(records()[0].scene, c.level);
        EXPECT_EQ(records()[0].kind, "quiet");
        EXPECT_EQ(records()[0].voice, voice);
        EXPECT_GT(target->getScaleX(), scale);
        // Three beats, then the node is as it was.
        stepSeconds(3 * 2 * HelpingHand::kPulseHalf);
        EXPECT_FLOAT_EQ(target->getScaleX(), scale);
        EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
        // Again after a longer spell, once more after a longer one still, then no more.
        stepSeconds(200);
        ASSERT_EQ(records().size(), 3u);
        EXPECT_NEAR(records()[1].frame / 60.0 - records()[0].frame / 60.0, 24.0, 0.1);
        EXPECT_NEAR(records()[2].frame / 60.0 - records()[1].frame / 60.0, 48.0, 0.1);
        EXPECT_EQ(times(voice), 4u);
    }
}

// The child touches while the thing pulses: the pulse stops at once and the touch meets
// the node as the level left it (the cleaning level's open icon stands at exactly 1.0).
TEST_F(HelpingHandTest, ATouchDuringThePulseFindsTheNodeAsItWas) {
    CleaningView* cleaning = enter<CleaningView>();
    stepSeconds(12.3);
    Sprite* hand = cleaning->panel(1).hintIcon;
    ASSERT_NE(hand->getScaleX(), 1.0f) << "pulsing";
    host().touchBegin(Vec2(296, 75));
    step();
    EXPECT_EQ(cleaning->currentTool(), CleaningView::kRubbish);
    host().touchEnd(Vec2(296, 75));
    step();
    EXPECT_EQ(hand->getScaleX(), 1.0f);
    EXPECT_EQ(cleaning->openTask(), CleaningView::kRubbish);

    // A decoration button that pulses takes the touch: it runs no action of its own.
    DecorationView* decoration = enter<DecorationView>();
    stepSeconds(12.3);
    ASSERT_GT(decoration->getButton(1)->getNumberOfRunningActions(), 0u);
    tap(onScreen(decoration->getButton(1)));
    EXPECT_TRUE(decoration->isTouched(1));
    EXPECT_EQ(decoration->getVariant(1), 2);
}

// Any touch starts the quiet spell again; a prompt waits for quiet and for input.
TEST_F(HelpingHandTest, APromptWaitsForAQuietSpellForSilenceAndForInput) {
    HiddenView* level = enter<HiddenView>();
    for (int i = 0; i < 4; ++i) {
        stepSeconds(10);
        tap(Vec2(500, 600)); // the wall: nothing there
    }
    EXPECT_TRUE(prompts().empty());
    // An effect that is still sounding at 12 s holds the prompt back until it is over.
    stepSeconds(11.9);
    const unsigned long_sound = AudioPlayer::getInstance()->playEffect("MAIN SCREEN.mp3", true);
    stepSeconds(3);
    EXPECT_TRUE(prompts().empty());
    AudioPlayer::getInstance()->stopEffect(long_sound);
    step(2);
    ASSERT_EQ(prompts().size(), 1u);
    // Input off (a find's lock): no prompt until it is back on.
    tap(onScreen(level->getObject(2)));
    stepSeconds(11.5);
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    stepSeconds(3);
    EXPECT_EQ(prompts().size(), 1u);
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    step(2);
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_EQ(prompts()[1].node, "HiddenObject_Panel_shadow_1.png") << "object 2 is found, 1 is not";
}

// The soft sound comes only for a child who has searched a whole quiet spell in vain,
// one at a time; a find puts the room back to silence.
TEST_F(HelpingHandTest, AWrongTapSoundsSoftlyOnlyAfterAQuietSpellWithoutAFind) {
    HiddenView* level = enter<HiddenView>();
    const Vec2 wall(500, 600);
    for (double t = 0; t < 11; t += 1) {
        stepSeconds(0.9);
        tap(wall);
    }
    EXPECT_EQ(times(HiddenView::kWrongTapSound), 0u);
    stepSeconds(2.5);
    tap(wall);
    EXPECT_EQ(times(HiddenView::kWrongTapSound), 1u);
    tap(wall); // still sounding
    EXPECT_EQ(times(HiddenView::kWrongTapSound), 1u);
    stepSeconds(2);
    tap(wall);
    EXPECT_EQ(times(HiddenView::kWrongTapSound), 2u);
    ASSERT_FALSE(records().empty());
    EXPECT_EQ(records().back().kind, "wrong");
    // After a find, silence again for a quiet spell.
    stepSeconds(2);
    tap(onScreen(level->getObject(1)));
    stepSeconds(2.5);
    tap(wall);
    EXPECT_EQ(times(HiddenView::kWrongTapSound), 2u);
}

// The girl beside the open instruction says it again when tapped, unless she still says it.
TEST_F(HelpingHandTest, TheGirlBesideTheInstructionSaysItAgain) {
    CleaningView* level = enter<CleaningView>();
    const char* voice = CleaningView::instructionVoice(CleaningView::kRubbish);
    SkeletonNode* girl = level->panel(1).character;
    ASSERT_NE(girl, nullptr);
    const Vec2 onGirl = girl->getParent()->convertToWorldSpace(girl->getBoundingBox().origin +
                                                               Vec2(girl->getBoundingBox().size.width / 2, 20));
    stepSeconds(1.5);
    tap(onGirl); // the first instruction still plays
    EXPECT_EQ(times(voice), 1u);
    AudioPlayer::getInstance()->stopEffect(level->voiceId());
    tap(onGirl);
    EXPECT_EQ(times(voice), 2u);
    EXPECT_TRUE(AudioPlayer::getInstance()->isEffectSounding(level->voiceId())) << "kept as the instruction voice";
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].kind, "girl");
    EXPECT_EQ(girl->getCurrent(1)->getName(), "Speech");
}

// --no-hints, or the stored setting, and a level is as it always was: no timer, no prompt.
TEST_F(HelpingHandTest, TheHostOrTheStoredSettingTurnsItOff) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "--no-hints" : "the setting");
        if (way == 0) setHelpingHandAllowed(false);
        else SettingsStore::getInstance().setBoolForKey(kHelpingHandKey, false);
        EXPECT_FALSE(helpingHandOn());
        HiddenView* level = enter<HiddenView>();
        EXPECT_FALSE(level->helpingHand().isOn());
        EXPECT_FALSE(level->isScheduled("HelpingHand"));
        stepSeconds(100);
        tap(Vec2(500, 600));
        EXPECT_TRUE(records().empty());
        EXPECT_EQ(times(HiddenView::kWrongTapSound), 0u);
        setHelpingHandAllowed(true);
    }
    SettingsStore::getInstance().setBoolForKey(kHelpingHandKey, true);
    EXPECT_TRUE(helpingHandOn());
}

} // namespace
