// The language chooser: its layouts, a language press (kept, and kept across a restart),
// the one pending return to the main screen, the close button, and the panel that keeps
// taps from what lies below.
#include "GameTest.h"

#include "app/GameApp.h"
#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "app/TransitionRoundFade.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/LanguageSelection.h"
#include "scenes/MainScreen.h"

using namespace engine;

namespace {

// Positions among the chooser's buttons, not language ids: button 2 sets LanguageID to 10 and
// button 1 sets it to 19.
constexpr int kGerman = 2, kFrench = 1;

// open() brings up the chooser, the tests tap at the positions of its menus, and the outcome is
// read from the globals, the settings store, the running scene and the recorded sounds.
class LanguageSelectionTest : public GameTest {
protected:
    // The chooser as the game opens it: over a main screen, which takes input a while
    // after it is made.
    LanguageSelection* open() {
        // Replaces a scene that is already running, so a test can open the chooser more than once.
        // The single step lets the director switch over before anything is looked up, and the 1.1
        // s let the main screen below start taking input.
        Scene* scene = LanguageSelection::createScene();
        if (running()) Director::getInstance()->replaceScene(scene);
        else Director::getInstance()->runWithScene(scene);
        step();
        LanguageSelection* popup = findPopup(scene);
        EXPECT_TRUE(isMultiLanguagePopupOpen);
        stepSeconds(1.1);
        return popup;
    }
    // Looks among direct children only and returns null when the popup is gone, which the tests
    // use to show that it was closed.
    static LanguageSelection* findPopup(Node* scene) {
        for (Node* n : scene->getChildren())
            if (auto* p = dynamic_cast<LanguageSelection*>(n)) return p;
        return nullptr;
    }
    // Accepts a null scene, so the result of running() can be passed in unchecked.
    static MainScreen* mainScreenOf(Scene* scene) {
        if (!scene) return nullptr;
        for (Node* n : scene->getChildren())
            if (auto* m = dynamic_cast<MainScreen*>(n)) return m;
        return nullptr;
    }
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    static Texture2D* picture(const std::string& file) {
        return Director::getInstance()->getTextureCache()->addImage(file);
    }
    SettingsStore& store() { return SettingsStore::getInstance(); }
    // The main screen below has sounds of its own.
    size_t buttonSounds() {
        // Counts one file name instead of all effects, because the main screen under the popup may
        // play others meanwhile.
        size_t n = 0;
        for (const auto& f : effectsPlayed()) n += f == "Other button.mp3";
        return n;
    }
};

// Goes without open() so that the tags, pictures and listeners are checked after a single frame,
// before the wait.
TEST_F(LanguageSelectionTest, ItOpensOverAMainScreenWithItsItemsTaggedAndItsListenersOn) {
    Scene* scene = LanguageSelection::createScene();
    Director::getInstance()->runWithScene(scene);
    step();
    EXPECT_NE(mainScreenOf(scene), nullptr);
    LanguageSelection* popup = findPopup(scene);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    EXPECT_TRUE(logs().contains("D/engine: winSize.height====768.000000"));
    // Language items use their own index as tag, starting at 0. The panel and the close button sit
    // at 1000 and 1001, well clear of them.
    EXPECT_EQ(popup->getPanelItem()->getTag(), 1000);
    EXPECT_EQ(popup->getCloseItem()->getTag(), 1001);
    for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
        MenuItemImage* item = popup->getLanguageItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), i);
        const std::string file = "Language_" + std::to_string(i) + ".png";
        // The normal and the pressed state share one picture.
        EXPECT_EQ(item->getNormalImage()->getTexture(), picture(file));
        EXPECT_EQ(item->getSelectedImage()->getTexture(), picture(file));
    }
    EXPECT_TRUE(Device::isAccelerometerEnabled());
    // The wait comes first, so that the shake and the back key are tried when input is already
    // being taken.
    stepSeconds(1.1);
    // Shaking the device and the back key do nothing.
    host().accelerate(0.3, -0.9, 0.1);
    host().keyTap(KeyCode::KEY_BACK);
    step(5);
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(findPopup(scene), popup);
    EXPECT_EQ(buttonSounds(), 0u);
}

// The input of one layout: the window size, and the flag copied to isIphone5 before the popup is
// made.
struct LayoutCase {
    Size window;
    bool tall; // isIphone5
};

// Each item's expected place and scale.
struct Expect {
    // The scale's x and y are kept apart because landscape stretches the panel unevenly, for
    // instance 1.3 by 1.
    Vec2 panelScale;
    float boxRotation, boxScaleY;
    float boxRaise; // above the panel picture's centre
    // Places belong to the menu that holds the item, scales to the item itself.
    Vec2 closeScale, closeAt;
    Vec2 itemScale;
    // Only buttons 0 and 10 have their places checked, while the scale is checked on every button.
    Vec2 item0At, item10At;
};

TEST_F(LanguageSelectionTest, LayoutsByWindowAndTallScreenFlag) {
    struct Case {
        LayoutCase in;
        Expect out;
    };
    // In landscape the tall flag stretches buttons upwards by 1.2, so 0.6 becomes 0.72, and leaves
    // their places alone. In portrait it keeps the scales and adds 44 to each height. The 44 does
    // not grow with the window: at 1536 x 2048 the close button is at 850 x 2 + 44 = 1744.
    const Case cases[] = {
        // Landscape 1024 x 768, the window every device has after launch.
        {{{1024, 768}, true}, {{1.3f, 1}, 90, 0.85f, 0, {1, 1.2f}, {880, 691}, {0.6f, 0.72f}, {269, 594}, {605, 201}}},
        {{{1024, 768}, false}, {{1.2f, 1}, 90, 1, 0, {1, 1}, {880, 691}, {0.6f, 0.6f}, {269, 594}, {605, 201}}},
        {{{2048, 1536}, true},
         {{2.6f, 2}, 90, 0.85f, 0, {2, 2.4f}, {1760, 1382}, {1.2f, 1.44f}, {538, 1188}, {1210, 402}}},
        // Portrait: the tall-screen flag raises the box and every button by 44.
        {{{768, 1024}, false}, {{1, 1}, 0, 1, 0, {1, 1}, {675, 850}, {0.6f, 0.6f}, {180, 740}, {380, 240}}},
        {{{768, 1024}, true}, {{1, 1}, 0, 1, 44, {1, 1}, {675, 894}, {0.6f, 0.6f}, {180, 784}, {380, 284}}},
        {{{1536, 2048}, true}, {{2, 2}, 0, 1, 44, {2, 2}, {1350, 1744}, {1.2f, 1.2f}, {360, 1524}, {760, 524}}},
        // A square window counts as portrait.
        {{{1000, 1000}, false},
         {{1000.f / 768, 1000.f / 1024},
          0,
          1,
          0,
          {1.139323f, 1.139323f},
          {878.90625f, 830.078125f},
          {0.683594f, 0.683594f},
          {234.375f, 722.65625f},
          {494.791667f, 234.375f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.window.width << "x" << c.in.window.height << " tall " << c.in.tall);
        // The window and the flag must both be set before create(), which works out the whole
        // layout. No scene or frame is needed to read it.
        window(c.in.window.width, c.in.window.height);
        isIphone5 = c.in.tall;
        LanguageSelection* popup = LanguageSelection::create();
        ASSERT_NE(popup, nullptr);
        // No scene holds this popup, so the reference keeps it alive until the end of the round.
        RefPtr<LanguageSelection> keep(popup);
        const Expect& e = c.out;
        // Creating the popup sets this global too, and back to 0 when the flag is off, so one case
        // does not leak into the next.
        EXPECT_EQ(I5_Height, c.in.tall ? 44 : 0);

        MenuItemImage* panel = popup->getPanelItem();
        EXPECT_FLOAT_EQ(panel->getScaleX(), e.panelScale.x);
        EXPECT_FLOAT_EQ(panel->getScaleY(), e.panelScale.y);
        // The panel item sits in a menu, and it is the menu that stands in the middle of the
        // window.
        EXPECT_EQ(panel->getParent()->getPosition(), Vec2(c.in.window.width / 2, c.in.window.height / 2));
        // The box is recognised by its picture among the panel's children.
        Sprite* box = nullptr;
        for (Node* n : panel->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(n); s && s->getTexture() == picture("PopUp_Box.png")) box = s;
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->getRotation(), e.boxRotation);
        EXPECT_FLOAT_EQ(box->getScaleY(), e.boxScaleY);
        const Size panelSize = panel->getContentSize();
        // Measured in the panel's own units, before its scale is applied, so the raise reads 44 in
        // the doubled window as well.
        EXPECT_EQ(box->getPosition(), Vec2(panelSize.width / 2, panelSize.height / 2 + e.boxRaise));

        MenuItemImage* close = popup->getCloseItem();
        // In portrait a button's scale is the mean of the two window ratios. For 1000 x 1000 that
        // is (1000/768 + 1000/1024) / 2 = 1.139323, and a language button gets 0.6 of it,
        // 0.683594.
        EXPECT_NEAR(close->getScaleX(), e.closeScale.x, 1e-5);
        EXPECT_NEAR(close->getScaleY(), e.closeScale.y, 1e-5);
        // Places follow each axis by itself. In the square window the close button is at 675 x
        // 1000/768 = 878.90625 across and 850 x 1000/1024 = 830.078125 up.
        EXPECT_NEAR(popup->getCloseMenu()->getPositionX(), e.closeAt.x, 1e-3);
        EXPECT_NEAR(popup->getCloseMenu()->getPositionY(), e.closeAt.y, 1e-3);
        // The comparison is strict, so a square window gets 0 like the portrait ones.
        EXPECT_EQ(popup->getCloseMenu()->getLocalZOrder(), c.in.window.width > c.in.window.height ? 10 : 0);
        for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
            EXPECT_NEAR(popup->getLanguageItem(i)->getScaleX(), e.itemScale.x, 1e-5) << i;
            EXPECT_NEAR(popup->getLanguageItem(i)->getScaleY(), e.itemScale.y, 1e-5) << i;
        }
        EXPECT_NEAR(popup->getLanguageMenu(0)->getPositionX(), e.item0At.x, 1e-3);
        EXPECT_NEAR(popup->getLanguageMenu(0)->getPositionY(), e.item0At.y, 1e-3);
        EXPECT_NEAR(popup->getLanguageMenu(10)->getPositionX(), e.item10At.x, 1e-3);
        EXPECT_NEAR(popup->getLanguageMenu(10)->getPositionY(), e.item10At.y, 1e-3);
    }
}

TEST_F(LanguageSelectionTest, APressKeepsTheChosenLanguageAndReturnsToANewMainScreenOnce) {
    isIphone5 = true;
    LanguageSelection* popup = open();
    Scene* first = running();
    MainScreen* before = mainScreenOf(first);
    // Both places are read while the popup is surely there, before the first press sets the return
    // going.
    const Vec2 german = popup->getLanguageMenu(kGerman)->getPosition();
    const Vec2 french = popup->getLanguageMenu(kFrench)->getPosition();

    host().tap(german); // pressed as the finger lifts, in the second frame
    // Counting starts at the press itself, which fell in the last frame of the tap.
    int framesSincePress = 0;
    EXPECT_EQ(LanguageID, 10);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_TRUE(store().getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 10);
    // A lookup keeps the choice rather than falling back to English.
    KivMultiLanguageString("Take the");
    EXPECT_EQ(LanguageID, 10);

    // Pressed again before the return: the choice changes, the return keeps its time.
    host().tap(french);
    // A tap takes two frames, and they count towards the time since the first press.
    framesSincePress += 2;
    EXPECT_EQ(LanguageID, 19);
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 19);
    EXPECT_EQ(buttonSounds(), 2u);
    EXPECT_EQ(running(), first);
    // The limit of 30 frames keeps the loop from running on for ever if the return never comes.
    while (running() == first && framesSincePress < 30) {
        step();
        ++framesSincePress;
    }
    ASSERT_NE(dynamic_cast<TransitionRoundFade*>(running()), nullptr);
    // 0.1 s is 6 frames. The second press fell on frame 2, so a return timed anew from it would
    // come at about frame 8 and fail here.
    EXPECT_LE(framesSincePress, 6) << "the return is 0.1 s after the first press";
    stepSeconds(1.05);
    Scene* next = running();
    EXPECT_NE(next, first);
    MainScreen* after = mainScreenOf(next);
    EXPECT_NE(after, nullptr);
    // The old main screen is compared by address only. It may be gone by now, so before must not
    // be dereferenced.
    EXPECT_NE(after, before);
    EXPECT_EQ(findPopup(next), nullptr);
    // Long enough for a return started by the second press to show itself, if there were one.
    stepSeconds(1.5);
    EXPECT_EQ(running(), next) << "a second return ran";

    // What was flushed is on disk.
    store().reload();
    // After the reload the value comes from the file, so the later choice, French, is the one that
    // was written.
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 19);
}

TEST_F(LanguageSelectionTest, TheChosenLanguageSurvivesARestart) {
    // The device speaks Russian, so finding German after the restart can only come from the saved
    // choice.
    Application::setLanguageCodeProvider([] { return std::string("ru"); });
    LanguageSelection* popup = open();
    host().tap(popup->getLanguageMenu(kGerman)->getPosition());
    EXPECT_EQ(LanguageID, 10);

    // A new process: globals as before launch, settings read back from disk.
    stepSeconds(1.2);
    // An empty scene takes the old one's place first, so that its nodes are not running while the
    // globals are reset beneath them.
    Director::getInstance()->replaceScene(Scene::create());
    step();
    // Wipes the choice from memory. After this only the settings file can bring the 10 back.
    resetGlobalsForTests();
    store().reload();
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(LanguageID, 10);
    // The choice shows in the texts and is heard in the voices.
    EXPECT_STREQ(KivMultiLanguageString("You did a wonderful job!!"), "Das hast du wunderbar gemacht!!");
    // Looking up a text must not change the language as a side effect.
    EXPECT_EQ(LanguageID, 10);
    // Launching may have played sounds of its own. Clearing them leaves exactly one call to check.
    audio().clearCalls();
    AudioPlayer::getInstance()->playEffect("YOU DID A WONDERFUL JOB .mp3");
    ASSERT_EQ(audio().calls().size(), 1u);
    EXPECT_EQ(audio().calls()[0].file, "YOU DID A WONDERFUL JOB .mp3");
    // The caller's file name stays the same, and only the folder, here de, follows the language.
    EXPECT_EQ(audio().calls()[0].path, assetsDir() + "/de/YOU DID A WONDERFUL JOB .mp3");
}

TEST_F(LanguageSelectionTest, CloseTakesThePopupAwayWhateverTheMainScreenFlag) {
    for (bool onMainScreen : {true, false}) {
        SCOPED_TRACE(onMainScreen ? "isMainScreen set" : "isMainScreen clear");
        audio().clearCalls();
        LanguageSelection* popup = open();
        Scene* scene = running();
        // Set after open(), so that nothing run while the scenes start up can overwrite the value
        // under test.
        isMainScreen = onMainScreen;
        isMultiLanguagePopupOpen = true;
        // Closing takes the popup out of its scene. This reference keeps it alive, so that its
        // parent can still be asked for.
        RefPtr<LanguageSelection> watch(popup);
        host().tap(popup->getCloseMenu()->getPosition());
        EXPECT_EQ(watch->getParent(), nullptr);
        EXPECT_EQ(findPopup(scene), nullptr);
        EXPECT_FALSE(isMultiLanguagePopupOpen);
        EXPECT_EQ(isMainScreen, onMainScreen);
        EXPECT_EQ(buttonSounds(), 1u);
        // A language press returns after 0.1 s and a transition of about a second. 1.5 s would
        // reveal such a return here.
        stepSeconds(1.5);
        EXPECT_EQ(running(), scene) << "closing does not leave the main screen";
        EXPECT_NE(mainScreenOf(scene), nullptr);
        // Ends the round on an empty scene, so the next open() builds a fresh chooser and main
        // screen.
        Director::getInstance()->replaceScene(Scene::create());
        step();
    }
}

TEST_F(LanguageSelectionTest, ThePanelCatchesATapBetweenButtons) {
    isIphone5 = true;
    Scene* scene = Scene::create();
    // The probe stands in for the main screen and counts the touches that get through. It is added
    // at the default order, below the popup at 1.
    TouchProbe* below = TouchProbe::create();
    scene->addChild(below);
    LanguageSelection* popup = LanguageSelection::create();
    scene->addChild(popup, 1);
    Director::getInstance()->runWithScene(scene);
    step();

    // Between the first two buttons of the top row and the top two rows, on the panel.
    const Vec2 between(354, 493);
    // An item's bounding box is relative to its menu, so the menu's position is added to get the
    // box in the popup's coordinates.
    auto boxInPopup = [](Node* item) {
        Rect box = item->getBoundingBox();
        box.origin = box.origin + item->getParent()->getPosition();
        return box;
    };
    // These checks guard the chosen point. Should the layout move a button under it, the test
    // stops here instead of reporting a misleading failure further down.
    ASSERT_TRUE(boxInPopup(popup->getPanelItem()).containsPoint(between));
    ASSERT_FALSE(boxInPopup(popup->getCloseItem()).containsPoint(between));
    for (int i = 0; i < LanguageSelection::kLanguageCount; ++i)
        ASSERT_FALSE(boxInPopup(popup->getLanguageItem(i)).containsPoint(between)) << "button " << i;
    host().tap(between);
    step(10);
    EXPECT_EQ(below->began, 0);
    // There is no main screen in this scene, so the list can be required to be completely empty.
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(popup->getParent(), scene);
    EXPECT_EQ(running(), scene);
    EXPECT_TRUE(isMultiLanguagePopupOpen);

    // Off the panel the tap goes through to what lies below; the popup logs where it was.
    host().tap(Vec2(20, 20));
    // Exactly 1 also confirms that the earlier tap on the panel did not reach the probe late.
    EXPECT_EQ(below->began, 1);
    EXPECT_TRUE(logs().contains("D/engine: POSX*20.00,POSY*20.00"));
}

} // namespace
