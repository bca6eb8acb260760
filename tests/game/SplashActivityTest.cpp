// The splash screen: its two layouts, the play button on the end of a touch only, input
// off in the frame it leaves, and a back key without effect.
#include "GameTest.h"

#include "app/Globals.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "scenes/MainScreen.h"
#include "scenes/SplashActivity.h"

using namespace engine;

namespace {

// Opens the splash in windows of several shapes and plays touches and the back key into it. Each
// test starts the scene through one helper, which also runs the frame that brings it up, and then
// looks at the splash's sprites, the running scene, the input switch and the recorded sounds.
// Leaving is judged by the running scene itself. Touch points are those of the 1024 x 768 layout,
// where the play button is at (538, 203).
class SplashActivityTest : public GameTest {
protected:
    // The splash layer is expected as the scene's first child; if something else is there, the
    // cast gives null.
    SplashActivity* open() {
        Scene* scene = SplashActivity::createScene();
        Director::getInstance()->runWithScene(scene);
        step();
        return dynamic_cast<SplashActivity*>(scene->getChildren().at(0));
    }
    // Looks at the running scene's own first child, and checks for an empty scene before indexing.
    // True one frame after the touch means the main screen is already the running scene, with no
    // transition in between.
    static bool mainScreenRuns() {
        Scene* running = Director::getInstance()->getRunningScene();
        return running && !running->getChildren().empty() &&
               dynamic_cast<MainScreen*>(running->getChildren()[0]) != nullptr;
    }
    // The layout test compares texture pointers, which works because the cache hands out one
    // texture per file.
    Texture2D* picture(const char* file) { return Director::getInstance()->getTextureCache()->addImage(file); }
};

TEST_F(SplashActivityTest, LayoutsByWindowShape) {
    struct Case {
        Size window;
        const char* background;
        Vec2 play;  // the play button's place
        Vec2 scale; // both pictures' scale
    };
    // Each axis is scaled by itself against 1024 x 768, or 768 x 1024 in portrait, so the pictures
    // may be stretched. For 1280 x 720 the scales are 1280 / 1024 = 1.25 and 720 / 768 = 0.9375,
    // which puts the button at 538 * 1.25 = 672.5 and 203 * 0.9375 = 190.3125.
    const Case cases[] = {
        {{1024, 768}, "splash_abc_landscape.png", {538, 203}, {1, 1}},
        {{2048, 1536}, "splash_abc_landscape.png", {1076, 406}, {2, 2}},
        {{1280, 720}, "splash_abc_landscape.png", {672.5f, 190.3125f}, {1.25f, 0.9375f}},
        {{768, 1024}, "splash_abc_portarit.png", {398, 236}, {1, 1}},
        {{1536, 2048}, "splash_abc_portarit.png", {796, 472}, {2, 2}},
        {{720, 1280}, "splash_abc_portarit.png", {373.125f, 295}, {0.9375f, 1.25f}},
        // Square: the landscape layout, so that there is a button to leave by.
        {{1000, 1000}, "splash_abc_landscape.png", {525.390625f, 264.322917f}, {1000.f / 1024, 1000.f / 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        window(c.window.width, c.window.height);
        SplashActivity* splash = open();
        ASSERT_NE(splash, nullptr);
        Sprite* bg = splash->getBackground();
        Sprite* play = splash->getPlayButton();
        ASSERT_TRUE(bg && play);
        EXPECT_EQ(bg->getTexture(), picture(c.background));
        EXPECT_EQ(play->getTexture(), picture("play_portrait.png"));
        EXPECT_EQ(bg->getPosition(), Vec2(c.window.width / 2, c.window.height / 2));
        // The square window's ratios do not come out even, so the expected places are rounded and
        // need a tolerance.
        EXPECT_NEAR(play->getPositionX(), c.play.x, 1e-3);
        EXPECT_NEAR(play->getPositionY(), c.play.y, 1e-3);
        for (Sprite* s : {bg, play}) {
            EXPECT_FLOAT_EQ(s->getScaleX(), c.scale.x);
            EXPECT_FLOAT_EQ(s->getScaleY(), c.scale.y);
        }
        // Despite its name, this flag is expected to be set on the splash as well.
        EXPECT_TRUE(isMainScreen);
        EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
    }
}

TEST_F(SplashActivityTest, OnlyATouchThatEndsOnPlayLeavesAndInputGoesOffAtOnce) {
    Director::getInstance()->getEventDispatcher()->setEnabled(false); // the splash switches it on
    SplashActivity* splash = open();
    const Vec2 play(538, 203), beside(900, 700);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());

    // A touch that starts on the button and is dragged off before lifting neither leaves nor makes
    // a sound.
    host().touchBegin(play);
    step();
    host().touchMove(beside);
    step();
    host().touchEnd(beside);
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash->getParent());
    EXPECT_TRUE(effectsPlayed().empty());

    // The reverse case: the touch starts away from the button and ends on it, and that counts as a
    // press. Only the end point decides.
    host().touchBegin(beside);
    step();
    host().touchEnd(play);
    step();
    EXPECT_TRUE(mainScreenRuns());
    // Input is still off with the main screen already running, so a further touch in this frame
    // has no effect.
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Other button.mp3"});
    auto calls = audio().callsTo("playEffect");
    // One call in total also shows that the dragged-off touch stayed silent.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].loop);
    EXPECT_FLOAT_EQ(calls[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(calls[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(calls[0].gain, 1.0f);
}

TEST_F(SplashActivityTest, ASecondTouchInTheFrameOfTheChangeIsIgnored) {
    SplashActivity* splash = open();
    // Fetched while the splash is still running, because the splash may be released along with its
    // scene. After the change the pointer is only compared, not followed.
    Scene* splashScene = dynamic_cast<Scene*>(splash->getParent());
    host().touchBegin(Vec2(538, 203), HeadlessHost::Coords::Design, 0);
    host().touchBegin(Vec2(540, 210), HeadlessHost::Coords::Design, 1);
    step();
    // Both fingers lift before the next step, so their ends arrive in the same frame. The first
    // switches input off, and the second must not start another change or a second sound.
    host().touchEnd(Vec2(538, 203), HeadlessHost::Coords::Design, 0);
    host().touchEnd(Vec2(540, 210), HeadlessHost::Coords::Design, 1);
    step();
    EXPECT_NE(Director::getInstance()->getRunningScene(), splashScene);
    EXPECT_TRUE(mainScreenRuns());
    EXPECT_EQ(effectsPlayed().size(), 1u);
}

TEST_F(SplashActivityTest, TheBackKeyDoesNothing) {
    SplashActivity* splash = open();
    host().keyTap(KeyCode::KEY_BACK);
    // Several frames, so that a delayed reaction to the key would show too.
    step(10);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash->getParent());
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(effectsPlayed().empty());
    // Still playable afterwards.
    host().tap(Vec2(538, 203));
    // The tap runs its own frames for the begin and the end, so the change is expected here
    // without a further step.
    EXPECT_TRUE(mainScreenRuns());
}

} // namespace
