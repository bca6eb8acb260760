// The decoration level played by taps on its panel: six looks per piece and back, the
// laptop, the bouncing buttons, the praise pace, the ending once in any order, and a
// fresh room on every entry.
#include <algorithm>
#include <filesystem>

#include "GameTest.h"
#include "PlayHelpers.h"
#include "app/Globals.h"
#include "app/TransitionRoundFade.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonNode.h"
#include "levels/DecorationView.h"
#include "scenes/MainScreen.h"
#include "toolkit/Factories.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;
using playtest::onScreen;
using playtest::runningLayer;
namespace fs = std::filesystem;

namespace {

// isPraise compares whole file names with this list, so the space before each extension is part of
// the name. A praise sound left out here would not be seen by the pace test.
const char* const kPraise[] = {"AMAZING .mp3", "AWESOME .mp3",   "FANTASTIC .mp3", "IMPRESSIVE .mp3",
                               "LOVELY .mp3",  "MARVELOUS .mp3", "WONDERFUL .mp3"};

// Buttons, looks and bursts are numbered from 1 here, as in the level. A test enters the level
// first, which sets the pointer that tapButton works on, and then reads results from the level's
// getters and from the recorded sounds.
class DecorationViewTest : public GameTest {
protected:
    // The base set-up runs first, so that the globals written here are the ones the test starts
    // with.
    void SetUp() override {
        GameTest::SetUp();
        // As launch leaves them.
        isIphone5 = true;
        // The creation test expects the menu button at x = 53 - 44 = 9, so this value and that
        // check must change together.
        I5_Width = 44;
        I5_Height = 44;
    }

    // The scene change is carried out by the director's next frame, so the step has to come before
    // the running layer is looked up. The result is also kept in level for tapButton.
    DecorationView* enter() {
        Director::getInstance()->replaceScene(DecorationView::createScene());
        step();
        level = runningLayer<DecorationView>();
        return level;
    }
    // Entered, with the panel up and the buttons ready.
    DecorationView* enterAndWaitForThePanel() {
        // The panel test finds the panel still out of reach after 1.5 s and at its place after 2.5
        // s, which is why this waits 2.5 s. With a shorter wait the taps of the other tests could
        // miss the buttons.
        enter();
        stepSeconds(2.5);
        return level;
    }
    // A whole tap on button k, and the 0.4 s it bounces.
    void tapButton(int k) {
        // The button's place is read anew for each tap, because the panel moves. The wait is
        // slightly longer than the bounce, so the next tap on the same button is accepted; a tap
        // within the 0.4 s would be ignored.
        host().tap(onScreen(level->getButton(k)));
        stepSeconds(0.45);
    }
    // Fills the look's number into the piece's file name pattern and asks the texture cache for
    // that picture. Tests compare the pointer with a sprite's texture, which relies on the cache
    // giving the same texture for the same file.
    Texture2D* look(DecorPiece piece, int variant) {
        return Director::getInstance()->getTextureCache()->addImage(
            getFormatedString(decorationPattern(piece), variant));
    }
    // Turns a button number, counted from 1, into the enum, counted from 0: button 9 gives the
    // piece with value 8.
    static DecorPiece piece(int k) { return static_cast<DecorPiece>(k - 1); }

    // Takes a plain function pointer, which is why the two matchers below are static. The list is
    // held in a local so that both iterators belong to the same one.
    size_t countPlayed(bool (*match)(const std::string&)) {
        auto e = effectsPlayed();
        return static_cast<size_t>(std::count_if(e.begin(), e.end(), match));
    }
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // "sparkle 3.mp3" passes and "a sparkle 3.mp3" does not.
    static bool isSparkle(const std::string& f) { return f.rfind("sparkle ", 0) == 0; }
    static bool isPraise(const std::string& f) {
        return std::find(std::begin(kPraise), std::end(kPraise), f) != std::end(kPraise);
    }
    // Counts exact names since the audio record was last cleared, so a test that cares only about
    // later sounds clears the record first.
    size_t played(const std::string& file) {
        auto e = effectsPlayed();
        return static_cast<size_t>(std::count(e.begin(), e.end(), file));
    }

    // Null until a test enters the level. tapButton uses it unchecked, so entering must come
    // first.
    DecorationView* level = nullptr;
};

TEST_F(DecorationViewTest, CreationBuildsTheTidyRoomThePanelAndNineBurstLayers) {
    DecorationView* d = enter();
    ASSERT_NE(d, nullptr);
    // The same index k names the button, its look, its touched flag and its slot in the global
    // burst array.
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        auto* burst = dynamic_cast<ParticleSetup*>(particle[k]);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->getParent(), d);
        EXPECT_EQ(burst->getLocalZOrder(), 4);
        EXPECT_EQ(d->getVariant(k), 1);
        EXPECT_FALSE(d->isTouched(k));
        Sprite* b = d->getButton(k);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getParent(), d->getPanel());
        // The buttons stand 110 apart from x = 70 to 70 + 110 * 8 = 950, which leaves 70 free at
        // both ends of the 1020 wide panel.
        EXPECT_EQ(b->getPosition(), Vec2(70 + 110 * (k - 1), 65));
        EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    }
    // The bursts fill slots 1 to 9 only; the slots on either side must stay empty.
    EXPECT_EQ(particle[0], nullptr);
    EXPECT_EQ(particle[10], nullptr);
    // The panel waits below the screen at this point and rises to y = 60 later.
    EXPECT_EQ(d->getPanel()->getPosition(), Vec2(510, -260));
    EXPECT_EQ(d->getPanel()->getLocalZOrder(), 5);
    EXPECT_EQ(d->getBottomPanel(), d->getPanel());
    EXPECT_EQ(d->getMenuButton()->getPosition(), Vec2(53 - 44, 718));
    EXPECT_EQ(d->getMenuButton()->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(d->getScaleX(), 0.85f);
    EXPECT_FALSE(d->isTouchLocked());
    EXPECT_FALSE(d->isCompleted());
    EXPECT_TRUE(d->getRoom().laptop->isVisible());
    // The tidy room: no untidy set, prop 3 shown.
    EXPECT_FLOAT_EQ(d->getRoom().props[3]->getScale(), 1.0f);
}

TEST_F(DecorationViewTest, ThePanelComesUpAfterTheOpeningVoiceAndTakesNoTouchBefore) {
    DecorationView* d = enter();
    stepSeconds(1.5);
    // Where button 1 will be once the panel (1020 x 130, centred) is up at (510, 60).
    const Vec2 whereButtonOneWillBe = d->convertToWorldSpace(Vec2(70, 60));
    // With the panel up, its left edge is at 510 - 1020 / 2 = 0 and its bottom at 60 - 130 / 2 =
    // -5, so button 1, at (70, 65) in the panel, lies at (70, 60) in the level. Going through
    // world space takes in the level's own scale.
    host().tap(whereButtonOneWillBe);
    EXPECT_EQ(countPlayed(isSparkle), 0u);
    EXPECT_FALSE(d->isTouched(1));
    EXPECT_EQ(d->getVariant(1), 1);
    stepSeconds(1.0); // 2.5 s: up
    EXPECT_EQ(d->getPanel()->getPosition(), Vec2(510, 60));
    EXPECT_EQ(played("entry effect in.mp3"), 1u);
    tapButton(1);
    EXPECT_EQ(countPlayed(isSparkle), 1u);
    EXPECT_EQ(d->getVariant(1), 2);
}

TEST_F(DecorationViewTest, EachPieceCyclesThroughSixLooksAndBack) {
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // A fresh entry for each piece: touching all nine would end the level.
        Director::getInstance()->replaceScene(DecorationView::createScene());
        step();
        // tapButton works on level, so the pointer must be renewed for each new scene, or the taps
        // would go to the level just replaced.
        DecorationView* d = level = runningLayer<DecorationView>();
        ASSERT_NE(d, nullptr);
        stepSeconds(2.5);
        Sprite* s = pieceSprite(d->getRoom(), piece(k));
        // Place and depth are noted before the taps, because changing a look should swap the
        // texture and nothing else.
        const Vec2 at = s->getPosition();
        const int z = s->getLocalZOrder();
        // A piece starts at look 1, so five taps reach look 6, the sixth wraps round to 1 and the
        // seventh shows that the cycle goes on with 2.
        const int expected[] = {2, 3, 4, 5, 6, 1, 2};
        for (int v : expected) {
            tapButton(k);
            EXPECT_EQ(d->getVariant(k), v);
            EXPECT_EQ(s->getTexture(), look(piece(k), v)) << "look " << v;
        }
        EXPECT_EQ(s->getPosition(), at);
        EXPECT_EQ(s->getLocalZOrder(), z);
        // The other pieces are left as they were.
        for (int other = 1; other <= 9; ++other) {
            if (other == k) continue;
            EXPECT_EQ(d->getVariant(other), 1) << other;
        }
    }
}

TEST_F(DecorationViewTest, TheLaptopIsHiddenAtTheComputerTablesFourthLookOnly) {
    DecorationView* d = enterAndWaitForThePanel();
    Sprite* laptop = d->getRoom().laptop;
    // Twelve touches are two full rounds: look 4 comes at touches 3 and 9, so the laptop must
    // disappear and return twice. The last touch brings the table back to look 1.
    for (int touch = 1; touch <= 12; ++touch) {
        tapButton(9);
        const int v = d->getVariant(9);
        EXPECT_EQ(laptop->isVisible(), v != 4) << "look " << v;
    }
    // Other pieces leave the laptop alone, even at their fourth look.
    for (int touch = 1; touch <= 3; ++touch) tapButton(6);
    EXPECT_EQ(d->getVariant(6), 4);
    EXPECT_EQ(laptop->isVisible(), d->getVariant(9) != 4);
}

TEST_F(DecorationViewTest, ATouchOnAButtonStillBouncingIsIgnored) {
    DecorationView* d = enterAndWaitForThePanel();
    // Tapped directly and not through tapButton, whose wait would let the bounce finish.
    host().tap(onScreen(d->getButton(2)));
    EXPECT_EQ(d->getVariant(2), 2);
    stepSeconds(0.2); // still bouncing
    // Clearing the record here makes the empty list below prove that the refused tap made no
    // sound.
    audio().clearCalls();
    host().tap(onScreen(d->getButton(2)));
    EXPECT_EQ(d->getVariant(2), 2);
    EXPECT_TRUE(effectsPlayed().empty());
    // Another button meanwhile takes its touch.
    host().tap(onScreen(d->getButton(3)));
    EXPECT_EQ(d->getVariant(3), 2);
    // Together with the 0.2 s above, at least 0.5 s have passed since button 2 was accepted, so
    // its 0.4 s bounce is over. The refused tap must not have prolonged it.
    stepSeconds(0.3);
    host().tap(onScreen(d->getButton(2)));
    EXPECT_EQ(d->getVariant(2), 3);
}

TEST_F(DecorationViewTest, PraiseComesAtMostOnceInTwoSecondsSparklesOnEveryTouch) {
    DecorationView* d = enterAndWaitForThePanel();
    audio().clearCalls();
    // Eight buttons (the ninth would end the level) touched a tenth of a second apart,
    // round and round, for six seconds.
    int accepted = 0;
    for (int i = 0; i < 60; ++i) {
        // With eight buttons in turn, each one comes round again after 0.8 s, twice its bounce, so
        // no touch is refused and all 60 count.
        int k = i % 8 + 1;
        int before = d->getVariant(k);
        host().tap(onScreen(d->getButton(k)));
        // One accepted touch moves to a different look even at the wrap from 6 to 1, so a changed
        // number is enough to tell that the tap was taken.
        if (d->getVariant(k) != before) ++accepted;
        // The tap itself uses two frames of 1/60 s, which are taken off here to keep the touches
        // 0.1 s apart.
        stepSeconds(0.1 - 2.0 / 60);
    }
    EXPECT_EQ(countPlayed(isSparkle), static_cast<size_t>(accepted));
    std::vector<double> praiseTimes;
    // The full call records are read here because the pace check needs the time of each sound, not
    // just its name.
    for (const AudioCall& c : audio().callsTo("playEffect"))
        if (isPraise(c.file)) praiseTimes.push_back(c.time);
    // Without at least three praises the loop over the gaps would have little or nothing to
    // compare.
    ASSERT_GE(praiseTimes.size(), 3u);
    // The small allowance is for rounding in the summed frame times.
    for (size_t i = 1; i < praiseTimes.size(); ++i) EXPECT_GE(praiseTimes[i] - praiseTimes[i - 1], 2.0 - 1e-6);
    // Never more than the pace allows in six seconds.
    EXPECT_LE(praiseTimes.size(), 4u);
    EXPECT_EQ(accepted, 60);
}

TEST_F(DecorationViewTest, TheEndingStartsOnceAtTheEndOfTheTouchOnTheLastUntouchedButton) {
    // Each list touches all nine buttons, and its last entry appears nowhere earlier in it.
    // Repeats before that point must not bring the ending closer.
    struct Case {
        const char* what;
        std::vector<int> touches; // the last one touches the last untouched button
    };
    const Case cases[] = {
        {"in panel order", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"backwards", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"with repeats of touched ones", {5, 5, 5, 1, 2, 1, 3, 4, 6, 6, 7, 8, 2, 9}},
        {"the first one last", {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each order gets a restarted game and a cleared sound record, so the counts of exactly
        // one below belong to this case alone.
        restartGame(_options);
        audio().clearCalls();
        DecorationView* d = enterAndWaitForThePanel();
        for (size_t i = 0; i + 1 < c.touches.size(); ++i) {
            tapButton(c.touches[i]);
            ASSERT_FALSE(d->isCompleted()) << "after touch " << i + 1;
        }
        // The last touch: nothing yet while the finger is down.
        const Vec2 last = onScreen(d->getButton(c.touches.back()));
        // Begin and end are sent separately to show the two stages: the button is marked as
        // touched on the begin, and the ending waits for the end of the touch.
        host().touchBegin(last);
        step();
        EXPECT_TRUE(d->isTouched(c.touches.back()));
        EXPECT_FALSE(d->isCompleted());
        EXPECT_EQ(d->getPopupLayer(), nullptr);
        host().touchEnd(last);
        step();
        EXPECT_TRUE(d->isCompleted());
        EXPECT_TRUE(d->isTouchLocked());
        ASSERT_NE(d->getPopupLayer(), nullptr);
        // Panel and buttons are put out of play by place and by scale, and the touch lock is
        // checked as well.
        EXPECT_EQ(d->getPanel()->getPosition(), Vec2(100000, 100000));
        EXPECT_EQ(d->getPanel()->getScale(), 0.0f);
        EXPECT_EQ(d->getMenuButton()->getScale(), 0.0f);
        EXPECT_EQ(d->getPopupButton()->getScale(), 0.0f);
        step();
        EXPECT_EQ(played("PARTICLE.mp3"), 1u);
        EXPECT_EQ(played("YOU DID A WONDERFUL JOB .mp3"), 1u);

        // Touches after it change nothing, and the ending does not come again.
        const size_t sparkles = countPlayed(isSparkle);
        // This is the screen point worked out while the panel was still up, since the button
        // itself has been moved far away.
        host().tap(last);
        host().tap(onScreen(d->getMenuButton()));
        EXPECT_EQ(countPlayed(isSparkle), sparkles);
        EXPECT_EQ(played("PARTICLE.mp3"), 1u);
        EXPECT_EQ(played("YOU DID A WONDERFUL JOB .mp3"), 1u);
        EXPECT_EQ(runningLayer<DecorationView>(), d);

        // A second after the layer, the main screen.
        stepSeconds(0.9);
        // Frames have already passed since the layer appeared, so by now the level has begun to
        // leave and the fade is the running scene. The main screen becomes the running one only
        // when the fade is over.
        auto* fade = dynamic_cast<TransitionRoundFade*>(Director::getInstance()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        stepSeconds(1.1);
        EXPECT_NE(runningLayer<MainScreen>(), nullptr);
    }
}

TEST_F(DecorationViewTest, TheGirlsOfTheWellDoneLayerStillAnswerTaps) {
    DecorationView* d = enterAndWaitForThePanel();
    // Eight pieces are finished with full waits; the tap on the ninth then brings the ending
    // without the extra wait, which keeps the time to the level's leaving known.
    for (int k = 1; k <= 8; ++k) tapButton(k);
    host().tap(onScreen(d->getButton(9)));
    ASSERT_TRUE(d->isCompleted());
    stepSeconds(0.6); // the layer has sprung open; the level leaves at 1 s
    ASSERT_NE(d->getC2(), nullptr);
    SkeletonNode* c2 = d->getC2();
    // getPosition is relative to the parent, so the point 100 above it is added in the parent's
    // space before it is turned into a screen point.
    host().tap(c2->getParent()->convertToWorldSpace(c2->getPosition() + Vec2(0, 100)));
    // The tap animation is looked for on track 1, and the null check guards the name read after
    // it.
    ASSERT_NE(c2->getCurrent(1), nullptr);
    EXPECT_EQ(c2->getCurrent(1)->getName(), "Tap");
    EXPECT_GE(played("Girl_1_Tap.mp3"), 1u);
}

TEST_F(DecorationViewTest, TheMenuButtonLeavesForTheMainScreen) {
    DecorationView* d = enterAndWaitForThePanel();
    tapButton(4);
    // The record is cleared after the piece's own sounds, so the comparison below demands exactly
    // one effect, that of the menu button.
    audio().clearCalls();
    host().tap(onScreen(d->getMenuButton()));
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Other button.mp3"});
    // Input is already off when the tap returns, before the fade is the running scene, so a second
    // tap cannot start another change.
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    step(2);
    EXPECT_NE(dynamic_cast<TransitionRoundFade*>(Director::getInstance()->getRunningScene()), nullptr);
    stepSeconds(1.1);
    EXPECT_NE(runningLayer<MainScreen>(), nullptr);
}

TEST_F(DecorationViewTest, ALaterEntryShowsEveryPieceAtItsFirstLook) {
    DecorationView* first = enterAndWaitForThePanel();
    // Only eight of the nine buttons are used, since the ninth would start the ending. One more
    // tap then takes piece 3 to look 3, a state that would show if it were carried over.
    for (int k = 1; k <= 8; ++k) tapButton(k);
    tapButton(3);
    ASSERT_EQ(first->getVariant(3), 3);

    // The first level is left here, so its pointer is not used from this point on.
    Director::getInstance()->replaceScene(MainScreen::createScene());
    step(2);
    Director::getInstance()->replaceScene(DecorationView::createScene());
    step(2);
    DecorationView* again = runningLayer<DecorationView>();
    ASSERT_NE(again, nullptr);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(again->getVariant(k), 1);
        EXPECT_FALSE(again->isTouched(k));
        EXPECT_EQ(pieceSprite(again->getRoom(), piece(k))->getTexture(), look(piece(k), 1));
        // The burst array is global and outlives a level, so its slots must have been refilled
        // with children of the new one.
        EXPECT_EQ(particle[k]->getParent(), again);
    }
    EXPECT_FALSE(again->isCompleted());
}

// The well-done layer, for a person to look at.
TEST_F(DecorationViewTest, PictureOfTheWellDoneLayer) {
    // The drawing restart comes before the level is entered, because the level has to be built in
    // the restarted game. Where no drawing context can be had, the test is skipped and does not
    // fail.
    if (!restartDrawing()) GTEST_SKIP() << "no EGL context on this machine";
    DecorationView* d = enterAndWaitForThePanel();
    for (int k = 1; k <= 8; ++k) {
        tapButton(k);
        // Odd pieces end at look 3 and even ones at look 2, so the picture shows a mixed room.
        if (k % 2) tapButton(k);
    }
    host().tap(onScreen(d->getButton(9)));
    ASSERT_TRUE(d->isCompleted());
    stepSeconds(0.7); // open, and before the level leaves at 1 s
    Scene* scene = Director::getInstance()->getRunningScene();
    RenderTexture* target = RenderTexture::create(1024, 768);
    // What is visited between begin and end is drawn into the texture and not to the screen, so
    // the image may be read only after the end.
    target->beginWithClear(0, 0, 0, 1);
    scene->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    target->end();
    std::unique_ptr<Image> image = target->newImage();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->saveToPath(picturesDir("decoration-pictures") + "/decoration-well-done.png", false));
    // The popup covers the middle of the screen.
    Image::Pixel centre = image->pixelAt(512, 300);
    EXPECT_EQ(centre.a, 255);
}

} // namespace
