// The hidden-object level, played as a child plays it: touches on the objects, frames
// stepped, the recording player and the log as witnesses. Also the two pictures of it.
#include "GameTest.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/Globals.h"
#include "app/TransitionRoundFade.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "levels/CleaningView.h"
#include "levels/HiddenView.h"
#include "scenes/MainScreen.h"
#include "toolkit/Factories.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// Touches go in through the host, and results come back through the level's getters, the audio
// recorder and the director. Call enter() first: onScreen(), findObject() and slotInColour() all
// go through level without a null check.
class HiddenViewTest : public GameTest {
protected:
    // Takes the level as the scene's first child and keeps a bare pointer to it. The scene owns
    // the level, so after a restart or a scene change the pointer must not be used until enter()
    // has run again.
    HiddenView* enter() {
        Scene* scene = HiddenView::createScene();
        level = dynamic_cast<HiddenView*>(scene->getChildren().at(0));
        Director::getInstance()->runWithScene(scene);
        return level;
    }
    // Where a child of the level stands on the screen.
    Vec2 onScreen(Node* n) { return level->convertToWorldSpace(n->getPosition()); }
    // One touch takes two frames, one with the finger down and one after it lifts. Tests that
    // count ticks have to include both.
    void touch(const Vec2& p) {
        host().touchBegin(p);
        step(1);
        host().touchEnd(p);
        step(1);
    }
    // Uses the object's position at the moment of the call. For an object already found, that is
    // its place in the panel and no longer its place in the room.
    void findObject(int k) { touch(onScreen(level->getObject(k))); }
    bool inputOn() { return Director::getInstance()->getEventDispatcher()->isEnabled(); }
    // The format needs exactly one %d, which k fills. Callers compare the returned pointers, so
    // this relies on the cache handing out one texture per file name.
    Texture2D* picture(const char* format, int k) {
        return Director::getInstance()->getTextureCache()->addImage(getFormatedString(format, k));
    }
    // A slot starts with its shadow picture and changes to this one when its object arrives, so
    // comparing textures is enough to tell the two states apart.
    bool slotInColour(int k) { return level->getSlot(k)->getTexture() == picture("HiddenObject_Panel_%d.png", k); }
    // Looks only at the first child of the running scene. With no scene, or an empty one, the
    // answer is false rather than a crash.
    template <class T> bool runningLayerIs() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() && dynamic_cast<T*>(s->getChildren()[0]);
    }
    // While a change is under way the transition itself is the running scene, so this turns false
    // again once the new scene has taken over.
    bool changingScene() {
        return dynamic_cast<TransitionRoundFade*>(Director::getInstance()->getRunningScene()) != nullptr;
    }
    // Searches direct children only. That keeps the sparkles under getParticles() apart from the
    // big final burst, which hangs on the level itself.
    std::vector<ParticleSystem*> bursts(Node* parent) {
        std::vector<ParticleSystem*> out;
        for (Node* n : parent->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(n)) out.push_back(p);
        return out;
    }
    HiddenView* level = nullptr;
};

// Both tables leave entry 0 empty because objects and slots count from 1. Nothing is stepped after
// enter(), so these are the places before any action has moved them.
TEST_F(HiddenViewTest, TheObjectsAndTheSlotsStandWhereTheirTablesSay) {
    enter();
    const Vec2 objects[8] = {{}, {872, 131}, {47, 201}, {174, 199}, {683, 295}, {364, 212}, {737, 572}, {65, 354}};
    const Vec2 slots[8] = {{}, {150, 60}, {300, 60}, {500, 60}, {610, 60}, {720, 60}, {830, 70}, {900, 50}};
    Sprite* panel = level->getPanel();
    ASSERT_NE(panel, nullptr);
    // The panel starts below the bottom edge. Tests that go on to find objects wait 2.5 s first,
    // so that it has risen.
    EXPECT_EQ(panel->getPosition(), Vec2(510, -260));
    EXPECT_EQ(panel->getLocalZOrder(), 20);
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        Sprite* object = level->getObject(k);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getParent(), level);
        EXPECT_EQ(object->getPosition(), objects[k]);
        EXPECT_EQ(object->getLocalZOrder(), 15);
        EXPECT_FLOAT_EQ(object->getRotation(), 0.f);
        EXPECT_EQ(object->getTexture(), picture("HiddenObject_%d.png", k));
        Sprite* slot = level->getSlot(k);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getParent(), panel);
        // Slot places are in the panel's coordinates, yet a found object lands on the same numbers
        // in the level's: slot 4 is at (610, 60), and so is object 4 after its flight.
        EXPECT_EQ(slot->getPosition(), slots[k]);
        EXPECT_EQ(slot->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(slot->getScaleX(), 1.f);
        EXPECT_EQ(slot->getTexture(), picture("HiddenObject_Panel_shadow_%d.png", k));
    }
    // The getter answers null just outside 1 to 7 instead of reading past its table.
    EXPECT_EQ(level->getObject(0), nullptr);
    EXPECT_EQ(level->getObject(8), nullptr);
    EXPECT_EQ(level->getParticles()->getParent(), level);
    EXPECT_EQ(level->getParticles()->getLocalZOrder(), 1000);
    EXPECT_EQ(level->getFoundCount(), 0);
    // The next button exists from the start but is hidden by a scale of zero, not by its
    // visibility.
    EXPECT_FLOAT_EQ(level->getNextButton()->getScaleX(), 0.f);
    // The untidy room is all there, as scenery.
    EXPECT_NE(level->getUntidySet().web2, nullptr);
    EXPECT_NE(level->getUntidySet().balloons[11], nullptr);
    EXPECT_NE(level->getUntidySet().rubbish[16], nullptr);
    EXPECT_FLOAT_EQ(level->getRoom().props[3]->getScaleX(), 0.f);
}

TEST_F(HiddenViewTest, OnWideScreensTheLevelIsPressedTogether) {
    // Both globals must be set before enter(), since the checks follow it without a single frame
    // in between.
    isIphone5 = true;
    I5_Width = 44;
    enter();
    EXPECT_FLOAT_EQ(level->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(level->getRoom().wall->getScaleX(), 1.25f);
    EXPECT_EQ(level->getMenuButton()->getPosition(), Vec2(6, 720));
    EXPECT_EQ(level->getNextButton()->getPosition(), Vec2(994, 720));
    // The buttons stay on the screen.
    EXPECT_GT(onScreen(level->getMenuButton()).x, 42.f);
    // The margin is 42 on either side, so the button's x has to stay below 1024 - 42 = 982.
    EXPECT_LT(onScreen(level->getNextButton()).x, 1024.f - 42.f);
}

TEST_F(HiddenViewTest, AFindSendsTheObjectToItsSlotWithItsSoundsAndLocksInputForTwoSeconds) {
    // Scripted values are used up in order. Without the leading 0 for the opening voice, the 3
    // would go there and the praise would be a different one.
    Random::script({0, 3}); // the opening voice, then the praise
    enter();
    stepSeconds(2.5); // the panel is up
    audio().clearCalls();
    Sprite* object = level->getObject(4);
    // The finger stays down through the next checks: the find is counted, heard and locked at the
    // start of the touch, not at its end.
    host().touchBegin(onScreen(object));
    step(1);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"Tap button.mp3", "sparkle.mp3", "IMPRESSIVE .mp3"}));
    EXPECT_EQ(level->getFoundCount(), 1);
    EXPECT_EQ(object->getLocalZOrder(), 20); // over everything on its way
    EXPECT_FALSE(inputOn());
    host().touchEnd(onScreen(object));
    step(1);
    // A silent sparkle burst where the object was.
    auto sparkles = bursts(level->getParticles());
    ASSERT_EQ(sparkles.size(), 1u);
    // The burst stays at the object's starting place from the table, although the object has
    // already left it.
    EXPECT_EQ(sparkles[0]->getPosition(), Vec2(683, 295));
    std::vector<std::string> played = effectsPlayed();
    EXPECT_EQ(std::count(played.begin(), played.end(), "PARTICLE 1.mp3"), 0);

    // The touch has used two frames, one for its start and one for its end, so 2 + 57 = 59, one
    // short of the arrival at 60.
    step(57); // 59 ticks since the touch
    EXPECT_FALSE(slotInColour(4));
    EXPECT_NE(object->getPosition(), Vec2(610, 60));
    step(1); // 1 s: arrived, still shrinking, and the slot shows the object in colour
    EXPECT_EQ(object->getPosition(), Vec2(610, 60));
    EXPECT_GT(object->getScaleX(), 0.f);
    EXPECT_TRUE(slotInColour(4));
    // 60 + 12 = 72 ticks. The shrinking outlasts the flight by 0.2 s.
    step(12); // 1.2 s
    EXPECT_FLOAT_EQ(object->getScaleX(), 0.f);
    EXPECT_FALSE(inputOn());
    // 72 + 47 = 119 ticks, the last one at which input must still be off.
    step(47);
    EXPECT_FALSE(inputOn());
    step(1); // 2 s
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(slotInColour(4));
    // Only the found object's slot may have changed its picture.
    for (int k = 1; k <= 7; ++k) {
        if (k == 4) continue;
        EXPECT_FALSE(slotInColour(k)) << k;
    }
}

TEST_F(HiddenViewTest, TwoObjectsUnderOneTouchAreBothFound) {
    // The 0 goes to the opening voice. Then 1 and 2 choose the two praises, in the order of the
    // finds.
    Random::script({0, 1, 2});
    enter();
    stepSeconds(2.5);
    // Object 3 laid over a part of object 2.
    level->getObject(3)->setPosition(Vec2(95, 201));
    audio().clearCalls();
    // Object 2 is at x 47 and object 3 now at x 95, so x 71 is midway, 24 from each centre.
    touch(Vec2(71, 201));
    // The first find switches input off, but that must not keep the same touch from reaching the
    // second object.
    EXPECT_EQ(level->getFoundCount(), 2);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"Tap button.mp3", "sparkle.mp3", "AWESOME .mp3",
                                                         "Tap button.mp3", "sparkle.mp3", "FANTASTIC .mp3"}));
    EXPECT_EQ(level->getObject(2)->getLocalZOrder(), 20);
    EXPECT_EQ(level->getObject(3)->getLocalZOrder(), 20);
    stepSeconds(1.0);
    EXPECT_TRUE(slotInColour(2));
    EXPECT_TRUE(slotInColour(3));
    EXPECT_EQ(level->getObject(2)->getPosition(), Vec2(300, 60));
    EXPECT_EQ(level->getObject(3)->getPosition(), Vec2(500, 60));
    // Both finds lock input in the same touch, so a single two-second wait ends both locks.
    stepSeconds(1.0);
    EXPECT_TRUE(inputOn());
}

// A node scaled to zero still has a position, so a hit test that looked at the position alone
// would accept these touches.
TEST_F(HiddenViewTest, ScaledAwayThingsTakeNoTouchEvenRightOnTheirPosition) {
    enter();
    stepSeconds(2.5);
    audio().clearCalls();
    // The next button before the level is done.
    touch(onScreen(level->getNextButton()));
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_FALSE(changingScene());
    EXPECT_TRUE(inputOn());
    // An object that was found, where it ended up.
    findObject(1);
    stepSeconds(2.0);
    // Input has to be back on here. Otherwise the lock would swallow the next touch and the test
    // would pass without proving anything.
    ASSERT_TRUE(inputOn());
    ASSERT_EQ(level->getObject(1)->getPosition(), Vec2(150, 60));
    audio().clearCalls();
    touch(onScreen(level->getObject(1)));
    EXPECT_EQ(level->getFoundCount(), 1);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_TRUE(inputOn());
}

TEST_F(HiddenViewTest, TheRoomAndItsMessAreOnlyScenery) {
    enter();
    stepSeconds(2.5);
    audio().clearCalls();
    const UntidySprites& mess = level->getUntidySet();
    const RoomSprites& room = level->getRoom();
    // The casts give the list a single element type, without which the loop over mixed node types
    // would not compile.
    for (Node* n : {static_cast<Node*>(mess.balloons[1]), static_cast<Node*>(mess.rubbish[5]),
                    static_cast<Node*>(mess.web1), static_cast<Node*>(room.bed), static_cast<Node*>(room.props[9])})
        touch(onScreen(n));
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(level->getFoundCount(), 0);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(logs().count("Vec2(POSX*"), 5u); // each touch logged at its end
}

TEST_F(HiddenViewTest, TheSeventhFindEndsWithTheCompletionSoundsOnlyAndOnlyOnce) {
    enter();
    stepSeconds(2.5);
    // Each find locks input for 120 ticks. The touch's two frames and the two seconds after it
    // cover that, so the next touch is not lost.
    for (int k = 1; k <= 6; ++k) {
        findObject(k);
        stepSeconds(2.0);
    }
    audio().clearCalls();
    // Scripted only now, after six finds have taken their own random values, so that the 6 chooses
    // the seventh praise.
    Random::script({6});
    host().touchBegin(onScreen(level->getObject(7)));
    step(1);
    std::vector<std::string> calls;
    // Keeps just these two methods, in the order they were called, because the place of the stop
    // among the sounds matters. stopAllEffects has no file, so its entry ends in a space.
    for (const auto& c : audio().calls())
        if (c.method == "playEffect" || c.method == "stopAllEffects") calls.push_back(c.method + " " + c.file);
    EXPECT_EQ(calls, (std::vector<std::string>{"playEffect Tap button.mp3", "playEffect sparkle.mp3",
                                               "playEffect WONDERFUL .mp3", "stopAllEffects ",
                                               "playEffect PARTICLE.mp3", "playEffect YOU DID A WONDERFUL JOB .mp3"}));
    // The stop cuts off the tap, the sparkle and the praise. Only the two sounds started after it
    // are still playing.
    EXPECT_EQ(audio().playingEffectFiles(), (std::vector<std::string>{"PARTICLE.mp3", "YOU DID A WONDERFUL JOB .mp3"}));
    // The last find moves the count from 6 to 8, so 7 is never seen from outside.
    EXPECT_EQ(level->getFoundCount(), 8);
    EXPECT_FALSE(inputOn()); // the last find locks input too
    // The big burst in the middle of the window.
    auto big = bursts(level);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0]->getPosition(), Vec2(512, 384));
    EXPECT_EQ(big[0]->getLocalZOrder(), 9990);
    EXPECT_FLOAT_EQ(big[0]->getScaleX(), 1.f);
    // The next button is shown and pulses for as long as it waits.
    Sprite* next = level->getNextButton();
    EXPECT_NEAR(next->getScaleX(), 1.f, 0.01f); // already one frame into its pulse
    // 1 + 29 = 30 frames bring the pulse to its smallest, and 30 more bring it back to full size,
    // so one pulse lasts 60 frames.
    step(29);
    EXPECT_NEAR(next->getScaleX(), 0.85f, 1e-4);
    step(30);
    EXPECT_NEAR(next->getScaleX(), 1.f, 1e-4);
    // 20.5 s is twenty whole pulses and a half, which ends at the small size again. The tolerance
    // is wider because small errors add up over that many frames.
    stepSeconds(20.5);
    EXPECT_NEAR(next->getScaleX(), 0.85f, 1e-3);
    EXPECT_TRUE(inputOn());

    // Nothing brings the ending back: touches where the objects were and where they are.
    for (int k = 1; k <= 7; ++k) {
        touch(Vec2(level->getObject(k)->getPosition()));
        touch(onScreen(level->getObject(k)));
    }
    stepSeconds(3);
    int endings = 0;
    // Counts since the clear before the seventh find, so the one rightful ending is included and
    // the total must be 1, not 0.
    for (const auto& c : audio().callsTo("playEffect")) endings += c.file == "PARTICLE.mp3";
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(level->getFoundCount(), 8);
    EXPECT_EQ(bursts(level).size(), 1u);
}

TEST_F(HiddenViewTest, TheNextButtonLeadsToTheCleaningLevel) {
    enter();
    stepSeconds(2.5);
    for (int k = 1; k <= 7; ++k) {
        findObject(k);
        stepSeconds(2.0);
    }
    audio().clearCalls();
    Sprite* next = level->getNextButton();
    // The button acts as the finger comes down, and this test never lifts it.
    host().touchBegin(onScreen(next));
    step(1);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(changingScene());
    step(29);
    // 0.8 lies below the pulse's lowest value of 0.85, so a pulse still running could not give
    // this number.
    EXPECT_NEAR(next->getScaleX(), 0.8f, 1e-4); // pressed, no longer pulsing
    // With the 30 frames already stepped this makes 1.1 s, enough for the transition to finish and
    // for input to come back.
    stepSeconds(0.6);
    EXPECT_TRUE(runningLayerIs<CleaningView>());
    EXPECT_TRUE(inputOn());
}

TEST_F(HiddenViewTest, TheMenuAndTheBackKeyLeadToTheMainScreenButNotWhileInputIsLocked) {
    enter();
    // 58 frames are just under one second.
    step(58);
    host().keyTap(KeyCode::KEY_BACK); // too early: nothing listens yet
    EXPECT_FALSE(changingScene());
    stepSeconds(1.5);
    // Starts the two-second lock, under which the key and the menu touch that follow are sent.
    findObject(5);
    host().keyTap(KeyCode::KEY_BACK); // lost while input is off
    touch(onScreen(level->getMenuButton()));
    stepSeconds(2.0);
    // Input sent during the lock is dropped, not kept for later: nothing happens even once the
    // lock has ended.
    EXPECT_FALSE(changingScene());
    EXPECT_TRUE(inputOn());
    audio().clearCalls();
    host().keyTap(KeyCode::KEY_BACK);
    EXPECT_TRUE(changingScene());
    stepSeconds(1.0);
    EXPECT_TRUE(runningLayerIs<MainScreen>());

    // The menu button the same way, from a fresh level.
    restartGame(HeadlessHost::Options{});
    // Needed again because the restart did away with the level that the pointer referred to.
    enter();
    stepSeconds(1.2);
    touch(onScreen(level->getMenuButton()));
    EXPECT_TRUE(changingScene());
    EXPECT_EQ(effectsPlayed().back(), "Other button.mp3");
    EXPECT_TRUE(audio().playingEffectFiles() == std::vector<std::string>{"Other button.mp3"});
    stepSeconds(1.0);
    EXPECT_TRUE(runningLayerIs<MainScreen>());
}

// A child finds the objects in some order, waiting out each lock; the level ends once,
// whatever the order, and its next button opens the cleaning level.
TEST_F(HiddenViewTest, WholePlaythroughsInManyOrders) {
    struct Order {
        int objects[7];
        bool wide;
    };
    // Each object is the last one found in at least one row, and three of the rows run on the wide
    // layout.
    const Order orders[] = {
        {{1, 2, 3, 4, 5, 6, 7}, false}, {{7, 6, 5, 4, 3, 2, 1}, false}, {{4, 1, 7, 2, 5, 3, 6}, false},
        {{2, 4, 6, 1, 3, 5, 7}, true},  {{6, 3, 7, 1, 5, 2, 4}, true},  {{5, 7, 1, 6, 2, 4, 3}, false},
        {{3, 6, 2, 7, 4, 1, 5}, true},  {{1, 3, 5, 7, 2, 4, 6}, false},
    };
    for (const Order& o : orders) {
        std::string name;
        for (int k : o.objects) name += std::to_string(k);
        SCOPED_TRACE(name + (o.wide ? " wide" : ""));
        restartGame(HeadlessHost::Options{});
        // The reset comes before the two wide-screen globals are set, as it would wipe them out
        // otherwise.
        resetGlobalsForTests();
        isIphone5 = o.wide;
        I5_Width = o.wide ? 44 : 0;
        // Cleared for each order, so that the count of endings below covers this playthrough
        // alone.
        audio().clearCalls();
        enter();
        stepSeconds(2.5);
        for (int i = 0; i < 7; ++i) {
            int k = o.objects[i];
            ASSERT_TRUE(inputOn());
            findObject(k);
            // i = 0 gives 1 and i = 5 gives 6, but i = 6 gives 8, because the last find adds one
            // more.
            EXPECT_EQ(level->getFoundCount(), i < 6 ? i + 1 : 8);
            // The tolerance leaves room for the pulse, which has already begun within the two
            // frames of the touch.
            EXPECT_NEAR(level->getNextButton()->getScaleX(), i < 6 ? 0.f : 1.f, 0.01f);
            stepSeconds(2.0);
        }
        for (int k = 1; k <= 7; ++k) {
            EXPECT_TRUE(slotInColour(k)) << k;
            // The two seconds after the last find have let the seventh object finish its flight
            // and shrink away as well.
            EXPECT_FLOAT_EQ(level->getObject(k)->getScaleX(), 0.f) << k;
        }
        int endings = 0;
        for (const auto& c : audio().callsTo("playEffect")) endings += c.file == "PARTICLE.mp3";
        EXPECT_EQ(endings, 1);
        touch(onScreen(level->getNextButton()));
        stepSeconds(1.0);
        EXPECT_TRUE(runningLayerIs<CleaningView>());
    }
}

// ---- Pictures for a person ---------------------------------------------------------------

class HiddenViewPictureTest : public HiddenViewTest {
protected:
    // A failed assertion leaves only this helper, and the calling test goes on. The file name is
    // relative, so the writable path has to be set first.
    void save(const std::string& file) { ASSERT_TRUE(drawRunningScene()->saveToFile(file, false)); }
};

TEST_F(HiddenViewPictureTest, AfterThreeFindsAndAfterTheEnd) {
    if (!restartDrawing()) GTEST_SKIP() << "no EGL context on this machine: no pictures";
    const std::string dir = picturesDir("hidden-pictures");
    // save() passes bare file names, and this is what makes them land in the pictures folder.
    FileUtils::getInstance().setWritablePath(dir + "/");
    isIphone5 = true; // as after every launch
    I5_Width = 44;

    enter();
    stepSeconds(2.5);
    for (int k : {2, 6, 4}) {
        findObject(k);
        stepSeconds(2.0);
    }
    save("hidden-three-found.png");
    for (int k : {1, 3, 5, 7}) {
        findObject(k);
        // After the seventh find 1.2 s are enough for the object to arrive and vanish. No further
        // touch follows, so the rest of the lock need not be waited out.
        stepSeconds(k == 7 ? 1.2 : 2.0);
    }
    save("hidden-done.png");
    // Looks in the folder itself, which also shows that the writable path was followed.
    EXPECT_TRUE(std::filesystem::exists(dir + "/hidden-three-found.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/hidden-done.png"));
}

} // namespace
