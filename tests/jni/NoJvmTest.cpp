// The game with no JVM at all (the desktop without Java): every lookup fails quietly and
// everything that needs no Java still works. Also the globals' values before launch.
#include <gtest/gtest.h>

#include <jni.h>

#include <string>

#include "EngineTest.h"
#include "FailedLookups.h"
#include "app/Globals.h"
#include "app/demoClass.h"
#include "engine/base/Value.h"
#include "engine/jni/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

// Declared for a direct call with null arguments, which a real JVM would not make.
extern "C" void Java_com_brisella_app_AndroidJNI_ScaleMyView(JNIEnv*, jclass, jstring);

namespace {

class NoJvmTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The globals outlive each test, so they are reset both before and after the body,
        // whatever a test did to them.
        resetGlobalsForTests();
    }
    void TearDown() override {
        resetGlobalsForTests();
        EngineTest::TearDown();
    }
    engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
};

TEST_F(NoJvmTest, EveryLookupFails) {
    // The other tests here rest on this: with no VM held, there is no environment to look up a
    // class or method with.
    EXPECT_EQ(engine::JniHelper::getJavaVM(), nullptr);
    EXPECT_EQ(engine::JniHelper::getEnv(), nullptr);
    EXPECT_FALSE(engine::JniHelper::findClass("com/brisella/app/AppActivity"));
    engine::JniMethodInfo info;
    EXPECT_FALSE(engine::JniHelper::getStaticMethodInfo(info, "com/brisella/app/AppActivity", "getAd",
                                                        "()Lcom/brisella/app/AppActivity;"));
    EXPECT_FALSE(engine::JniHelper::getMethodInfo(info, "com/brisella/app/AppActivity", "showRectAd", "()V"));
    // Without an environment the result is an empty reference, which tests as false, and the
    // conversion back gives an empty string.
    EXPECT_FALSE(engine::JniHelper::newJavaString(nullptr, "x"));
    EXPECT_EQ(engine::JniHelper::jstringToString(nullptr, nullptr), "");
}

TEST_F(NoJvmTest, DemoClassSkipsEveryJavaCall) { failedlookups::expectDemoClassSkipsSilently(logs()); }

TEST_F(NoJvmTest, AnalyticsLogsEveryCall) { failedlookups::expectAnalyticsLogsEachFailure(logs()); }

TEST_F(NoJvmTest, StoredFlagsWorkWithoutJava) {
    EXPECT_FLOAT_EQ(demoClass::GetAdScaleRatio(), 0.0f);
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
    // The store is shared by the process, so its earlier flushes are taken as the base and only
    // the difference is checked: one call, one flush.
    const size_t flushes = store().flushCount();
    demoClass::Small_Ad_Succesfully_Loaded(true);
    EXPECT_TRUE(store().getBoolForKey("isSmallAdLoaded"));
    EXPECT_EQ(store().flushCount(), flushes + 1);
    demoClass::Small_Ad_Succesfully_Loaded(false);
    EXPECT_FALSE(store().getBoolForKey("isSmallAdLoaded"));
    // False is stored as a value of its own; the key is not removed, so "not loaded" stays
    // distinct from "never set".
    EXPECT_TRUE(store().hasKey("isSmallAdLoaded"));
}

TEST_F(NoJvmTest, ViewScaleAndPacingWorkWithoutJava) {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    step();
    store().setBoolForKey("Ad_Gravity_Bottom", true);
    // ScalePixels is a percentage: 90 gives a vertical scale of 90 / 100 = 0.9, and the same ratio
    // can be read back from GetAdScaleRatio.
    ScalePixels = 90.f;
    demoClass::ScaleMyView_Global();
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(demoClass::GetAdScaleRatio(), 0.9f);
    // The scaling is temporary. After half a second of game time the scene is back at full height
    // with no further call.
    stepSeconds(0.5);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);

    // Cleared so that the line looked for below can only come from the two addViewData calls.
    logs().clear();
    demoClass::addViewData(1);
    demoClass::addViewData(2);
    // Both entries are used up by the second call, although no Java method was there to receive
    // them.
    EXPECT_TRUE(viewData.empty());
    EXPECT_TRUE(logs().contains("D/engine: chartboost called"));
}

TEST_F(NoJvmTest, ScaleMyViewBeforeAnySceneOnlyLogs) {
    // A native can only be called by a JVM; called directly with nothing, n counts as 0.
    Java_com_brisella_app_AndroidJNI_ScaleMyView(nullptr, nullptr, nullptr);
    // n + 1 again, with n = 0. The log check below also shows that no scaling step complained
    // about the missing scene.
    EXPECT_FLOAT_EQ(ScalePixels, 1.f);
    EXPECT_EQ(logs().lines(), (std::vector<std::string>{"D/engine: 0 View Scale"}));
}

TEST_F(NoJvmTest, GlobalsGoBackToTheirValuesBeforeLaunch) {
    engine::Dictionary* table = engine::Dictionary::create();
    // The reset gives back one reference, so the test must own one for it to give.
    table->retain(); // as launch keeps it
    engine::Node* node = engine::Node::create();
    LanguageID = 13;
    music = 0;
    effects = 0;
    isIphone5 = true;
    I5_Width = 44;
    I5_Height = 44;
    towerPositions = table;
    ScalePixels = 90.f;
    isMultiLanguagePopupOpen = true;
    MultiLanguage = node;
    isMainScreen = true;
    RandomCharacter[2] = 3;
    // The node only stands for some non-null pointer. It is no ParticleSetup, so the reset may
    // clear this pointer but must not follow it.
    ParticleObj = reinterpret_cast<ParticleSetup*>(node);
    // An entry far into the array, like the one in mydata below, so that a reset of the first
    // entries alone would be caught by the loops.
    particle[49] = node;
    viewData = {1, 2};
    mydata[199] = reinterpret_cast<engine::SkeletonData*>(node);
    // Read after the retain and with no frame run before the next read, so the drop by one can
    // only be the reset's release.
    const uint32_t refs = table->getReferenceCount();

    resetGlobalsForTests();
    EXPECT_EQ(table->getReferenceCount(), refs - 1) << "the strings table is let go";
    EXPECT_EQ(LanguageID, 10);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(effects, 1);
    EXPECT_FALSE(isIphone5);
    EXPECT_EQ(I5_Width, 0);
    EXPECT_EQ(I5_Height, 0);
    EXPECT_EQ(towerPositions, nullptr);
    // 100 is full scale, by the same percentage that turns 90 into 0.9.
    EXPECT_FLOAT_EQ(ScalePixels, 100.f);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(MultiLanguage, nullptr);
    EXPECT_FALSE(isMainScreen);
    // The whole array is walked, not just the entry set above, so that a reset which wrote a wrong
    // value elsewhere would show too.
    for (int v : RandomCharacter) EXPECT_EQ(v, 0);
    EXPECT_EQ(ParticleObj, nullptr);
    for (auto* p : particle) EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(viewData.empty());
    for (auto* d : mydata) EXPECT_EQ(d, nullptr);
}

} // namespace
