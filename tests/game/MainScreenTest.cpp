// The main screen played by taps: its timeline of locks, the two chains of a tap, the
// switches, the girls' random order, the back key and the share picture.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GameTest.h"

#include "PlayHelpers.h"
#include "app/Globals.h"
#include "app/PlayOptions.h"
#include "app/TransitionRoundFade.h"
#include "app/demoClass.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "levels/HiddenView.h"
#include "scenes/MainScreen.h"
#include "scenes/ParentGate.h"
#include "toolkit/ParticleSetup.h"
#include <csignal>
#include <sys/resource.h>

using namespace engine;
using playtest::onScreen;
using playtest::runningLayer;
namespace fs = std::filesystem;

namespace {

// Opens the main screen on a headless host and times its taps in frames counted from that opening.
// A test calls openAndMark() first, since stepTo(), unfoldMenu() and the times in the tests depend
// on _screen and _openedAt, which it sets.
class MainScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        prepare();
    }
    void TearDown() override {
        // The environment overrides go before the base class tears down, so they do not outlive
        // the test's own folder setup.
        _env.clear();
        GameTest::TearDown();
    }

    // What launch leaves behind, and a home of our own so that a share on this desktop
    // writes nowhere but the test's folder.
    void prepare() {
        // The two 44s enter the expected x of the unfolded menu, 66 - 2.5 * 44 = -44, so a change
        // here must be carried into the positions the timeline test checks.
        isIphone5 = true;
        I5_Width = 44;
        I5_Height = 44;
        SettingsStore::getInstance().setFloatForKey("Scale_Ratio", 1.0f);
        _home = tempDir() + "home";
        fs::create_directories(_home);
        _env.clear();
        _env.push_back(std::make_unique<playtest::ScopedEnv>("HOME", _home));
        _env.push_back(std::make_unique<playtest::ScopedEnv>("XDG_CONFIG_HOME", tempDir() + "config"));
    }

    // Runs a new scene and remembers its layer in _screen without taking ownership. The pointer is
    // good only while that scene lives, so tests that replace the scene look the new layer up
    // themselves.
    MainScreen* open() {
        Scene* scene = MainScreen::createScene();
        Director::getInstance()->runWithScene(scene);
        _screen = runningLayer<MainScreen>();
        return _screen;
    }

    void tapOn(Node* node) { host().tap(onScreen(node)); }
    // Steps to `seconds` after the screen was opened.
    void stepTo(double seconds) {
        // Works at 60 frames a second and adds 0.5 to round to the nearest frame: 1.05 s gives
        // 63.5, cut to frame 63. Without it a product such as 62.9999 would land one frame early.
        int target = static_cast<int>(seconds * 60.0 + 0.5);
        int now = static_cast<int>(Director::getInstance()->getTotalFrames() - _openedAt);
        // Time only goes forward: a target that has already passed steps nothing, so the times
        // within a test must rise. Frames stepped by stepSeconds() count too, because the position
        // is read from the director.
        if (target > now) step(target - now);
    }
    MainScreen* openAndMark() {
        MainScreen* m = open();
        // The mark is taken after the scene is running, so frames spent on opening it do not count
        // and second 0 is the finished opening.
        _openedAt = Director::getInstance()->getTotalFrames();
        return m;
    }

    // Matches the whole file name, so the space before the dot in "BRISELLA .mp3" matters. A count
    // of 0 may also mean a misspelt name, which is why tests pair such checks with one that
    // expects a sound.
    size_t played(const std::string& file) {
        auto e = effectsPlayed();
        return static_cast<size_t>(std::count(e.begin(), e.end(), file));
    }
    // Reads the event dispatcher's global switch, which covers keys as well as taps: the back key
    // test shows a key pressed while it is off being lost.
    bool inputOn() const { return Director::getInstance()->getEventDispatcher()->isEnabled(); }
    // Compared by pointer with a sprite's texture, so the checks rely on the cache handing back
    // the same object for the same file name.
    Texture2D* texture(const char* file) { return Director::getInstance()->getTextureCache()->addImage(file); }

    // Unfolds the menu at 1.2 s; it is open and input is back by 2.3 s.
    void unfoldMenu() {
        // The tap falls after input comes on at about 1 s, and 2.3 s is past both the input lock
        // and the button's own rest. A failing ASSERT here returns from this helper alone; the
        // calling test goes on.
        stepTo(1.2);
        tapOn(_screen->getSettingsButton());
        stepTo(2.3);
        ASSERT_EQ(_screen->getMenuOpen(), 1);
        ASSERT_TRUE(inputOn());
    }

    MainScreen* _screen = nullptr;
    uint64_t _openedAt = 0;
    std::string _home;
    std::vector<std::unique_ptr<playtest::ScopedEnv>> _env;
};

// Checks the state straight after creation, before any frame has been stepped, then follows the
// opening: input and the title's voice come on between 0.95 s and 1.05 s, and the play button has
// reached full size by 1.7 s.
TEST_F(MainScreenTest, CreationLeavesInputOffAndSetsTheScreenUp) {
    MainScreen* m = openAndMark();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(isMainScreen);
    EXPECT_TRUE(m->isTitleBusy());
    EXPECT_EQ(m->getMenuOpen(), 0);
    ASSERT_NE(ParticleObj, nullptr);
    EXPECT_EQ(ParticleObj->getParent(), m);
    EXPECT_EQ(ParticleObj->getLocalZOrder(), 1000);
    EXPECT_FLOAT_EQ(m->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(m->getBackground()->getScaleX(), 1.3f);
    EXPECT_EQ(m->getGirl1()->getTag(), 1);
    EXPECT_EQ(m->getGirl2()->getTag(), 2);
    // The two skeletons spell their idle animation with different capitals, and the comparison is
    // exact, so the names are not interchangeable.
    EXPECT_EQ(m->getGirl1()->getCurrent(1)->getName(), "Idle_EB");
    EXPECT_EQ(m->getGirl2()->getCurrent(1)->getName(), "idle_EB");
    // The folded menu sits behind the settings button, which the layer's squeeze brings
    // onto the screen.
    EXPECT_EQ(m->getMusicSwitch()->getScale(), 0.0f);
    EXPECT_EQ(m->getShareButton()->getPosition(), m->getSettingsButton()->getPosition());
    EXPECT_GT(onScreen(m->getSettingsButton()).x, 0.0f);
    EXPECT_TRUE(logs().contains("D/GoogleAnalyticsJni: called"));

    // One check just before and one just after the first second pin the moment to within 0.1 s,
    // and show that voice and input start together rather than at creation.
    stepTo(0.95);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(played("BRISELLA .mp3"), 0u);
    stepTo(1.05);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(played("BRISELLA .mp3"), 1u);
    EXPECT_EQ(audio().music().file, "MAIN SCREEN.mp3");
    EXPECT_TRUE(audio().music().loop);
    EXPECT_EQ(m->getTitle()->getPosition(), Vec2(520, 615));
    stepTo(1.7);
    EXPECT_FLOAT_EQ(m->getPlayButton()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(m->getPlayShadow()->getScale(), 1.0f);
}

enum class Target { Play, Title, Settings };
// What one tap may lead to. Each value has its own block of checks in the switch below, so a new
// value needs a block too, or its rows would pass without checking the result.
enum class Outcome { Nothing, Leaves, TitleBounces, MenuUnfolds };

// Runs a table of single taps, each in a freshly started game, so that a tap's locks cannot reach
// into the next row. Rows on both sides of a lock's end, such as 3.35 s and 3.5 s, show that the
// lock exists and when it lifts.
TEST_F(MainScreenTest, WhatATapDoesAlongTheTimeline) {
    struct Case {
        const char* what;
        double at;
        Target target;
        Outcome outcome;
    };
    const Case cases[] = {
        {"play while input is still off", 0.9, Target::Play, Outcome::Nothing},
        {"settings while input is still off", 0.9, Target::Settings, Outcome::Nothing},
        {"settings once input is on", 1.05, Target::Settings, Outcome::MenuUnfolds},
        {"play before it has popped in", 1.05, Target::Play, Outcome::Nothing},
        {"play once shown, while the title is spoken", 1.7, Target::Play, Outcome::Nothing},
        {"play just before the title lock ends", 3.35, Target::Play, Outcome::Nothing},
        {"play after the title lock", 3.5, Target::Play, Outcome::Leaves},
        {"title just before its lock ends", 3.35, Target::Title, Outcome::Nothing},
        {"title after its lock", 3.5, Target::Title, Outcome::TitleBounces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartGame(_options);
        // The sound and log records are emptied before opening, so the counts below belong to this
        // row alone.
        audio().clearCalls();
        logs().clear();
        MainScreen* m = openAndMark();
        stepTo(c.at);
        Node* target = c.target == Target::Play    ? static_cast<Node*>(m->getPlayButton())
                       : c.target == Target::Title ? static_cast<Node*>(m->getTitle())
                                                   : static_cast<Node*>(m->getSettingsButton());
        // Both values are read before the tap because the title may already be moving and has
        // spoken once by the later rows. At 3.5 s voices is 1, so a bounce must bring it to 2; at
        // 0.9 s it is still 0.
        const size_t titleActions = m->getTitle()->getNumberOfRunningActions();
        const size_t voices = played("BRISELLA .mp3");
        tapOn(target);

        switch (c.outcome) {
        case Outcome::Nothing:
            EXPECT_EQ(played("Other button.mp3"), 0u);
            EXPECT_EQ(played("BRISELLA .mp3"), voices);
            EXPECT_EQ(m->getMenuOpen(), 0);
            EXPECT_EQ(m->getTitle()->getNumberOfRunningActions(), titleActions);
            EXPECT_TRUE(isMainScreen);
            // An accepted play tap leaves the screen about 1 s later, so 1.2 s is long enough to
            // catch a tap that was accepted without a sound.
            stepSeconds(1.2);
            EXPECT_EQ(runningLayer<MainScreen>(), m);
            break;
        case Outcome::Leaves:
            EXPECT_EQ(played("Other button.mp3"), 1u);
            EXPECT_FALSE(isMainScreen);
            EXPECT_FALSE(inputOn());
            // The steps add up from the tap: at 0.9 s the screen is still there, at 1.1 s the fade
            // is running, and at 2.2 s the next level is shown with input back on.
            stepSeconds(0.9);
            EXPECT_EQ(runningLayer<MainScreen>(), m);
            stepSeconds(0.2);
            EXPECT_NE(dynamic_cast<TransitionRoundFade*>(Director::getInstance()->getRunningScene()), nullptr);
            stepSeconds(1.1);
            EXPECT_NE(runningLayer<HiddenView>(), nullptr);
            EXPECT_TRUE(inputOn());
            break;
        case Outcome::TitleBounces:
            // The bounce speaks the title again and adds one action to it. It locks only the
            // title, for between 2.7 s and 2.9 s, and leaves input on, unlike the play and
            // settings taps.
            EXPECT_EQ(played("BRISELLA .mp3"), voices + 1);
            EXPECT_TRUE(m->isTitleBusy());
            EXPECT_EQ(m->getTitle()->getNumberOfRunningActions(), titleActions + 1);
            EXPECT_TRUE(inputOn());
            stepSeconds(2.7);
            EXPECT_TRUE(m->isTitleBusy());
            stepSeconds(0.2);
            EXPECT_FALSE(m->isTitleBusy());
            break;
        case Outcome::MenuUnfolds:
            EXPECT_EQ(played("Other button.mp3"), 1u);
            EXPECT_EQ(m->getMenuOpen(), 1);
            EXPECT_FALSE(inputOn());
            // Input is off for 1 s after the menu changes, so 1.05 s is just past it, and by then
            // the three elements must have reached their places, 100 units apart in height.
            stepSeconds(1.05);
            EXPECT_TRUE(inputOn());
            EXPECT_EQ(m->getVoiceSwitch()->getPosition(), Vec2(66 - 2.5f * 44, 619));
            EXPECT_EQ(m->getMusicSwitch()->getPosition(), Vec2(66 - 2.5f * 44, 519));
            EXPECT_EQ(m->getShareButton()->getPosition(), Vec2(66 - 2.5f * 44, 419));
            EXPECT_FLOAT_EQ(m->getShareButton()->getScale(), 1.0f);
            break;
        }
    }
}

// The button has two locks of different length: the global input lock and its own longer rest. The
// tap at 2.25 s falls in the gap between them, so only the button's rest can be what refuses it.
TEST_F(MainScreenTest, TheSettingsButtonRestsForOnePointOneSecondsBetweenChanges) {
    MainScreen* m = openAndMark();
    stepTo(1.2);
    tapOn(m->getSettingsButton());
    EXPECT_EQ(m->getMenuOpen(), 1);
    // Input is back at 2.2 s, the button's own rest lasts until 2.3 s.
    stepTo(2.25);
    ASSERT_TRUE(inputOn());
    tapOn(m->getSettingsButton());
    EXPECT_EQ(m->getMenuOpen(), 1);
    // Still one sound: a refused tap is silent as well as without effect.
    EXPECT_EQ(played("Other button.mp3"), 1u);
    stepTo(2.4);
    tapOn(m->getSettingsButton());
    EXPECT_EQ(m->getMenuOpen(), 0);
    EXPECT_FALSE(inputOn());
    // The fold began at 2.4 s and turned input off again, so 1.1 s later both input and the folded
    // elements must be settled.
    stepTo(3.5);
    EXPECT_TRUE(inputOn());
    for (Sprite* s : {m->getMusicSwitch(), m->getVoiceSwitch(), m->getShareButton()}) {
        EXPECT_EQ(s->getScale(), 0.0f);
        EXPECT_EQ(s->getPosition(), m->getSettingsButton()->getPosition());
    }
}

// Elements are asked in two separate chains, and a hit in the first does not stop the second. One
// tap on a point shared by a girl and the play button must therefore trigger both, the girl first.
TEST_F(MainScreenTest, ATapOnAnElementOfEachChainAnswersBothFirstChainFirst) {
    MainScreen* m = openAndMark();
    // Past the title's lock, since before it the play button would ignore the tap and the second
    // chain would seem not to run.
    stepTo(3.6);
    // Girl 1 stands in front of the play button for this test.
    m->getGirl1()->setPosition(m->getPlayButton()->getPosition() - Vec2(0, 150));
    // Guards the setup: if the girl's box did not reach the button's centre 150 units above her,
    // the tap would hit the button alone and the test would prove nothing about the chains.
    ASSERT_TRUE(m->getGirl1()->getBoundingBox().containsPoint(m->getPlayButton()->getPosition()));
    audio().clearCalls();
    host().tap(onScreen(m->getPlayButton()));

    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"Girl_1_Tap.mp3", "Other button.mp3"}));
    // The girl's reaction stopped the sounds before the button's tap sound started.
    auto log = audio().callLog();
    auto stop =
        std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.find("stopAllEffects") == 0; });
    auto button = std::find_if(log.begin(), log.end(),
                               [](const std::string& l) { return l.find("Other button.mp3") != std::string::npos; });
    // The order matters because a stop coming second would cut off the button's sound. If no stop
    // was logged, its iterator is the end of the log and the comparison fails, as it should.
    EXPECT_LT(stop, button);
    EXPECT_EQ(m->getGirl1()->getCurrent(1)->getName(), "Tap");
    // An opacity of 254 instead of 255 marks an element that is resting after a tap. The
    // difference is not visible, and the music switch uses the same mark.
    EXPECT_EQ(m->getGirl1()->getOpacity(), 254);
    EXPECT_FALSE(isMainScreen);
}

// The first tap at 1.5 s is answered although the title is still locked, so the girls do not wait
// for it as the play button does. The rest then runs to 4.0 s: a tap at 3.9 s is refused, one at
// 4.1 s accepted.
TEST_F(MainScreenTest, AGirlAnswersOneTapAndRestsBeforeTheNext) {
    MainScreen* m = openAndMark();
    stepTo(1.5);
    tapOn(m->getGirl2());
    EXPECT_EQ(played("Girl_2_Tap.mp3"), 1u);
    EXPECT_EQ(m->getGirl2()->getCurrent(1)->getName(), "Tap");
    stepTo(3.9); // girl 2 rests 2.5 s
    tapOn(m->getGirl2());
    EXPECT_EQ(played("Girl_2_Tap.mp3"), 1u);
    stepTo(4.1);
    tapOn(m->getGirl2());
    EXPECT_EQ(played("Girl_2_Tap.mp3"), 2u);
    EXPECT_EQ(played("Girl_1_Tap.mp3"), 0u);
}

TEST_F(MainScreenTest, TwoTapsOnTheMusicSwitchWithinItsRestToggleItOnce) {
    MainScreen* m = openAndMark();
    unfoldMenu();
    AudioPlayer* player = AudioPlayer::getInstance();
    ASSERT_FLOAT_EQ(player->getBackgroundMusicVolume(), 1.0f);

    // The three taps fall around a rest of 1.1 s that starts here and ends at 3.6 s: 3.3 s is
    // inside it and 3.7 s is past it, when the opacity is back at 255.
    stepTo(2.5);
    tapOn(m->getMusicSwitch());
    EXPECT_EQ(music, 0);
    EXPECT_FLOAT_EQ(player->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(m->getMusicSwitch()->getTexture(), texture("setting_sound_of.png"));
    EXPECT_EQ(m->getMusicSwitch()->getOpacity(), 254);
    // The music goes on, silent.
    EXPECT_TRUE(player->isBackgroundMusicPlaying());

    stepTo(3.3); // within 1.1 s of the first tap
    tapOn(m->getMusicSwitch());
    EXPECT_EQ(music, 0);
    EXPECT_EQ(played("Other button.mp3"), 2u); // the settings button and the first tap

    stepTo(3.7);
    EXPECT_EQ(m->getMusicSwitch()->getOpacity(), 255);
    tapOn(m->getMusicSwitch());
    EXPECT_EQ(music, 1);
    EXPECT_FLOAT_EQ(player->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(m->getMusicSwitch()->getTexture(), texture("setting_sound_on.png"));
}

// The switches write the globals effects and music, and a new main screen reads its textures and
// volumes from them. Music is set by hand here, to show that the global alone is enough without a
// tap on the switch.
TEST_F(MainScreenTest, TheVoiceSwitchSilencesEffectsAndTheNextScreenRemembers) {
    MainScreen* m = openAndMark();
    unfoldMenu();
    tapOn(m->getVoiceSwitch());
    EXPECT_EQ(effects, 0);
    EXPECT_FLOAT_EQ(AudioPlayer::getInstance()->getEffectsVolume(), 0.0f);
    EXPECT_EQ(m->getVoiceSwitch()->getTexture(), texture("MS_vocal-off.png"));

    // A later main screen shows the choices of this run and keeps them.
    music = 0;
    Director::getInstance()->replaceScene(MainScreen::createScene());
    // The new scene gets two frames to become the running one before its layer is looked up.
    step(2);
    MainScreen* again = runningLayer<MainScreen>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getVoiceSwitch()->getTexture(), texture("MS_vocal-off.png"));
    EXPECT_EQ(again->getMusicSwitch()->getTexture(), texture("setting_sound_of.png"));
    EXPECT_FLOAT_EQ(AudioPlayer::getInstance()->getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(AudioPlayer::getInstance()->getBackgroundMusicVolume(), 0.0f);
}

// The switch turned off on the main screen keeps every level's music silent.
TEST_F(MainScreenTest, MusicSwitchedOffStaysSilentThroughTheLevels) {
    MainScreen* m = openAndMark();
    unfoldMenu();
    tapOn(m->getMusicSwitch());
    ASSERT_EQ(music, 0);
    audio().clearCalls();
    // Each level runs for 3 s, sampled every half second, so a level that raises the volume only
    // some time after it starts is caught as well.
    for (Scene* (*level)() : {&HiddenView::createScene, &CleaningView::createScene, &DecorationView::createScene}) {
        Director::getInstance()->replaceScene(level());
        for (int i = 0; i < 6; ++i) {
            stepSeconds(0.5);
            EXPECT_FLOAT_EQ(AudioPlayer::getInstance()->getBackgroundMusicVolume(), 0.0f);
        }
    }
    // Samples can miss a volume that is raised and lowered between two of them, so the calls
    // themselves are checked too. The log was cleared after the switch was tapped, which leaves
    // only what the levels asked for.
    for (const AudioCall& c : audio().callsTo("setBackgroundMusicVolume")) EXPECT_EQ(c.volume, 0.0f) << c.text;
}

// A draw picks entry draw % 3 + 1, and an entry already taken is drawn again. The draws are
// scripted to make the result exact, then taken from the system source to check that the three
// entries still come out once each.
TEST_F(MainScreenTest, TheRandomOrderOfTheGirlsIsAlwaysOneTwoThree) {
    // The screen draws four wobble times before the order; the order's draws follow.
    const std::vector<uint32_t> wobbles = {0, 0, 0, 0};
    struct Case {
        std::vector<uint32_t> draws;
        int expected[3];
    };
    // For 5, 2, 8, 0, 3: 5 gives 3, then 2 and 8 give 3 again and are refused, 0 gives 1, and 3
    // gives 1 and is refused. Only 2 is left, so the order is 3, 1, 2 although the script has run
    // out.
    const Case cases[] = {
        {{0, 1, 2}, {1, 2, 3}},
        {{2, 1, 0}, {3, 2, 1}},
        {{1, 1, 1, 4, 2}, {2, 3, 1}},        // repeats of an entry already taken are drawn again
        {{3, 6, 9, 1, 4, 7, 2}, {1, 2, 3}},  // values that differ but fall on the same entry
        {{4294967295u, 0, 0, 2}, {1, 3, 2}}, // the largest value
        {{5, 2, 8, 0, 3}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> script = wobbles;
        script.insert(script.end(), c.draws.begin(), c.draws.end());
        Random::script(script);
        logs().clear();
        Director::getInstance()->replaceScene(MainScreen::createScene());
        // No step comes before this check: the order is drawn while the scene is being created.
        // Nothing left over proves that the four wobble draws came first and that repeats really
        // used up draws.
        EXPECT_EQ(Random::scriptedLeft(), 0u);
        EXPECT_EQ(RandomCharacter[1], c.expected[0]);
        EXPECT_EQ(RandomCharacter[2], c.expected[1]);
        EXPECT_EQ(RandomCharacter[3], c.expected[2]);
        EXPECT_TRUE(logs().contains("D/engine: RandomCharacter-1==" + std::to_string(c.expected[0])));
        EXPECT_TRUE(logs().contains("D/engine: RandomCharacter-2==" + std::to_string(c.expected[1])));
        EXPECT_TRUE(logs().contains("D/engine: RandomCharacter-3==" + std::to_string(c.expected[2])));
        step();
    }

    // The system source, many times over.
    for (int i = 0; i < 50; ++i) {
        Director::getInstance()->replaceScene(MainScreen::createScene());
        // Slots 1 to 3 hold the order and slot 0 is not part of it, hence the range from + 1 up to
        // but not including + 4. Sorting makes the check independent of the order drawn.
        std::vector<int> got(RandomCharacter + 1, RandomCharacter + 4);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
        step();
    }

    // A source stuck on one value does not hang the screen.
    Random::scriptRepeating({7});
    Director::getInstance()->replaceScene(MainScreen::createScene());
    // Cleared before the checks, so the stuck source does not reach any later draw.
    Random::clearScript();
    std::vector<int> got(RandomCharacter + 1, RandomCharacter + 4);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RandomCharacter[1], 2);
}

// The back key is noted in the log and turns input off for about 1 s, but the scene stays. Another
// key is logged without the lock, which shows that the pause belongs to the back key.
TEST_F(MainScreenTest, TheBackKeyNeverLeavesTheScreen) {
    MainScreen* m = openAndMark();
    stepTo(0.5);
    host().keyTap(KeyCode::KEY_BACK); // input is still off: lost
    stepTo(1.5);
    // Searched without the log prefix, so a line from any source would count; the handler must not
    // have run at all.
    EXPECT_EQ(logs().count("onKeyReleased"), 0u);

    host().keyTap(KeyCode::KEY_BACK);
    EXPECT_EQ(logs().count("D/engine: onKeyReleased"), 1u);
    EXPECT_FALSE(inputOn());
    stepTo(2.6);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(runningLayer<MainScreen>(), m);
    // Checked besides the layer, since a transition scene could be running around the same layer.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m->getParent());

    // Another key does nothing more than the log line.
    host().keyTap(KeyCode::KEY_SPACE);
    EXPECT_EQ(logs().count("D/engine: onKeyReleased"), 2u);
    EXPECT_TRUE(inputOn());
}

// Stands in a plain node for the popup and sets the two globals that mark it as open. Tapping
// after 3.5 s matters: the play button would answer by then, so the popup alone can be what holds
// the tap back.
TEST_F(MainScreenTest, WhileTheLanguagePopupIsOpenTapsAreIgnoredAndAnyKeyClosesIt) {
    MainScreen* m = openAndMark();
    stepTo(3.6);
    Node* popup = Node::create();
    popup->retain(); // kept to look at once the screen has let it go
    m->addChild(popup, 100);
    MultiLanguage = popup;
    isMultiLanguagePopupOpen = true;

    tapOn(m->getPlayButton());
    EXPECT_EQ(played("Other button.mp3"), 0u);
    EXPECT_TRUE(isMainScreen);

    host().keyTap(KeyCode::KEY_SPACE);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(popup->getParent(), nullptr) << "still on the screen";
    // The one reference left is the test's own retain, so the screen has dropped its child and
    // kept no other hold on it. The release below then frees the node.
    EXPECT_EQ(popup->getReferenceCount(), 1u);
    popup->release();
    EXPECT_EQ(MultiLanguage, nullptr);
    EXPECT_FALSE(inputOn());
    stepSeconds(1.1);
    EXPECT_TRUE(inputOn());
    // A second key with nothing open is harmless.
    host().keyTap(KeyCode::KEY_BACK);
    EXPECT_EQ(runningLayer<MainScreen>(), m);
}

// Without a GL context the picture cannot be made: the share sheet is not offered a
// stale picture, and input comes back as usual.
TEST_F(MainScreenTest, ShareWithoutDrawingOffersNothing) {
    expectProblem("cannot save \"Image_Save.png\"");
    MainScreen* m = openAndMark();
    unfoldMenu();
    // The elements are hidden for the picture and must be shown again even when making it fails,
    // and the 4 s input lock runs as after a successful share: still off at 3.9 s, on at 4.1 s.
    tapOn(m->getShareButton());
    EXPECT_FALSE(FileUtils::getInstance().isFileExist("Image_Save.png"));
    EXPECT_TRUE(fs::is_empty(_home));
    EXPECT_FALSE(inputOn());
    for (Sprite* s : {m->getMusicSwitch(), m->getVoiceSwitch(), m->getShareButton(), m->getSettingsButton(),
                      m->getPlayButton(), m->getPlayShadow()})
        EXPECT_TRUE(s->isVisible());
    stepSeconds(3.9);
    EXPECT_FALSE(inputOn());
    stepSeconds(0.2);
    EXPECT_TRUE(inputOn());
}

// In kiosk mode the share sheet, a way out of the game, waits for the parent gate.
TEST_F(MainScreenTest, InKioskModeShareWaitsForTheParentGate) {
    setKioskMode(true);
    MainScreen* m = openAndMark();
    unfoldMenu();
    audio().clearCalls();
    tapOn(m->getShareButton());
    ASSERT_NE(ParentGate::current(), nullptr);
    EXPECT_EQ(ParentGate::current()->purpose(), ParentGate::Purpose::Share);
    // The gate needs touches itself, so the share must not have started its input lock, sound or
    // button action yet. They follow once the gate opens.
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(m->getShareButton()->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(effectsPlayed().empty());
    // The grown-up's gesture, and the share goes on as it would have.
    expectProblem("cannot save \"Image_Save.png\"");
    // Two fingers held in opposite corners of the 1024 by 768 design area. Separate ids keep them
    // apart as touches, and 3.1 s of holding opens the gate.
    host().touchBegin(Vec2(20, 750), HeadlessHost::Coords::Design, 1);
    host().touchBegin(Vec2(1000, 20), HeadlessHost::Coords::Design, 2);
    stepSeconds(3.1);
    EXPECT_EQ(ParentGate::current(), nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Other button.mp3"});
}

// ---- With drawing ----

class MainScreenPictureTest : public MainScreenTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        restartDrawing();
        prepare();
    }
    // Pictures for a person to look at, in the build tree.
    static std::string outputDir() { return picturesDir("main-screen-pictures"); }
    // The PNG's colour type: 2 for RGB, 6 for RGBA.
    static int pngColourType(const std::string& path) {
        std::string bytes = enginetest::readFile(path);
        // The colour type follows the 8-byte signature, the chunk's length and name (4 + 4), width
        // and height (4 + 4) and the bit depth (1), which makes offset 25. A shorter file gives
        // -1, which matches no colour type.
        return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
    }
    // Compares red, green and blue one by one and leaves alpha out. A difference equal to the
    // tolerance still counts as near.
    static bool near(Image::Pixel a, Image::Pixel b, int tolerance = 12) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
};

// Takes one picture of the squeezed screen and one through the share button, then compares the
// same scene points in both. Without a GL context it is skipped, as there would be no pixels to
// compare.
TEST_F(MainScreenPictureTest, TheSharedPictureIsTheScreenWithoutItsMenuAtFullHeight) {
    if (!host().hasGL()) GTEST_SKIP() << "no EGL context on this machine";
    MainScreen* m = openAndMark();
    unfoldMenu();
    stepTo(3.0);
    // A banner has squeezed the scene towards its top edge.
    Scene* scene = Director::getInstance()->getRunningScene();
    SettingsStore::getInstance().setFloatForKey("Scale_Ratio", 0.9f);
    // Anchored at the top, a height scale of 0.9 leaves the lowest tenth, about 77 of 768 rows,
    // empty. The share has to undo this for its picture and then put it back.
    scene->setAnchorPoint(Vec2(0.5f, 1.0f));
    scene->setScaleY(0.9f);
    step();

    // The screen as the child sees it, menu and all, for comparison.
    RenderTexture* shown = RenderTexture::create(1024, 768);
    // Cleared to opaque black, which is the colour the empty strip is compared with further down.
    shown->beginWithClear(0, 0, 0, 1);
    scene->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    shown->end();
    std::unique_ptr<Image> screen = shown->newImage();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->saveToPath(outputDir() + "/main-screen.png", false));

    tapOn(m->getShareButton());
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.9f) << "the banner's scale is not restored";
    const std::string saved = FileUtils::getInstance().writablePathFor("Image_Save.png");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(pngColourType(saved), 2) << "not RGB";
    std::unique_ptr<Image> picture = Image::loadFromFile("Image_Save.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 1024);
    EXPECT_EQ(picture->getHeight(), 768);
    fs::copy_file(saved, outputDir() + "/share-picture.png", fs::copy_options::overwrite_existing);

    // Where each hidden element is on the screen, the picture shows what lies behind it.
    // A point of the scene seen on a picture of it squeezed by scaleY about its top edge
    // (image rows run from the top).
    auto pixelUnder = [](const Image& img, Vec2 p, float scaleY) {
        // Scene heights count from the bottom and image rows from the top, so y is turned over
        // before it is scaled. A point at y = 418 lies 350 below the top: about row 315 on the
        // squeezed screen and row 350 in the shared picture.
        return img.pixelAt(static_cast<int>(p.x), static_cast<int>((768 - p.y) * scaleY));
    };
    for (Sprite* s :
         {m->getSettingsButton(), m->getVoiceSwitch(), m->getMusicSwitch(), m->getShareButton(), m->getPlayButton()}) {
        // Converting back into the scene's own space removes the banner's squeeze, so one point
        // serves both pictures and only the scale passed to pixelUnder differs.
        Vec2 inScene = scene->convertToNodeSpace(onScreen(s));
        Image::Pixel shownPx = pixelUnder(*screen, inScene, 0.9f);
        Image::Pixel savedPx = pixelUnder(*picture, inScene, 1.0f);
        EXPECT_FALSE(near(shownPx, savedPx))
            << "the element at (" << inScene.x << ", " << inScene.y << ") is in the picture";
    }
    // Full height: the bottom rows hold the room's background, not the empty strip the
    // banner leaves on the screen.
    Image::Pixel bottomOnScreen = screen->pixelAt(512, 760);
    Image::Pixel bottomInPicture = picture->pixelAt(512, 760);
    EXPECT_TRUE(near(bottomOnScreen, Image::Pixel{0, 0, 0, 255}, 2));
    EXPECT_FALSE(near(bottomInPicture, Image::Pixel{0, 0, 0, 255}, 20));

    // Everything is back on the screen, input rests for 4 s.
    for (Sprite* s : {m->getMusicSwitch(), m->getVoiceSwitch(), m->getShareButton(), m->getSettingsButton(),
                      m->getPlayButton(), m->getPlayShadow()})
        EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(inputOn());

    // No share sheet on this desktop: the picture is in the home folder (no pictures
    // folder is configured), named by the date, with a line saying where.
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(_home)) copies.push_back(e.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].extension(), ".png");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the name changes with the date.
    EXPECT_EQ(copies[0].filename().string().rfind("Brisella 20", 0), 0u) << copies[0];
    EXPECT_EQ(enginetest::readFile(copies[0].string()), enginetest::readFile(saved));
    EXPECT_EQ(logs().count("I/share: the picture was saved to \"" + copies[0].string() + "\""), 1u);
}

// ---- The desktop's copy of a shared picture ----

class ShareCopyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        _home = tempDir() + "home";
        _config = tempDir() + "config";
        fs::create_directories(_home);
        _env.push_back(std::make_unique<playtest::ScopedEnv>("HOME", _home));
        _env.push_back(std::make_unique<playtest::ScopedEnv>("XDG_CONFIG_HOME", _config));
        const std::string picture = FileUtils::getInstance().writablePathFor("Image_Save.png");
        enginetest::writeFile(picture, "picture bytes");
    }
    void TearDown() override {
        _env.clear();
        GameTest::TearDown();
    }
    // Writes the desktop's folder settings where XDG_CONFIG_HOME points. SetUp does not create
    // that folder, so writeFile has to.
    void userDirs(const std::string& contents) { enginetest::writeFile(_config + "/user-dirs.dirs", contents); }

    std::string _home, _config;
    std::vector<std::unique_ptr<playtest::ScopedEnv>> _env;
};

TEST_F(ShareCopyTest, ThePictureGoesToThePicturesFolderElseHome) {
    struct Case {
        const char* what;
        const char* userDirs;       // null: no file
        const char* makeFolder;     // under home, or null
        const char* expectedFolder; // under home ("" for home itself)
    };
    // The folder named in the settings counts only if it is absolute and exists. The relative row
    // creates Pictures under home and still expects home, so such a path is ignored, not resolved;
    // the last row shows that another kind of folder is not used instead.
    const Case cases[] = {
        {"no user-dirs file", nullptr, nullptr, ""},
        {"pictures under home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder",
         "Bilder"},
        {"indented, among comments", "# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"$HOME/Pics\"\n", "Pics",
         "Pics"},
        {"a folder that is not there", "XDG_PICTURES_DIR=\"$HOME/Gone\"\n", nullptr, ""},
        {"pictures switched off (the home folder)", "XDG_PICTURES_DIR=\"$HOME/\"\n", nullptr, ""},
        {"a relative path", "XDG_PICTURES_DIR=\"Pictures\"\n", "Pictures", ""},
        {"no pictures line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Music", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Home is emptied and the settings removed before each row, so a folder made for an
        // earlier row cannot turn up as this row's target.
        for (const auto& e : fs::directory_iterator(_home)) fs::remove_all(e.path());
        fs::remove_all(_config);
        if (c.userDirs) userDirs(c.userDirs);
        if (c.makeFolder) fs::create_directories(_home + "/" + c.makeFolder);
        logs().clear();

        std::string copy = demoClass::copySharePictureToPictures();
        ASSERT_FALSE(copy.empty());
        fs::path expected = fs::path(_home) / c.expectedFolder;
        // Both sides are made canonical because "$HOME/" and an empty expected folder leave a
        // trailing slash that a plain comparison would count as a difference.
        EXPECT_EQ(fs::canonical(fs::path(copy).parent_path()), fs::canonical(expected));
        EXPECT_EQ(enginetest::readFile(copy), "picture bytes");
        EXPECT_EQ(logs().count("I/share: the picture was saved to \"" + copy + "\""), 1u);
    }
}

// The copies are named by the date, so two made within one second would get the same name. The
// second must choose another one instead of replacing the first.
TEST_F(ShareCopyTest, TwoSharesInOneSecondKeepBothPictures) {
    std::string first = demoClass::copySharePictureToPictures();
    std::string second = demoClass::copySharePictureToPictures();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(ShareCopyTest, WithNowhereToGoThePictureStaysAndOneLineSaysSo) {
    // This HOME lies over the one from SetUp and its folder is never created. With no settings
    // file either, both possible targets are gone.
    _env.push_back(std::make_unique<playtest::ScopedEnv>("HOME", tempDir() + "no-such-home"));
    expectProblem("there is no pictures or home folder");
    EXPECT_EQ(demoClass::copySharePictureToPictures(), "");
    EXPECT_TRUE(FileUtils::getInstance().isFileExist("Image_Save.png"));
}

TEST_F(ShareCopyTest, ACopyThatCannotBeFinishedLeavesNoHalfPicture) {
    // A full disk in the middle of the copy (writes past 5 bytes fail).
    expectProblem("could not be copied");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the copy can handle, so this must come before the
    // limit is lowered.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // afterwards. The picture has 13 bytes, so the copy breaks off part way.
    small.rlim_cur = 5;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string copy = demoClass::copySharePictureToPictures();
    // The limit is lifted before the checks, since until then any file the process writes would be
    // cut at 5 bytes too.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(copy, "");
    // An empty home means that the part already written was removed, not merely that the call
    // reported failure.
    EXPECT_TRUE(fs::is_empty(_home));
}

TEST_F(ShareCopyTest, AFolderOfTheRunTakesTheCopyInsteadOfTheUsersOwn) {
    const std::string run = tempDir() + "run";
    fs::create_directories(run);
    demoClass::setShareFolder(run);
    const std::string copy = demoClass::copySharePictureToPictures();
    // The folder is a static setting shared by the tests, so it is reset before the ASSERT, which
    // could leave the test early.
    demoClass::setShareFolder("");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(fs::canonical(fs::path(copy).parent_path()), fs::canonical(run));
    // Home exists and would have been taken otherwise, so its being empty shows that the set
    // folder comes first and that no second copy is made.
    EXPECT_TRUE(fs::is_empty(_home));
}

TEST_F(ShareCopyTest, WithoutAPictureNothingIsCopied) {
    fs::remove(FileUtils::getInstance().writablePathFor("Image_Save.png"));
    expectProblem("could not be copied");
    EXPECT_EQ(demoClass::copySharePictureToPictures(), "");
    // The target must not be left with an empty file, which could happen if it were created before
    // the source was opened.
    EXPECT_TRUE(fs::is_empty(_home));
}

} // namespace
