// The frame the levels share, through two small levels of its own (one in the cleaning
// level's form, one in the decoration level's) and the hidden-object form: creation,
// buttons, the touch point, input lock and back key, sounds, girls and the well-done layer.
#include "GameTest.h"

#include <cstdlib>
#include <filesystem>

#include "app/Globals.h"
#include "app/TransitionRoundFade.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "room/LevelFrame.h"
#include "room/Room.h"
#include "scenes/MainScreen.h"
#include "toolkit/Factories.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

// A level with nothing of its own: the frame's creation steps around the room, and a
// touch handler that does what every level does with the frame's pieces.
class FrameLevel : public LevelFrame {
public:
    explicit FrameLevel(RoomLevel level) : LevelFrame(level) {}
    // The engine's two-step creation: a level whose init() fails is deleted and gives nullptr. A
    // good one goes to the autorelease pool, so the caller has to add it to a parent if it is to
    // outlast the pool's next draining.
    static FrameLevel* create(RoomLevel level) {
        auto* l = new FrameLevel(level);
        if (l->init()) return static_cast<FrameLevel*>(l->autorelease());
        delete l;
        return nullptr;
    }
    bool init() override {
        if (!initLevel()) return false;
        // The one-second timers set in init() count from creation and fall due in the 60th frame,
        // which is why the tests below step 59 frames and then one more.
        scheduleOnce(&LevelFrame::Start_Vocal, 1.0f);
        if (getLevel() != RoomLevel::Cleaning) scheduleOnce(&LevelFrame::Entry_Sound, 1.0f);
        room = buildRoom(this, getLevel());
        // The panel waits at y -260, below the screen, until the entry slide brings it up to y 60.
        // The cleaning form makes no panel here.
        if (getLevel() != RoomLevel::Cleaning)
            bottomPanel = createSprite(this, "HiddenObject_Panel.png", Vec2(POSX * 510, POSY * -260), 20);
        createMenuButton();
        createNextButton();
        scheduleOnce(&LevelFrame::EnabledKeyBack, 1.0f);
        listenToTouches();
        // Comes after the room is built because it works on the room's sprites. It depends on
        // isIphone5, so a test has to set that global before it creates the level.
        if (isIphone5 && getLevel() != RoomLevel::Cleaning) applyWideScreen(this, room);
        return true;
    }
    bool onTouchBegan(Touch* touch, Event*) override {
        // Must come first: tapGirls() and hits() work from the stored point, not from the touch,
        // and would otherwise answer for the previous tap.
        updateTouchPoint(touch);
        tapGirls();
        // The girls were already asked above, so they still react while either flag keeps the rest
        // of the level from answering.
        if (touchLock || layerShown) return true;
        if (hits(menuButton)) leaveByMenu();
        // Returning true claims the touch, so that its moves and its end are delivered too.
        return true;
    }
    using LevelFrame::hits;
    using LevelFrame::leaveByMenu;
    RoomSprites room;
};

class LevelFrameTest : public GameTest {
protected:
    // Runs the level's scene directly, without a transition. The scene owns the level and the
    // pointer kept here does not, so it is good only as long as that scene lives.
    FrameLevel* enter(RoomLevel which) {
        Scene* scene = Scene::create();
        level = FrameLevel::create(which);
        scene->addChild(level);
        Director::getInstance()->runWithScene(scene);
        return level;
    }
    // Where a node's box is centred, in window coordinates.
    Vec2 centreOnScreen(Node* n) {
        Rect b = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace(Vec2(b.getMidX(), b.getMidY()));
    }
    // While a change is under way the running scene is the transition object itself; afterwards it
    // is the scene that was changed to. The cast tells the two apart.
    bool changingScene() {
        return dynamic_cast<TransitionRoundFade*>(Director::getInstance()->getRunningScene()) != nullptr;
    }
    bool onMainScreen() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && s->getChildrenCount() == 1 && dynamic_cast<MainScreen*>(s->getChildren()[0]);
    }
    // Taps and idle animations play on track 1. An empty string stands for a track with nothing on
    // it, so the tests need no null check.
    std::string track1(SkeletonNode* girl) {
        TrackEntry* e = girl->getCurrent(1);
        return e ? e->getName() : "";
    }
    FrameLevel* level = nullptr;
};

struct LevelCase {
    RoomLevel level;
    // Used in trace messages and in the names of the saved pictures.
    const char* name;
};
// The order matters: the picture test at the end takes the second and third entries by position.
const LevelCase kAllLevels[] = {
    {RoomLevel::Hidden, "hidden"}, {RoomLevel::Cleaning, "cleaning"}, {RoomLevel::Decoration, "decoration"}};

TEST_F(LevelFrameTest, EachLevelHasItsButtonsWhereItsTableSays) {
    struct Case {
        RoomLevel level;
        Vec2 menu;
        int menuZ;
        float menuScaleX;
        bool next;
    };
    // The globals are set before the levels are made, because the positions are worked out during
    // creation.
    isIphone5 = true;
    I5_Width = 44;
    // On the wide screen the menu moves left by 44, 50 to 6, and the next button right, 950 to
    // 994. The cleaning level is not pressed together, so its button stays at 50 and is itself
    // narrowed to 0.85.
    const Case cases[] = {{RoomLevel::Hidden, {50 - 44, 720}, 20, 1.f, true},
                          {RoomLevel::Cleaning, {50, 720}, 20, 0.85f, false},
                          {RoomLevel::Decoration, {53 - 44, 718}, 10, 1.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        // The level is looked at without a scene or a frame: what is checked here is settled by
        // create() alone.
        FrameLevel* l = FrameLevel::create(c.level);
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->getMenuButton(), nullptr);
        EXPECT_EQ(l->getMenuButton()->getPosition(), c.menu);
        EXPECT_EQ(l->getMenuButton()->getLocalZOrder(), c.menuZ);
        EXPECT_FLOAT_EQ(l->getMenuButton()->getScaleX(), c.menuScaleX);
        EXPECT_FLOAT_EQ(l->getMenuButton()->getScaleY(), 1.f);
        EXPECT_EQ(l->getNextButton() != nullptr, c.next);
        if (c.next) {
            EXPECT_EQ(l->getNextButton()->getPosition(), Vec2(950 + 44, 720));
            EXPECT_EQ(l->getNextButton()->getLocalZOrder(), 20);
            EXPECT_FLOAT_EQ(l->getNextButton()->getScaleX(), 0.f);
        }
        // Only the cleaning level's room keeps its width.
        EXPECT_FLOAT_EQ(l->getScaleX(), c.level == RoomLevel::Cleaning ? 1.f : 0.85f);
    }
}

// The next button is hidden by scale, not by removing it. At scale 0 its box has no area, so a tap
// on the exact position still misses.
TEST_F(LevelFrameTest, AButtonAtScaleZeroTakesNoTouchEvenOnItsPosition) {
    enter(RoomLevel::Hidden);
    Sprite* next = level->getNextButton();
    host().tap(next->getPosition());
    EXPECT_EQ(level->getTouchPoint(), next->getPosition());
    EXPECT_FALSE(level->hits(next));
    // No new tap is needed: hits() uses the stored touch point, so giving the button its size is
    // enough to change the answer.
    next->setScale(designScale());
    EXPECT_TRUE(level->hits(next));
    // Null is simply not hit, so a handler may ask about a button that its level does not have.
    EXPECT_FALSE(level->hits(nullptr));

    // A picture inside a panel is tested where the panel shows it.
    Sprite* panel = level->getBottomPanel();
    panel->setPosition(510, 300);
    // The picture's position is counted from the panel's lower left corner. With the panel at
    // (510, 300) that corner lies at (10, 240), so (150, 60) inside it shows at (160, 300).
    Sprite* inside = createSprite(panel, "HiddenObject_Panel_shadow_1.png", Vec2(150, 60), 3);
    host().tap(level->convertToWorldSpace(panel->convertToWorldSpace(inside->getPosition())));
    EXPECT_EQ(level->getTouchPoint(), Vec2(160, 300));
    EXPECT_TRUE(level->hits(inside));
    // These are the picture's coordinates inside the panel. Taken for level coordinates they would
    // give a false hit here.
    host().tap(Vec2(150, 60));
    EXPECT_FALSE(level->hits(inside));
}

TEST_F(LevelFrameTest, TheTouchPointIsInTheLevelsOwnSpaceAndEveryEndIsLogged) {
    isIphone5 = true; // the layer is pressed together about the centre
    enter(RoomLevel::Decoration);
    // Level x 100 shows at 512 + (100 - 512) * 0.85 = 161.8. The touch comes in window coordinates
    // and has to be turned back into 100; y is not pressed and stays 300.
    host().touchBegin(Vec2(512 + (100 - 512) * 0.85f, 300));
    step(1);
    EXPECT_NEAR(level->getTouchPoint().x, 100.f, 1e-3);
    EXPECT_NEAR(level->getTouchPoint().y, 300.f, 1e-3);
    // The centre is the fixed point of the pressing, so x 512 stays 512. A move updates the point
    // but logs nothing.
    host().touchMove(Vec2(512, 200));
    step(1);
    EXPECT_NEAR(level->getTouchPoint().x, 512.f, 1e-3);
    EXPECT_NEAR(level->getTouchPoint().y, 200.f, 1e-3);
    EXPECT_EQ(logs().count("Vec2(POSX*"), 0u);
    // Window x 42.8 is level x -40: the pressed level shows a strip left of its own origin, so
    // negative values are ordinary touches. The log prints the point without its fraction.
    host().touchEnd(Vec2(512 + (-40 - 512) * 0.85f, 700.4f));
    step(1);
    EXPECT_TRUE(logs().contains("D/engine: Vec2(POSX*-40,POSY*700)"));
    EXPECT_EQ(logs().count("Vec2(POSX*"), 1u);
}

TEST_F(LevelFrameTest, TheLevelMusicFollowsTheSwitches) {
    struct Case {
        int music, effects;
        // effectsVolume says whether setEffectsVolume is called at all, not what value it gets.
        bool plays, effectsVolume;
    };
    for (const Case& c :
         {Case{1, 1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false}, Case{0, 0, false, false}}) {
        // The trace number joins the switches: 10 means music on and effects off.
        SCOPED_TRACE(c.music * 10 + c.effects);
        audio().clearCalls();
        music = c.music;
        effects = c.effects;
        // Called directly. No frame is stepped, so the level's own timed call does not add a
        // second one to the counts.
        FrameLevel::create(RoomLevel::Hidden)->Start_Vocal();
        EXPECT_EQ(audio().musicFile(), c.plays ? "LEVEL SCREEN.mp3" : "");
        if (c.plays) {
            EXPECT_TRUE(audio().music().loop);
            EXPECT_FLOAT_EQ(audio().callsTo("setBackgroundMusicVolume").at(0).volume, 1.f);
        }
        EXPECT_EQ(audio().callsTo("setBackgroundMusicVolume").size(), c.plays ? 1u : 0u);
        EXPECT_EQ(audio().callsTo("setEffectsVolume").size(), c.effectsVolume ? 1u : 0u);
        // Otherwise the file of this case would still be reported in the next, which may expect
        // none.
        audio().stopBackgroundMusic();
    }
}

TEST_F(LevelFrameTest, TheOpeningVoiceComesAfterASecondAndThePanelASecondLater) {
    struct Case {
        RoomLevel level;
        uint32_t r;
        const char* voice;
    };
    // The voices fit the remainder of the number: 4 % 2 = 0 and 4294967295 % 2 = 1 for the hidden
    // level, then 9, 7 and 8 give 0, 1 and 2 of three. The largest value would turn negative if it
    // were handled as a signed int.
    const Case cases[] = {
        {RoomLevel::Hidden, 4, "FIND THE HIDDEN OBJECTS .mp3"},
        {RoomLevel::Hidden, 4294967295u, "FIND THE OBJETS SHOWN BELOW IN THE PANEL.mp3"},
        {RoomLevel::Decoration, 9, "WOOHOO IT'S TIME TO DECORATE THE ROOM.mp3"},
        {RoomLevel::Decoration, 7, "DECORATE THE ROOM AS PER YOUR WISH .mp3"},
        {RoomLevel::Decoration, 8, "YOU CAN DECORATE THE ROOM AS PER YOUR WISH .mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        restartGame(HeadlessHost::Options{});
        audio().clearCalls();
        // The number has to be scripted before the voice is chosen, which happens one second after
        // the level is made.
        Random::script({c.r});
        enter(c.level);
        step(59);
        EXPECT_TRUE(effectsPlayed().empty());
        step(1);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{c.voice});
        EXPECT_EQ(audio().musicFile(), "LEVEL SCREEN.mp3");
        Sprite* panel = level->getBottomPanel();
        step(59);
        EXPECT_EQ(panel->getPosition(), Vec2(510, -260)); // still below the screen
        EXPECT_EQ(effectsPlayed().size(), 1u);
        step(1); // 2 s after creation
        EXPECT_EQ(effectsPlayed().back(), "entry effect in.mp3");
        unsigned whoosh = audio().callsTo("playEffect").back().id;
        // 21 frames are 0.35 s, just short of the slide's 0.36 s. The 22nd frame, at about 0.367
        // s, passes it.
        step(21);
        EXPECT_TRUE(audio().isEffectPlaying(whoosh));
        step(1); // 0.36 s
        EXPECT_EQ(panel->getPosition(), Vec2(510, 60));
        EXPECT_FALSE(audio().isEffectActive(whoosh)); // cut where the slide ends
    }
}

TEST_F(LevelFrameTest, TheCleaningLevelHasNoOpeningVoiceOrPanelFromTheFrame) {
    enter(RoomLevel::Cleaning);
    // init() does not schedule this for the cleaning level, so it is called by hand. It must stay
    // silent and do without a bottom panel, since there is none.
    level->Entry_Sound();
    stepSeconds(3);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(Random::scriptedLeft(), 0u);
}

TEST_F(LevelFrameTest, PraiseIsOneOfSevenVoices) {
    // No frame is stepped in this test, so the opening voice neither takes a scripted number nor
    // shows up in the list.
    enter(RoomLevel::Hidden);
    // The last two wrap around seven voices: 7 % 7 = 0 gives the first again, and 4294967295 % 7 =
    // 3 the fourth.
    Random::script({0, 1, 2, 3, 4, 5, 6, 7, 4294967295u});
    for (int i = 0; i < 9; ++i) level->Appreciation();
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"AMAZING .mp3", "AWESOME .mp3", "FANTASTIC .mp3",
                                                         "IMPRESSIVE .mp3", "LOVELY .mp3", "MARVELOUS .mp3",
                                                         "WONDERFUL .mp3", "AMAZING .mp3", "IMPRESSIVE .mp3"}));
    for (const auto& c : audio().callsTo("playEffect")) EXPECT_NE(c.id, 0u) << c.file;
    level->Tap_Sound();
    EXPECT_EQ(effectsPlayed().back(), "Other button.mp3");
}

// ---- Input lock and the back key ---------------------------------------------------------

TEST_F(LevelFrameTest, TheBackKeyDoesNothingInTheFirstSecond) {
    for (const LevelCase& c : kAllLevels) {
        SCOPED_TRACE(c.name);
        restartGame(HeadlessHost::Options{});
        enter(c.level);
        // A key tap takes two frames, one for the press and one for the release: 57 + 2 = 59, one
        // frame before the listener is there.
        step(57);
        host().keyTap(KeyCode::KEY_BACK); // released in the 59th frame
        step(1);
        EXPECT_FALSE(changingScene());
        host().keyTap(KeyCode::KEY_BACK); // the listener came at the 60th
        EXPECT_TRUE(changingScene());
        stepSeconds(1);
        EXPECT_TRUE(onMainScreen());
    }
}

TEST_F(LevelFrameTest, TheBackKeyCancelsWhatIsPendingAndCutsTheEffectsButNotTheMusic) {
    enter(RoomLevel::Decoration);
    stepSeconds(1.2);      // the music and the opening voice are on
    level->Create_Layer(); // its nav is pending for a second
    unsigned voice = audio().callsTo("playEffect").back().id;
    ASSERT_TRUE(audio().isEffectPlaying(voice));
    // This five-second wait outlasts the checks below and is the one action counted there.
    level->runAction(Sequence::create(DelayTime::create(5), CallFunc::create([] {})));

    host().keyPress(KeyCode::KEY_BACK);
    step(1);
    EXPECT_FALSE(changingScene()); // a press alone does nothing
    host().keyRelease(KeyCode::KEY_MENU);
    step(1);
    EXPECT_FALSE(changingScene()); // nor does another key
    host().keyRelease(KeyCode::KEY_BACK);
    step(1);
    EXPECT_TRUE(changingScene());
    EXPECT_FALSE(audio().isEffectActive(voice));
    EXPECT_EQ(audio().musicFile(), "LEVEL SCREEN.mp3");
    // Left pending, nav would come due during the change and start another one to the main screen.
    EXPECT_FALSE(level->isScheduled(&LevelFrame::nav));
    EXPECT_FALSE(level->isScheduled(&LevelFrame::Idleanimation));
    EXPECT_EQ(level->getNumberOfRunningActions(), 1u); // actions are not stopped
    stepSeconds(1.1);
    EXPECT_TRUE(onMainScreen());
}

TEST_F(LevelFrameTest, WhileInputIsOffNoTouchOrKeyArrivesAndTheBackKeyIsLost) {
    enter(RoomLevel::Hidden);
    stepSeconds(1.1);
    // Switches off the whole event dispatcher, so keys stop along with touches. What arrives
    // meanwhile is dropped, not queued: the back key pressed below has no effect after input
    // returns.
    level->Touch_Disable();
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    host().keyTap(KeyCode::KEY_BACK);
    host().tap(Vec2(300, 300));
    EXPECT_FALSE(changingScene());
    // The point still has its starting value, which shows that the tap did not get as far as the
    // handler.
    EXPECT_EQ(level->getTouchPoint(), Vec2(0, 0));
    level->Touch_Enable();
    host().tap(Vec2(300, 300));
    EXPECT_EQ(level->getTouchPoint(), Vec2(300, 300));
    host().keyTap(KeyCode::KEY_BACK);
    EXPECT_TRUE(changingScene());
}

// ---- The menu button ---------------------------------------------------------------------

TEST_F(LevelFrameTest, TheHiddenLevelsMenuCutsTheEffectsAndLocksInput) {
    enter(RoomLevel::Hidden);
    stepSeconds(1.1);
    unsigned voice = audio().callsTo("playEffect").back().id;
    Sprite* menu = level->getMenuButton();
    host().touchBegin(menu->getPosition());
    step(1);
    EXPECT_FALSE(audio().isEffectActive(voice));
    EXPECT_EQ(effectsPlayed().back(), "Other button.mp3");
    EXPECT_TRUE(changingScene());
    // Input goes off in the frame in which the menu answers, so a second tap cannot start another
    // change.
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    step(29); // the leaving scene shows for half the change
    EXPECT_NEAR(menu->getScaleX(), 0.8f, 1e-3);
    stepSeconds(0.6);
    EXPECT_TRUE(onMainScreen());
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled()); // the change gives input back
}

TEST_F(LevelFrameTest, TheDecorationLevelsMenuLetsEffectsPlayAndAnswersOnlyWithoutTheTouchLock) {
    enter(RoomLevel::Decoration);
    stepSeconds(1.1);
    unsigned voice = audio().callsTo("playEffect").back().id;
    Sprite* menu = level->getMenuButton();
    host().touchBegin(menu->getPosition());
    step(1);
    EXPECT_TRUE(audio().isEffectPlaying(voice));
    EXPECT_EQ(effectsPlayed().back(), "Other button.mp3");
    EXPECT_TRUE(changingScene());
    // With the step above, 12 frames are 0.2 s, the smallest point of the button's press. Another
    // 12 frames bring it back to full size at 0.4 s.
    step(11);
    EXPECT_NEAR(menu->getScaleX(), 0.8f, 1e-3);
    step(12);
    EXPECT_FLOAT_EQ(menu->getScaleX(), 1.f);

    // Once the ending has set the touch lock, the menu does nothing.
    restartGame(HeadlessHost::Options{});
    enter(RoomLevel::Decoration);
    stepSeconds(1.1);
    level->Create_Layer();
    ASSERT_TRUE(level->isTouchLocked());
    audio().clearCalls();
    // Called directly, because onTouchBegan() would already stop at the touch lock. This shows
    // that leaveByMenu() checks the lock by itself.
    level->leaveByMenu();
    step(1);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_FALSE(changingScene());
    // A refused call must leave input on: no change follows that would give it back.
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(LevelFrameTest, TheCleaningLevelsMenuReturnsToItsNarrowWidthOnWideScreens) {
    isIphone5 = true;
    enter(RoomLevel::Cleaning);
    stepSeconds(1.1);
    Sprite* menu = level->getMenuButton();
    host().touchBegin(menu->getPosition());
    // 25 frames are just past the 0.4 s press. The button has to return to its own resting width
    // of 0.85; going back to 1 would leave it too wide.
    step(25);
    EXPECT_TRUE(changingScene());
    EXPECT_FLOAT_EQ(menu->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(menu->getScaleY(), 1.f);
    // The menu's sound is the whole list, since this level has no opening voice.
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Other button.mp3"});
}

// ---- The well-done layer -----------------------------------------------------------------

TEST_F(LevelFrameTest, TheWellDoneLayerSpringsOpenWithTheLevelsGirlsAndButton) {
    struct Case {
        RoomLevel level;
        Vec2 girls[3];
        // How far above the girl's content height her shadow is placed, in the order of the girls.
        float shadowDy[3];
        float buttonScale;
    };
    // The decoration level's girls stand 50 further left than the cleaning level's. Its button
    // stays at scale 0, because that level leaves by itself.
    const Case cases[] = {
        {RoomLevel::Cleaning, {{467, 60}, {697, 56}, {575, 9}}, {40, 40, 70}, 1.f},
        {RoomLevel::Decoration, {{417, 60}, {647, 56}, {525, 9}}, {40, 40, 60}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        restartGame(HeadlessHost::Options{});
        enter(c.level);
        // Lets the opening voice start before the calls are cleared, so that the well-done voice
        // is the single effect in the list.
        stepSeconds(1.1);
        audio().clearCalls();
        level->Create_Layer();
        LayerColor* popup = level->getPopupLayer();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getParent(), level);
        EXPECT_EQ(popup->getLocalZOrder(), 50);
        EXPECT_EQ(popup->getColor(), Color3B(100, 100, 100));
        // The grey is set but at opacity 0 it does not show, so the level stays visible behind the
        // popup.
        EXPECT_EQ(popup->getOpacity(), 0);
        EXPECT_EQ(popup->getContentSize(), Size(1024, 768));
        EXPECT_FLOAT_EQ(popup->getScaleX(), 0.f);
        stepSeconds(0.5);
        EXPECT_FLOAT_EQ(popup->getScaleX(), 1.f);
        EXPECT_FLOAT_EQ(popup->getScaleY(), 1.f);

        EXPECT_EQ(level->getPopupBackground()->getParent(), popup);
        EXPECT_EQ(level->getPopupBackground()->getPosition(), Vec2(512, 384));
        // C1, C2, Girl_3: the same order as the positions and shadow distances in the table.
        SkeletonNode* girls[3] = {level->getC1(), level->getC2(), level->getGirl_3()};
        for (int k = 0; k < 3; ++k) {
            ASSERT_NE(girls[k], nullptr);
            EXPECT_EQ(girls[k]->getParent(), popup);
            EXPECT_EQ(girls[k]->getPosition(), c.girls[k]);
            EXPECT_FLOAT_EQ(girls[k]->getScaleX(), 0.9f);
            EXPECT_EQ(girls[k]->getLocalZOrder(), 1);
            ASSERT_EQ(girls[k]->getChildrenCount(), 1u);
            Node* shadow = girls[k]->getChildren()[0];
            EXPECT_EQ(shadow->getLocalZOrder(), -1);
            EXPECT_FLOAT_EQ(shadow->getScaleX(), 1.f); // its parent is not a layer
            Size size = girls[k]->getContentSize();
            // The shadow is a child placed in the girl's own space from her content size, so it
            // follows her position and her 0.9 scale.
            EXPECT_EQ(shadow->getPosition(), Vec2(size.width / 2, size.height + c.shadowDy[k]));
        }
        Sprite* panel = level->getPopupTextPanel();
        EXPECT_EQ(panel->getParent(), popup);
        EXPECT_EQ(panel->getPosition(), Vec2(380, 125));
        EXPECT_EQ(panel->getLocalZOrder(), 1);
        Sprite* button = level->getPopupButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), Vec2(835, 150));
        EXPECT_FLOAT_EQ(button->getScaleX(), c.buttonScale);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"YOU DID A WONDERFUL JOB .mp3"});
        ASSERT_NE(level->getPopupLabel(), nullptr);
        EXPECT_EQ(level->getPopupLabel()->getParent(), panel);
        // The message is at its panel's centre and lies on the popup.
        const Rect message = level->getPopupLabel()->getBoundingBox();
        EXPECT_FLOAT_EQ(message.getMidX(), panel->getContentSize().width / 2);
        // The corners are converted to window coordinates while this box is in the popup's space.
        // The two agree because the popup is fully open by now, at scale 1.
        const Rect popupBox = level->getPopupBackground()->getBoundingBox();
        for (const Vec2& corner : {message.origin, Vec2(message.getMaxX(), message.getMaxY())})
            EXPECT_TRUE(popupBox.containsPoint(panel->convertToWorldSpace(corner))) << corner.x << "," << corner.y;

        // The level's own opening.
        if (c.level == RoomLevel::Cleaning) {
            // The levels block their input with different flags, the cleaning level with this one
            // and the decoration level with the touch lock. onTouchBegan() checks both, and only
            // after it has asked the girls.
            EXPECT_TRUE(level->isLayerShown());
            EXPECT_FALSE(level->isTouchLocked());
            EXPECT_FLOAT_EQ(level->getMenuButton()->getScaleX(), 1.f); // on screen, no longer answering
        } else {
            EXPECT_TRUE(level->isTouchLocked());
            EXPECT_FALSE(level->isLayerShown());
            EXPECT_FLOAT_EQ(level->getMenuButton()->getScaleX(), 0.f);
            EXPECT_FLOAT_EQ(level->getBottomPanel()->getScaleX(), 0.f);
            EXPECT_EQ(level->getBottomPanel()->getPosition(), Vec2(100000, 100000));
        }
        // A second call changes nothing.
        level->Create_Layer();
        EXPECT_EQ(level->getPopupLayer(), popup);
        // Background, three girls, text panel and button. The label hangs on the panel and is not
        // counted; a second build would have made twelve.
        EXPECT_EQ(popup->getChildrenCount(), 6u);
    }
}

// Nothing is touched here: the change comes from nav, which Create_Layer() schedules a second
// ahead, so in the 60th frame.
TEST_F(LevelFrameTest, TheDecorationLevelGoesBackBySelfASecondAfterItsWellDoneLayer) {
    enter(RoomLevel::Decoration);
    stepSeconds(1.1);
    level->Create_Layer();
    step(59);
    EXPECT_FALSE(changingScene());
    step(1);
    EXPECT_TRUE(changingScene());
    stepSeconds(1);
    EXPECT_TRUE(onMainScreen());
}

TEST_F(LevelFrameTest, OnWideScreensTheWellDoneLayerKeepsItsPicturesInProportion) {
    isIphone5 = true;
    enter(RoomLevel::Cleaning);
    level->Create_Layer();
    EXPECT_FLOAT_EQ(level->getPopupButton()->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(level->getPopupBackground()->getScaleX(), 1.f);

    // isIphone5 keeps its value across the restart, so the decoration level is made for the wide
    // screen too. Its popup lies in a level pressed to 0.85, hence the wider background: 1.25 *
    // 0.85 = 1.0625 of the picture's own width on the screen.
    restartGame(HeadlessHost::Options{});
    enter(RoomLevel::Decoration);
    level->Create_Layer();
    // As wide as the room's full-screen pictures are made, not ten times the screen.
    EXPECT_FLOAT_EQ(level->getPopupBackground()->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(level->getPopupBackground()->getScaleY(), 1.f);
    EXPECT_FLOAT_EQ(level->getPopupButton()->getScaleX(), 0.f);
}

TEST_F(LevelFrameTest, TheLabelsFontFollowsTheLanguageAndItFitsTwoHundredFifty) {
    struct Case {
        const char* device; // the device's language
        const char* text;   // the strings table's text, none for the key itself
        const char* font;
        float anchorY;
        bool shrinks;
    };
    // The font goes by the language and not by the text: a French device that gets the English key
    // still uses Arial, with the anchor in the middle.
    const Case cases[] = {
        {"en", nullptr, "Arial Rounded MT Bold", 0.7f, true},
        {"fr", nullptr, "Arial", 0.5f, true},
        {"en", "Yay", "Arial Rounded MT Bold", 0.7f, false},
        {"de", "Gut!", "Arial", 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.text ? c.text : ""));
        std::string device = c.device;
        Application::setLanguageCodeProvider([device] { return device; });
        // Clears what the case before left in the globals, so that its table cannot answer for
        // this one. It has to come before the new table is made.
        resetGlobalsForTests();
        if (c.text) {
            towerPositions = Dictionary::create();
            towerPositions->retain();
            // The same text at the indexes 0 to 19, so that both 13 for English and 10 for German
            // find it.
            ValueVector texts(20, Value(c.text));
            towerPositions->map()["You did a wonderful job!!"] = Value(texts);
        }
        restartGame(HeadlessHost::Options{});
        enter(RoomLevel::Cleaning);
        level->Create_Layer();
        Label* label = level->getPopupLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontPath(), Label::systemFontPath(c.font));
        EXPECT_FLOAT_EQ(label->getAnchorPoint().y, c.anchorY);
        EXPECT_EQ(label->getPosition(), Vec2(335, 55));
        EXPECT_EQ(label->getTextColor(), Color4B(255, 0, 0, 255));
        EXPECT_EQ(label->getString(), c.text ? c.text : "You did a wonderful job!!");
        // The font starts at 120 and is made smaller until the text is at most 250 wide. A short
        // text such as "Yay" fits at once and keeps 120.
        EXPECT_LE(label->getContentSize().width, 250.f);
        if (c.shrinks) EXPECT_LT(label->getSystemFontSize(), 120.f);
        else EXPECT_FLOAT_EQ(label->getSystemFontSize(), 120.f);
    }
}

// ---- The girls ---------------------------------------------------------------------------

class GirlsTest : public LevelFrameTest {
protected:
    void SetUp() override {
        LevelFrameTest::SetUp();
        enter(RoomLevel::Cleaning); // the decoration level would leave after a second
        stepSeconds(1.1);
        // Frame counts in the tests below start from this call.
        level->Create_Layer();
        // Comes last, so that the well-done voice is not taken for a girl's answer.
        audio().clearCalls();
    }
    // Takes two frames, and the girl reacts to the press. Tests that count ticks have to include
    // both.
    void tapAt(const Vec2& p) {
        host().touchBegin(p);
        step(1);
        host().touchEnd(p);
        step(1);
    }
};

TEST_F(GirlsTest, IdleRoutinesStartAfterTwoSecondsAndComeBackAfterBothAnimations) {
    EXPECT_EQ(track1(level->getC1()), "");
    // One number for each girl: 0 is Happy, 1 is Happy_EB and 2 is Idle.
    Random::script({0, 1, 2});
    step(119);
    EXPECT_EQ(track1(level->getC1()), "");
    step(1);
    // C1, C2 and Girl_3 in the order they were asked for: Happy, Happy_EB, Idle.
    EXPECT_EQ(track1(level->getC1()), "Happy");
    EXPECT_EQ(track1(level->getC2()), "Happy_EB");
    EXPECT_EQ(track1(level->getGirl_3()), "Idle");
    // The delay is the picked animation plus the Idle queued after it: 2.0 + 2.0 here, and 1.6 +
    // 2.0 = 3.6 after a Happy or Happy_EB. The field is shared, so each run overwrites it.
    EXPECT_FLOAT_EQ(level->getIdleDelay(), 4.0f); // the last to run: Idle and Idle
    Random::scriptRepeating({1});
    stepSeconds(1.6); // C1's Happy is over: her queued Idle plays
    EXPECT_EQ(track1(level->getC1()), "Idle");
    // 96 + 118 = 214 frames since her first pick, two short of the 216 that make 3.6 s.
    step(2 * 60 - 2);
    EXPECT_EQ(track1(level->getC1()), "Idle"); // 1.6 + 2.0 s after her first pick
    step(2);
    EXPECT_EQ(track1(level->getC1()), "Happy_EB");
    EXPECT_FLOAT_EQ(level->getIdleDelay(), 3.6f);
}

TEST_F(GirlsTest, EachGirlAnswersATapWithHerOwnVoice) {
    struct Case {
        // A pointer to the getter, since the table needs a way to name a girl; it is called on the
        // level inside the loop.
        SkeletonNode* (LevelFrame::*girl)() const;
        const char* voice;
    };
    const Case cases[] = {{&LevelFrame::getC1, nullptr},
                          {&LevelFrame::getC2, "Girl_1_Tap.mp3"},
                          {&LevelFrame::getGirl_3, "Girl_2_Tap.mp3"}};
    // By now the popup has finished opening, so a girl's box matches what is on the screen. The
    // taps still come well before the first idle run at 2 s, which would replace the Tap
    // animation.
    stepSeconds(0.6);
    for (const Case& c : cases) {
        SkeletonNode* girl = (level->*c.girl)();
        SCOPED_TRACE(c.voice ? c.voice : "C1");
        audio().clearCalls();
        // Well inside her box, where no other girl stands.
        Rect box = girl->getBoundingBox();
        Vec2 p(girl == level->getC1() ? box.getMinX() + 20 : box.getMaxX() - 20, box.getMaxY() - 20);
        tapAt(p);
        EXPECT_EQ(track1(girl), "Tap");
        EXPECT_EQ(effectsPlayed(), c.voice ? std::vector<std::string>{c.voice} : std::vector<std::string>{});
    }
    EXPECT_EQ(track1(level->getC1()), "Tap"); // a later tap elsewhere leaves her be
}

TEST_F(GirlsTest, TwoGirlsUnderOneFingerBothReact) {
    stepSeconds(0.6);
    Rect a = level->getC1()->getBoundingBox();
    Rect b = level->getGirl_3()->getBoundingBox();
    // The middle of the area the two boxes share: the larger of the lower edges and the smaller of
    // the upper ones, averaged for each axis. If the boxes did not overlap, the point would miss
    // at least one and the ASSERT below would stop the test.
    Vec2 p((std::max(a.getMinX(), b.getMinX()) + std::min(a.getMaxX(), b.getMaxX())) / 2,
           (std::max(a.getMinY(), b.getMinY()) + std::min(a.getMaxY(), b.getMaxY())) / 2);
    ASSERT_TRUE(a.containsPoint(p) && b.containsPoint(p));
    tapAt(p);
    EXPECT_EQ(track1(level->getC1()), "Tap");
    EXPECT_EQ(track1(level->getGirl_3()), "Tap");
    EXPECT_EQ(track1(level->getC2()), "");
    // Both girls play Tap, but C1 has no voice, so one effect is heard.
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Girl_2_Tap.mp3"});
}

TEST_F(GirlsTest, ATappedGirlsPendingIdleKeepsItsTime) {
    // Her first idle run is due 2 s after the layer (tick 120); a tap at 1 s would ask
    // for it 1.2 s later, at 2.2 s.
    SkeletonNode* c2 = level->getC2();
    // The box is in the popup's space and is already right while the popup is still opening. When
    // the tap comes, at tick 59, the popup is at full size.
    Rect box = c2->getBoundingBox();
    Vec2 onHer(box.getMaxX() - 20, box.getMaxY() - 20);
    // The same number for all picks, so it does not matter which girl draws first.
    Random::scriptRepeating({0}); // "Happy" every time: 1.6 s, then "Idle" 2 s
    step(58);
    tapAt(onHer); // ticks 59 and 60
    EXPECT_EQ(track1(c2), "Tap");
    step(59);
    EXPECT_EQ(track1(c2), "Tap");
    step(1);
    EXPECT_EQ(track1(c2), "Happy"); // tick 120, as planned
    // Her next run is due 3.6 s later (tick 336); a tap at tick 182 leaves it there.
    step(60);
    tapAt(onHer);
    EXPECT_EQ(track1(c2), "Tap");
    step(72);
    EXPECT_EQ(track1(c2), ""); // the tap is over and nothing came at 1.2 s
    // 182 + 72 = 254 ticks have passed; this goes on to 335, one before her next run at 120 + 216
    // = 336.
    step(336 - 254 - 1);
    EXPECT_EQ(track1(c2), "");
    step(1);
    EXPECT_EQ(track1(c2), "Happy");
}

// The well-done layer of both forms on a wide screen, for a person to look at.
TEST_F(LevelFrameTest, PicturesOfTheWellDoneLayer) {
    // Drawing needs a graphics context. A machine without one skips the test instead of failing
    // it.
    if (!restartDrawing()) GTEST_SKIP() << "no EGL context on this machine: no pictures";
    const std::string dir = picturesDir("frame-pictures");
    FileUtils::getInstance().setWritablePath(dir + "/");
    isIphone5 = true;
    I5_Width = 44;
    // The hidden level is left out: the pictures are of the cleaning and decoration forms.
    for (const LevelCase& c : {kAllLevels[1], kAllLevels[2]}) {
        enter(c.level);
        level->Create_Layer();
        stepSeconds(0.9); // open, and the decoration level not yet gone
        RenderTexture* target = drawRunningScene();
        std::string file = std::string("well-done-") + c.name + ".png";
        // The file name is relative to the writable path, which is why the check below puts the
        // directory in front.
        ASSERT_TRUE(target->saveToFile(file, false));
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + file));
        // The next level is drawn on a fresh host. The writable path is set again after the
        // restart, so that the second picture lands in the same directory.
        restartDrawing();
        FileUtils::getInstance().setWritablePath(dir + "/");
    }
}

} // namespace
