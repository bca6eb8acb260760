// Touches the system takes away (a call comes in, the desktop starts a gesture, the page
// loses the finger): in every scene such a touch ends where it last was, as a lift there
// would, and in the cleaning level a second hand neither takes the tool nor drops it.
#include "GameTest.h"

#include <algorithm>

#include "PlayHelpers.h"
#include "app/Globals.h"
#include "app/SkeletonCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "levels/HiddenView.h"
#include "scenes/ExitPopup.h"
#include "scenes/LanguageSelection.h"
#include "scenes/MainScreen.h"
#include "scenes/SplashActivity.h"

using namespace engine;
using namespace playtest;

namespace {

using CV = CleaningView;

// Where the cleaning level's first hint lies, and a point far from everything: the cancel's
// own point, which must not be taken for the touch's.
const Vec2 kHintArea(296, 75);
const Vec2 kNowhere(1000, 760);
const Vec2 kOffScreen(100000, 100000);

class CancelledTouchTest : public GameTest {
protected:
    template <class T> T* open(Scene* (*create)()) {
        Director::getInstance()->runWithScene(create());
        step();
        return runningLayer<T>();
    }
    void down(const Vec2& p, int id = 0) { host().touchBegin(p, HeadlessHost::Coords::Design, id), step(); }
    void move(const Vec2& p, int id = 0) { host().touchMove(p, HeadlessHost::Coords::Design, id), step(); }
    void up(const Vec2& p, int id = 0) { host().touchEnd(p, HeadlessHost::Coords::Design, id), step(); }
    void cancel(int id = 0) { host().touchCancel(kNowhere, HeadlessHost::Coords::Design, id), step(); }
    bool logged(const std::string& text) {
        const auto& lines = logs().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(CancelledTouchTest, TheCleaningLevelPutsTheToolBackAndShowsTheMenu) {
    resetSkeletonCacheRecords();
    CV* level = open<CV>(&CV::createScene);
    ASSERT_NE(level, nullptr);
    down(kHintArea);
    ASSERT_EQ(level->currentTool(), CV::kRubbish);
    ASSERT_FALSE(level->getMenuButton()->isVisible());
    // A carried item, taken away with the finger: it flies home as on a lift.
    move(level->rubbishHome(3) + Vec2(40, -20));
    ASSERT_EQ(level->heldRubbish(), 3);
    cancel();
    EXPECT_EQ(level->currentTool(), CV::kNoTask);
    EXPECT_EQ(level->heldRubbish(), 0);
    EXPECT_TRUE(level->getMenuButton()->isVisible());
    EXPECT_EQ(level->toolTip()->getPosition(), kOffScreen);
    EXPECT_EQ(level->getTouchPoint(), level->rubbishHome(3) + Vec2(40, -20)) << "ends at its last point";
    stepSeconds(0.25);
    EXPECT_EQ(level->untidy().rubbish[3]->getPosition(), level->rubbishHome(3));
    EXPECT_EQ(level->openTask(), CV::kRubbish) << "the hint is back, to be picked up again";
}

TEST_F(CancelledTouchTest, InTheCleaningLevelOnlyTheFingerWithTheToolMovesAndDropsIt) {
    resetSkeletonCacheRecords();
    CV* level = open<CV>(&CV::createScene);
    ASSERT_NE(level, nullptr);
    const Vec2 carry = level->rubbishHome(3) + Vec2(40, -20);
    struct Case {
        const char* what;
        bool otherFirst; // the other finger was down before the tool was picked up
    };
    for (const Case c : {Case{"a second finger after the tool", false}, Case{"a finger down before", true}}) {
        SCOPED_TRACE(c.what);
        if (c.otherFirst) down(Vec2(600, 600), 2);
        down(kHintArea, 1);
        ASSERT_EQ(level->currentTool(), CV::kRubbish);
        move(carry, 1);
        ASSERT_EQ(level->heldRubbish(), 3);
        if (!c.otherFirst) down(Vec2(600, 600), 2);
        // The other hand moves and lifts: the tool stays with the first finger.
        move(Vec2(650, 620), 2);
        EXPECT_EQ(level->untidy().rubbish[3]->getPosition(), level->toolTip()->getPosition());
        EXPECT_EQ(level->getTouchPoint(), carry);
        up(Vec2(650, 620), 2);
        EXPECT_EQ(level->currentTool(), CV::kRubbish);
        EXPECT_EQ(level->heldRubbish(), 3);
        EXPECT_FALSE(level->getMenuButton()->isVisible());
        // The first finger still carries; its lift drops the item.
        move(carry + Vec2(5, 0), 1);
        EXPECT_EQ(level->untidy().rubbish[3]->getPosition(), level->toolTip()->getPosition());
        up(carry + Vec2(5, 0), 1);
        EXPECT_EQ(level->currentTool(), CV::kNoTask);
        EXPECT_TRUE(level->getMenuButton()->isVisible());
        stepSeconds(0.3);
    }
}

TEST_F(CancelledTouchTest, TheDecorationLevelEndsAtTheCancelOfTheLastTouch) {
    isIphone5 = true;
    I5_Width = 44;
    I5_Height = 44;
    auto* level = open<DecorationView>(&DecorationView::createScene);
    ASSERT_NE(level, nullptr);
    stepSeconds(2.5);
    for (int k = 1; k <= 8; ++k) {
        host().tap(onScreen(level->getButton(k)));
        stepSeconds(0.45);
    }
    down(onScreen(level->getButton(9)));
    EXPECT_FALSE(level->isCompleted());
    cancel();
    EXPECT_TRUE(level->isCompleted());
}

TEST_F(CancelledTouchTest, TheHiddenLevelAndTheMainScreenEndTheTouchAtItsLastPoint) {
    struct Case {
        const char* what;
        Scene* (*create)();
    };
    for (const Case& c : {Case{"hidden", &HiddenView::createScene}, Case{"main", &MainScreen::createScene}}) {
        SCOPED_TRACE(c.what);
        Director::getInstance()->runWithScene(c.create());
        step();
        stepSeconds(4.0); // past the opening locks
        logs().clear();
        down(Vec2(300, 700));
        move(Vec2(310, 710));
        cancel();
        EXPECT_TRUE(logged("Vec2(POSX*310,POSY*710)")) << "the end's line, at the last point";
        restartGame(HeadlessHost::Options{});
    }
}

TEST_F(CancelledTouchTest, TheLanguageChooserEndsTheTouchAtItsLastPoint) {
    Director::getInstance()->runWithScene(LanguageSelection::createScene());
    step();
    stepSeconds(1.1);
    logs().clear();
    down(Vec2(20, 20));
    move(Vec2(30, 40));
    cancel();
    EXPECT_TRUE(logged("POSX*30.00,POSY*40.00"));
}

TEST_F(CancelledTouchTest, OnTheSplashScreenACancelPressesNothing) {
    auto* splash = open<SplashActivity>(&SplashActivity::createScene);
    ASSERT_NE(splash, nullptr);
    const Vec2 play = onScreen(splash->getPlayButton());
    down(play);
    cancel();
    step();
    EXPECT_NE(runningLayer<SplashActivity>(), nullptr) << "still on the splash screen";
    // A real lift there still plays.
    down(play);
    up(play);
    step();
    EXPECT_NE(runningLayer<MainScreen>(), nullptr);
}

TEST_F(CancelledTouchTest, TheExitPopupTakesTheNextTouchAfterACancel) {
    auto* popup = open<ExitPopup>(&ExitPopup::createScene);
    ASSERT_NE(popup, nullptr);
    down(Vec2(20, 20));
    cancel();
    EXPECT_TRUE(logs().problems().empty());
    // The next touch begins as a new one.
    down(Vec2(20, 20));
    up(Vec2(20, 20));
    EXPECT_EQ(runningLayer<ExitPopup>(), popup);
}

} // namespace
