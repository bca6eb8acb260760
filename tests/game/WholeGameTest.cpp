// The whole game as a child plays it: launch, the three levels by touches, back to the
// main screen by itself, and round again; with the scenes in their order, each change
// through the round fade, and the screen names the Java side's analytics was told.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameTest.h"
#include "JvmSupport.h"
#include "PlayHelpers.h"
#include "app/GameApp.h"
#include "app/Globals.h"
#include "app/TransitionRoundFade.h"
#include "engine/jni/JniHelper.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "levels/HiddenView.h"
#include "scenes/MainScreen.h"

using namespace engine;
using playtest::onScreen;
using playtest::runningLayer;

namespace {

using CV = CleaningView;

// The cleaning level's hint area (where each tool is picked up) and where the gloved hand
// holds a carried item over the dustbin.
const Vec2 kHintArea(296, 75);
const Vec2 kOverBin(200, 40);
const Vec2 kOffScreen(100000, 100000);

class WholeGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        JavaVM* vm = jvmtest::createJvm(BRISELLA_JAVA_JAR);
        ASSERT_NE(vm, nullptr) << "no JVM with " << BRISELLA_JAVA_JAR;
        JniHelper::setJavaVM(vm);
        jvmtest::clearJavaCalls();
        GameApp::setFirstScene(nullptr);
    }
    void TearDown() override {
        JniHelper::setJavaVM(nullptr);
        GameTest::TearDown();
    }

    // ---- Time and what it shows ----
    // Every frame of the test goes through here, so that no scene is missed.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            step();
            watch();
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
    void watch() {
        Scene* running = Director::getInstance()->getRunningScene();
        std::string now = "none";
        double fadeDuration = 0;
        if (auto* fade = dynamic_cast<TransitionRoundFade*>(running)) {
            now = "fade";
            fadeDuration = fade->getDuration();
        } else if (dynamic_cast<TransitionScene*>(running)) {
            now = "another transition";
        } else if (runningLayer<MainScreen>()) {
            now = "main";
        } else if (runningLayer<HiddenView>()) {
            now = "hidden";
        } else if (runningLayer<CleaningView>()) {
            now = "cleaning";
        } else if (runningLayer<DecorationView>()) {
            now = "decoration";
        }
        if (!_scenes.empty() && _scenes.back() == now) return;
        _scenes.push_back(now);
        if (now == "fade") _fadeDurations.push_back(fadeDuration);
    }
    bool inputOn() const { return Director::getInstance()->getEventDispatcher()->isEnabled(); }

    // ---- A finger ----
    void begin(const Vec2& p) { host().touchBegin(p), frames(1); }
    void move(const Vec2& p) { host().touchMove(p), frames(1); }
    void end(const Vec2& p) { host().touchEnd(p), frames(1); }
    void tap(const Vec2& p) { begin(p), end(p); }
    void tapOn(const Node* n) { tap(onScreen(n)); }

    // ---- The main screen: play once the title has been spoken ----
    void playFromTheMainScreen() {
        MainScreen* m = runningLayer<MainScreen>();
        ASSERT_NE(m, nullptr);
        seconds(3.6);
        ASSERT_TRUE(inputOn());
        tapOn(m->getPlayButton());
        ASSERT_FALSE(isMainScreen);
        seconds(2.2); // a second before the fade, a second of fade
    }

    // ---- The hidden objects: all seven, two seconds apart, then next ----
    void playTheHiddenObjects() {
        HiddenView* h = runningLayer<HiddenView>();
        ASSERT_NE(h, nullptr);
        seconds(2.5);
        for (int k = 1; k <= HiddenView::kObjectCount; ++k) {
            ASSERT_TRUE(inputOn()) << "object " << k;
            tapOn(h->getObject(k));
            seconds(2.0);
        }
        ASSERT_EQ(h->getFoundCount(), 8);
        tapOn(h->getNextButton());
        seconds(1.2);
    }

    // ---- The cleaning tasks in their order ----
    int lowestRubbishLeft(CV* c) {
        for (int k = 1; k <= 16; ++k)
            if (c->untidy().rubbish[k]->getPosition() != kOffScreen) return k;
        return 0;
    }
    std::vector<Rect> dirt(CV* c, int task) {
        switch (task) {
        case CV::kCarpet: return {c->carpetDust()->getBoundingBox()};
        case CV::kSpray:
        case CV::kWipe: return {c->windowDust()->getBoundingBox()};
        default: return {c->untidy().web1->getBoundingBox(), c->untidy().web2->getBoundingBox()};
        }
    }
    // A finger position that puts the brush on checkpoint j while the tool's tip is on the
    // task's dirt.
    Vec2 fingerFor(CV* c, int task, int j) {
        const CV::ScrubRules& r = CV::scrubRules(task);
        const Vec2 corner = r.checkpointCorners[j - 1];
        const Vec2 centre = corner + Vec2(CV::kCheckpointSide / 2, CV::kCheckpointSide / 2);
        for (int reach = 0; reach <= 26; ++reach)
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != reach) continue;
                    const Vec2 finger = centre + Vec2(float(dx), float(dy)) - r.brushOffset;
                    const Vec2 tip = finger + r.tipOffset;
                    const Rect tipBox(tip.x - 9, tip.y - 9, 18, 18);
                    for (const Rect& d : dirt(c, task))
                        if (d.intersectsRect(tipBox)) return finger;
                }
        ADD_FAILURE() << "no finger position for checkpoint " << j << " of task " << task;
        return centre;
    }
    void playTheCleaning() {
        CV* c = runningLayer<CV>();
        ASSERT_NE(c, nullptr);
        seconds(1.0);
        // The gloves, and every piece of rubbish into the bin in one touch.
        begin(kHintArea);
        while (int k = lowestRubbishLeft(c)) {
            move(c->rubbishHome(k) + Vec2(40, -20));
            move(kOverBin);
        }
        end(kOverBin);
        ASSERT_EQ(c->binnedCount(), 16);
        seconds(0.55);
        for (int task : {CV::kCarpet, CV::kSpray, CV::kWipe, CV::kWebs}) {
            ASSERT_EQ(c->openTask(), task);
            begin(kHintArea);
            const int n = CV::scrubRules(task).checkpointCount;
            for (int j = 1; j <= n; ++j) move(fingerFor(c, task, j));
            end(fingerFor(c, task, n));
            seconds(0.55);
        }
        ASSERT_EQ(c->openTask(), CV::kBalloons);
        for (int j = 1; j <= 11; ++j)
            if (c->untidy().balloons[j]->getScaleX() > 0) tapOn(c->untidy().balloons[j]);
        ASSERT_TRUE(c->isLayerShown());
        seconds(1.0);
        ASSERT_NE(c->getPopupButton(), nullptr);
        tapOn(c->getPopupButton());
        seconds(1.2);
    }

    // ---- The decoration: every piece once, then the level leaves by itself ----
    void playTheDecoration() {
        DecorationView* d = runningLayer<DecorationView>();
        ASSERT_NE(d, nullptr);
        seconds(2.5);
        for (int k = 1; k <= DecorationView::kPieces; ++k) {
            tapOn(d->getButton(k));
            seconds(0.45);
        }
        ASSERT_TRUE(d->isCompleted());
        seconds(2.2); // the well-done layer for a second, then the fade
    }

    std::vector<std::string> screensReported() {
        std::vector<std::string> names;
        const std::string prefix = "AnalyticsBridge.sendScreen(";
        for (const std::string& call : jvmtest::javaCalls())
            if (call.rfind(prefix, 0) == 0)
                names.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
        return names;
    }

    std::vector<std::string> _scenes;
    std::vector<double> _fadeDurations;
};

TEST_F(WholeGameTest, LaunchThenTheThreeLevelsAndBackTwice) {
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    watch();
    ASSERT_EQ(_scenes, std::vector<std::string>{"main"}) << "launch runs the main screen without a transition";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        playFromTheMainScreen();
        playTheHiddenObjects();
        playTheCleaning();
        playTheDecoration();
        ASSERT_NE(runningLayer<MainScreen>(), nullptr);
        EXPECT_TRUE(inputOn());
    }

    const std::vector<std::string> expectedScenes = {"main",       "fade", "hidden",     "fade", "cleaning", "fade",
                                                     "decoration", "fade", "main",       "fade", "hidden",   "fade",
                                                     "cleaning",   "fade", "decoration", "fade", "main"};
    EXPECT_EQ(_scenes, expectedScenes);
    ASSERT_EQ(_fadeDurations.size(), 8u);
    for (double d : _fadeDurations) EXPECT_DOUBLE_EQ(d, 1.0);

    const std::vector<std::string> expectedScreens = {
        "brisella : MainScreen",     "brisella : HiddenView",     "brisella : CleaningView",
        "brisella : DecorationView", "brisella : MainScreen",     "brisella : HiddenView",
        "brisella : CleaningView",   "brisella : DecorationView", "brisella : MainScreen"};
    EXPECT_EQ(screensReported(), expectedScreens);

    // Each main screen drew a fresh order of the girls for the cleaning level.
    std::vector<int> order(RandomCharacter + 1, RandomCharacter + 4);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(logs().count("RandomCharacter-1=="), 3u);
}

// The back key on the main screen asks the activity for itself and leaves the ending of
// the app to the Java side.
TEST_F(WholeGameTest, TheMainScreensBackKeyAsksTheActivityAndStays) {
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    MainScreen* m = runningLayer<MainScreen>();
    ASSERT_NE(m, nullptr);
    seconds(1.5);
    jvmtest::clearJavaCalls();
    host().keyTap(KeyCode::KEY_BACK);
    const std::vector<std::string> calls = jvmtest::javaCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AppActivity.getInstance()"), calls.end());
    seconds(2.0);
    EXPECT_EQ(runningLayer<MainScreen>(), m);
    EXPECT_TRUE(inputOn());
}

} // namespace
