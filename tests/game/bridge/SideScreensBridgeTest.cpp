// The side screens against the app's Java classes: the exit popup makes room for the
// small ad as the Java side reports it loaded or gone, and the language chooser hands
// the choice over.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameTest.h"
#include "JvmSupport.h"
#include "app/Globals.h"
#include "engine/jni/JniHelper.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "scenes/ExitPopup.h"
#include "scenes/LanguageSelection.h"

using namespace engine;

namespace {

constexpr const char* kAppActivity = "com/brisella/app/AppActivity";

class JvmEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test. A failed assertion here is fatal, and gtest then runs none
    // of the tests, so they never meet a missing VM.
    void SetUp() override {
        JavaVM* vm = jvmtest::createJvm(BRISELLA_JAVA_JAR);
        ASSERT_NE(vm, nullptr) << "no JVM with " << BRISELLA_JAVA_JAR;
        // The helper is handed the VM directly, because this set-up loads no native library from
        // Java that could do it.
        JniHelper::setJavaVM(vm);
    }
};
const auto* g_jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class SideScreensBridgeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NE(jvmtest::env(), nullptr);
        // The loaded state lives in the Java class and the VM outlasts the test, so a value left
        // by another test has to be undone before a popup asks for it.
        adLoaded(false);
        jvmtest::clearJavaCalls();
        jvmtest::clearJvmOutput();
    }
    void TearDown() override {
        EXPECT_EQ(jvmtest::jvmOutput().find("WARNING"), std::string::npos) << jvmtest::jvmOutput();
        adLoaded(false);
        GameTest::TearDown();
    }
    // What the Java side answers when asked whether the small ad is loaded.
    static void adLoaded(bool loaded) { jvmtest::callStaticInt(kAppActivity, "setBoxLoaded", loaded ? 1 : 0); }
    // The last ad order the popup gave, since the calls were cleared.
    static std::string lastAdOrder() {
        // Later matches overwrite earlier ones, and other calls such as getAd() are passed over.
        // Reading also clears the record, so the next answer covers only what follows; an empty
        // string means no order was given.
        std::string last;
        for (const auto& c : jvmtest::javaCalls())
            if (c == "AppActivity.showRectAd()" || c == "AppActivity.hideRectAd()") last = c;
        jvmtest::clearJavaCalls();
        return last;
    }
    ExitPopup* open() {
        Scene* scene = ExitPopup::createScene();
        Director::getInstance()->runWithScene(scene);
        return dynamic_cast<ExitPopup*>(scene->getChildren().at(0));
    }
    static void expectLayout(ExitPopup* popup, const Vec2& panel, float buttonsY) {
        EXPECT_EQ(popup->getPanel()->getPosition(), panel);
        EXPECT_FLOAT_EQ(popup->getLeftButton()->getPositionY(), buttonsY);
        EXPECT_FLOAT_EQ(popup->getRightButton()->getPositionY(), buttonsY);
    }
};

TEST_F(SideScreensBridgeTest, TheExitPopupFollowsAnAdThatArrivesAndLeaves) {
    ExitPopup* popup = open();
    // Without an ad the panel stands at y 450 and the buttons at 290. With one they stand at 610
    // and 190, so the gap between them grows from 160 to 420.
    expectLayout(popup, {512, 450}, 290);
    EXPECT_EQ(lastAdOrder(), "AppActivity.hideRectAd()");
    step();

    adLoaded(true);
    step();
    expectLayout(popup, {512, 610}, 190);
    EXPECT_FLOAT_EQ(popup->getLeftButton()->getPositionX(), 612);
    EXPECT_FLOAT_EQ(popup->getRightButton()->getPositionX(), 412);
    EXPECT_EQ(lastAdOrder(), "AppActivity.showRectAd()");
    // More frames with the ad still loaded must not add the shift again.
    step(5);
    expectLayout(popup, {512, 610}, 190);

    adLoaded(false);
    step();
    expectLayout(popup, {512, 450}, 290);
    EXPECT_EQ(lastAdOrder(), "AppActivity.hideRectAd()");

    // Once a button is touched the layout stays as it is, and closing hides the ad.
    adLoaded(true);
    // The popup has to take up the ad layout before the touch, or the check that it keeps that
    // layout would have nothing to hold on to.
    step();
    host().touchBegin(popup->getLeftButton()->getPosition());
    step();
    jvmtest::clearJavaCalls();
    adLoaded(false);
    stepSeconds(0.2);
    expectLayout(popup, {512, 610}, 190);
    EXPECT_EQ(lastAdOrder(), "");
    // Closing takes the popup out of its scene; this reference keeps the object alive so that its
    // parent can still be read.
    RefPtr<ExitPopup> watch(popup);
    host().touchEnd(popup->getLeftButton()->getPosition());
    stepSeconds(0.3);
    EXPECT_EQ(watch->getParent(), nullptr);
    EXPECT_EQ(lastAdOrder(), "AppActivity.hideRectAd()");
}

TEST_F(SideScreensBridgeTest, AnAdLoadedBeforehandIsShownAsThePopupIsBuilt) {
    adLoaded(true);
    ExitPopup* popup = open();
    // No frame has run since the popup was opened, so both the layout and the order to show the ad
    // come from building it.
    expectLayout(popup, {512, 610}, 190);
    EXPECT_EQ(lastAdOrder(), "AppActivity.showRectAd()");
}

TEST_F(SideScreensBridgeTest, PortraitMakesMoreRoomOnlyOnATallScreenSqueezedForTheBanner) {
    window(768, 1024);
    struct Case {
        bool tall;
        float sceneScaleY;
        float d;
    };
    // Only a tall screen together with a squeezed scene adds 50: the panel goes to 760 + 50 = 810
    // and the buttons to 230 - 50 = 180. Either condition alone leaves them at 760 and 230.
    for (const Case& c : {Case{false, 1.0f, 0}, Case{true, 1.0f, 0}, Case{false, 0.9f, 0}, Case{true, 0.9f, 50}}) {
        SCOPED_TRACE(testing::Message() << "tall " << c.tall << ", scene scale " << c.sceneScaleY);
        isIphone5 = c.tall;
        adLoaded(false);
        Scene* scene = ExitPopup::createScene();
        scene->setScaleY(c.sceneScaleY);
        if (Director::getInstance()->getRunningScene()) Director::getInstance()->replaceScene(scene);
        else Director::getInstance()->runWithScene(scene);
        step();
        auto* popup = dynamic_cast<ExitPopup*>(scene->getChildren().at(0));
        ASSERT_FALSE(popup->isLandscape());
        expectLayout(popup, {384, 560}, 355);
        adLoaded(true);
        step();
        expectLayout(popup, {384, 760 + c.d}, 230 - c.d);
        EXPECT_FLOAT_EQ(popup->getLeftButton()->getPositionX(), 525);
        EXPECT_FLOAT_EQ(popup->getRightButton()->getPositionX(), 225);
    }
}

TEST_F(SideScreensBridgeTest, TheLanguageChooserHandsTheChoiceOver) {
    Scene* scene = LanguageSelection::createScene();
    Director::getInstance()->runWithScene(scene);
    stepSeconds(1.2);
    LanguageSelection* popup = nullptr;
    for (Node* n : scene->getChildren())
        if (auto* p = dynamic_cast<LanguageSelection*>(n)) popup = p;
    ASSERT_NE(popup, nullptr);
    // Calls made while the chooser opened are dropped, so the count below belongs to the tap
    // alone.
    jvmtest::clearJavaCalls();
    host().tap(popup->getLanguageMenu(2)->getPosition());
    EXPECT_EQ(LanguageID, 10);
    const auto calls = jvmtest::javaCalls();
    // The Java side is told in English whatever was chosen.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AppActivity.call_multilang(13)"), 1);
}

} // namespace
