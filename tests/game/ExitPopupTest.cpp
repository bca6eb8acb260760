// The quit and start-over popup without a Java side (so never with an ad): its layouts,
// the button pulses and their lock, cancel and confirm, the back key and the touches it
// keeps from what lies below.
#include "GameTest.h"

#include "app/Globals.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/text/Label.h"
#include "scenes/ExitPopup.h"

using namespace engine;

namespace {

// Tests read the popup's parts through its getters and touch them at their own positions. Those
// that outlast the popup hold a reference to it, since closing takes it out of the scene.
class ExitPopupTest : public GameTest {
protected:
    // Runs the popup's own scene and steps once so that it is on stage before it is touched. The
    // popup is the scene's first child; any other type there would give null.
    ExitPopup* open() {
        Scene* scene = ExitPopup::createScene();
        Director::getInstance()->runWithScene(scene);
        step();
        return dynamic_cast<ExitPopup*>(scene->getChildren().at(0));
    }
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    static Texture2D* picture(const char* file) { return Director::getInstance()->getTextureCache()->addImage(file); }
    // Each comparison adds 0 or 1, so the sum is the number of tap sounds in the record.
    size_t tapSounds() {
        size_t n = 0;
        for (const auto& f : effectsPlayed()) n += f == "otherbutton.mp3";
        return n;
    }
};

TEST_F(ExitPopupTest, LayoutsWithoutAnAdByWindow) {
    // Positions are in window units, except the question's, which lies in the panel's space and so
    // stays the same when the window grows.
    struct Case {
        Size window;
        bool landscape;
        Vec2 panel, panelScale, no, yes;
        // The mean of the two window factors: at 1280 x 720 these are 1.25 and 720 / 768 = 0.9375,
        // which gives 1.09375. The panel instead takes each factor on its own axis, so its height
        // scale is 0.7 * 0.9375 = 0.65625.
        float buttonScale;
        Vec2 questionAt; // in the panel, whose picture is 700 x 300
    };
    // The landscape rows follow from the first: at 1280 x 720 the panel's y is 450 * 0.9375 =
    // 421.875 and the "no" button's x is 612 * 1.25 = 765. A square window counts as landscape,
    // with 1000 / 1024 = 0.9765625 on both axes.
    const Case cases[] = {
        {{1024, 768}, true, {512, 450}, {1, 0.7f}, {612, 290}, {412, 290}, 1, {350, 100}},
        {{2048, 1536}, true, {1024, 900}, {2, 1.4f}, {1224, 580}, {824, 580}, 2, {350, 100}},
        {{1280, 720}, true, {640, 421.875f}, {1.25f, 0.65625f}, {765, 271.875f}, {515, 271.875f}, 1.09375f, {350, 100}},
        {{1000, 1000},
         true,
         {500, 439.453125f},
         {0.9765625f, 0.68359375f},
         {597.65625f, 283.203125f},
         {402.34375f, 283.203125f},
         0.9765625f,
         {350, 100}},
        {{768, 1024}, false, {384, 560}, {1, 1}, {525, 355}, {225, 355}, 1, {350, 150}},
        {{1536, 2048}, false, {768, 1120}, {2, 2}, {1050, 710}, {450, 710}, 2, {350, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        // The window has to be set before the popup is opened, because the layout is worked out
        // for the window it opens in.
        window(c.window.width, c.window.height);
        isIphone5 = true;
        ExitPopup* popup = open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->isLandscape(), c.landscape);
        ASSERT_NE(popup->getContentLayer(), nullptr);
        EXPECT_EQ(popup->getContentLayer()->getLocalZOrder(), 1000);
        Sprite* backdrop = popup->getBackdrop();
        EXPECT_EQ(backdrop->getTexture(), picture("EP_Transparent_Bg.png"));
        EXPECT_EQ(backdrop->getPosition(), Vec2(c.window.width / 2, c.window.height / 2));
        // All of the window is dimmed, portrait windows too.
        const Rect dimmed = backdrop->getBoundingBox();
        // The bounding box includes the sprite's scale, so this checks the area covered and not
        // the picture's own size.
        EXPECT_NEAR(dimmed.size.width, c.window.width, 1e-2);
        EXPECT_NEAR(dimmed.size.height, c.window.height, 1e-2);

        Sprite* panel = popup->getPanel();
        EXPECT_EQ(panel->getTexture(), picture("EP_TextBack.png"));
        EXPECT_NEAR(panel->getPositionX(), c.panel.x, 1e-3);
        EXPECT_NEAR(panel->getPositionY(), c.panel.y, 1e-3);
        EXPECT_FLOAT_EQ(panel->getScaleX(), c.panelScale.x);
        EXPECT_FLOAT_EQ(panel->getScaleY(), c.panelScale.y);
        Sprite* no = popup->getLeftButton();
        Sprite* yes = popup->getRightButton();
        EXPECT_EQ(no->getTexture(), picture("EP_NO.png"));
        EXPECT_EQ(yes->getTexture(), picture("EP_YES.png"));
        for (auto [button, at] : {std::pair{no, c.no}, std::pair{yes, c.yes}}) {
            EXPECT_NEAR(button->getPositionX(), at.x, 1e-3);
            EXPECT_NEAR(button->getPositionY(), at.y, 1e-3);
            EXPECT_FLOAT_EQ(button->getScaleX(), c.buttonScale);
            EXPECT_FLOAT_EQ(button->getScaleY(), c.buttonScale);
        }

        Label* question = popup->getQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getParent(), panel);
        EXPECT_EQ(question->getString(), c.landscape ? "Are you sure you want to quit?"
                                                     : "Are you sure to start over? All changes will be Lost");
        // Only the file name is looked for, as the path may have folders in front of it.
        EXPECT_NE(question->getFontPath().find("bubble_sharp.ttf"), std::string::npos);
        EXPECT_FLOAT_EQ(question->getTTFFontSize(), 40);
        EXPECT_EQ(question->getDimensions(), Size(600, 200));
        // The label may shrink its text to fit the 600 x 200 box, which is why the size really
        // drawn is checked below only as at most 40.
        EXPECT_EQ(question->getOverflow(), Label::Overflow::SHRINK);
        EXPECT_EQ(question->getHorizontalAlignment(), TextHAlignment::LEFT);
        EXPECT_EQ(question->getVerticalAlignment(), TextVAlignment::TOP);
        EXPECT_EQ(question->getPosition(), c.questionAt);
        EXPECT_LE(question->getRenderingFontSize(), 40);
        // An empty scene takes over before the next window size, so no popup from this row is
        // still on stage.
        Director::getInstance()->replaceScene(Scene::create());
        step();
    }
}

TEST_F(ExitPopupTest, CancelPulsesTheNoButtonThenClosesThePopup) {
    ExitPopup* popup = open();
    Scene* scene = running();
    // Closing removes the popup from its scene. This reference keeps it and its buttons alive, so
    // the parent and the scale can still be read afterwards.
    RefPtr<ExitPopup> watch(popup);
    Sprite* no = popup->getLeftButton();
    host().touchBegin(no->getPosition());
    step();
    // The sound and the pulse start when the finger goes down, before the touch ends.
    EXPECT_EQ(tapSounds(), 1u);
    EXPECT_EQ(no->getNumberOfRunningActions(), 1u);
    host().touchEnd(no->getPosition());
    stepSeconds(0.2);
    // About halfway through the 0.4 s pulse the button is near its largest, 1.1 times its size;
    // the tolerance allows for the frames already stepped.
    EXPECT_NEAR(no->getScaleX(), 1.1f, 0.02f);
    EXPECT_EQ(watch->getParent(), scene);
    stepSeconds(0.2);
    EXPECT_EQ(watch->getParent(), nullptr) << "the pulse ends by closing the popup";
    EXPECT_FLOAT_EQ(no->getScaleX(), 1.0f);
    EXPECT_EQ(running(), scene);
    // Cancel takes away only the popup: the scene goes on running, now without children.
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(ExitPopupTest, ConfirmPulsesTheYesButtonThenOpensANewPopupScene) {
    ExitPopup* popup = open();
    Scene* scene = running();
    host().tap(popup->getRightButton()->getPosition());
    EXPECT_EQ(tapSounds(), 1u);
    // The tap alone changes nothing yet; the new scene comes when the pulse has ended.
    EXPECT_EQ(running(), scene);
    stepSeconds(0.4);
    Scene* next = running();
    ASSERT_NE(next, scene);
    ASSERT_EQ(next->getChildren().size(), 1u);
    auto* fresh = dynamic_cast<ExitPopup*>(next->getChildren()[0]);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, popup);
    // The new popup must start at rest, with no pulse carried over from the button just pressed.
    EXPECT_EQ(fresh->getRightButton()->getNumberOfRunningActions(), 0u);
}

TEST_F(ExitPopupTest, YesToQuittingEndsTheGameAndYesToStartingOverDoesNot) {
    // The window's shape decides which question is asked: landscape asks about quitting, portrait
    // about starting over. Only the first may end the game.
    struct Case {
        Size window;
        bool ends;
    };
    for (const Case c : {Case{{1024, 768}, true}, Case{{768, 1024}, false}}) {
        SCOPED_TRACE(c.window.width);
        window(c.window.width, c.window.height);
        ExitPopup* popup = open();
        host().tap(popup->getRightButton()->getPosition());
        // Checked for both shapes, since the request to end belongs to the end of the pulse and
        // not to the tap.
        EXPECT_FALSE(Director::getInstance()->isEndRequested()) << "not before the pulse is over";
        stepSeconds(0.4);
        EXPECT_EQ(Director::getInstance()->isEndRequested(), c.ends);
    }
}

TEST_F(ExitPopupTest, ASecondTouchDuringAPulseDoesNothing) {
    ExitPopup* popup = open();
    // Held for the same reason as in the cancel test: the parent is read after the popup has been
    // closed.
    RefPtr<ExitPopup> watch(popup);
    const Vec2 no = popup->getLeftButton()->getPosition();
    host().tap(no);
    stepSeconds(0.1);
    host().tap(no); // while the pulse runs
    EXPECT_EQ(tapSounds(), 1u);
    // Closed when the first pulse ends, 0.4 s after the first touch, not later.
    stepSeconds(0.25);
    // Had the second tap restarted the pulse, it would still be running now, only about 0.25 s
    // after that tap, and the popup would still have its parent.
    EXPECT_EQ(watch->getParent(), nullptr);
    EXPECT_EQ(tapSounds(), 1u);
}

TEST_F(ExitPopupTest, TheBackKeyIsTakenAfterTwoSecondsAndDoesNothing) {
    ExitPopup* popup = open();
    Scene* scene = running();
    EventListenerKeyboard* keys = popup->getKeyListener();
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->isEnabled());
    // Pressed while the listener is still off; the final checks cover this press as well as the
    // later one.
    host().keyTap(KeyCode::KEY_BACK);
    stepSeconds(1.9);
    EXPECT_FALSE(keys->isEnabled());
    // Brings the total to just over 2 s, past the moment the listener is switched on; the check
    // before it was at 1.9 s.
    stepSeconds(0.2);
    EXPECT_TRUE(keys->isEnabled());
    host().keyTap(KeyCode::KEY_BACK);
    step(5);
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(popup->getParent(), scene);
    EXPECT_TRUE(effectsPlayed().empty()) << "its voice hooks stay silent too";
}

TEST_F(ExitPopupTest, TouchesOutsideTheButtonsReachNothingBelow) {
    // The scene is put together by hand because a probe is needed underneath: it is added at the
    // default depth and the popup at 1, so touches are offered to the popup first.
    Scene* scene = Scene::create();
    TouchProbe* below = TouchProbe::create();
    scene->addChild(below);
    ExitPopup* popup = ExitPopup::create();
    scene->addChild(popup, 1);
    Director::getInstance()->runWithScene(scene);
    step();
    // Two points are near opposite corners, one is the middle of the panel, and (512, 290) lies in
    // the gap between the buttons centred at x = 412 and x = 612.
    for (Vec2 p : {Vec2(20, 20), Vec2(512, 450), Vec2(512, 290), Vec2(1000, 740)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        host().tap(p);
    }
    step(30);
    EXPECT_EQ(below->began, 0);
    EXPECT_EQ(tapSounds(), 0u);
    // The popup must still be there, as a touch beside the buttons does not count as cancelling.
    EXPECT_EQ(popup->getParent(), scene);
}

} // namespace
