// The bridge against a real JVM running the app's Java classes: what each call sends,
// what each native does and on which thread, and that no local reference is left behind.
#include <gtest/gtest.h>

#include <jni.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "JvmSupport.h"
#include "app/Globals.h"
#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "engine/base/FileUtils.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

// The JNI name for the load hook of a library called brisella that is linked into the executable.
// The JVM calls it when Java loads that library; here only its address is taken.
extern "C" jint JNI_OnLoad_brisella(JavaVM*, void*);

namespace {
using Calls = std::vector<std::string>;
constexpr const char* kAppActivity = "com/brisella/app/AppActivity";
constexpr const char* kAndroidJNI = "com/brisella/app/AndroidJNI";
constexpr const char* kEngineActivity = "com/brisella/engine/EngineActivity";

// One VM for the whole process; the game's library is loaded the way the app loads it.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Keeps the natives' object file in the executable, where the JVM looks them up.
        volatile auto keep = &JNI_OnLoad_brisella;
        (void)keep;
        JavaVM* vm = jvmtest::createJvm(BRISELLA_JAVA_JAR);
        ASSERT_NE(vm, nullptr) << "no JVM with " << BRISELLA_JAVA_JAR;
        // Needs the VM to exist already. Loading runs the hook, which has to store the VM in
        // JniHelper and create the Application; the two assertions below check one result each.
        jvmtest::callStatic(kAndroidJNI, "loadNativeLibrary", "()V");
        ASSERT_EQ(engine::JniHelper::getJavaVM(), vm) << "JNI_OnLoad did not run";
        ASSERT_NE(engine::Application::getInstance(), nullptr) << "JNI_OnLoad made no application";
    }
};
// The variable exists only for its initialiser, which registers the environment before the tests
// run. gtest takes ownership of the object and deletes it.
const auto* g_jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// Each test gets a fresh engine and reset globals, but the VM and the static state of its Java
// classes are shared by the whole process, so set-up clears those by hand.
class BridgeTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NE(jvmtest::env(), nullptr);
        resetGlobalsForTests();
        jvmtest::clearJavaCalls();
        // This comes after the calls were cleared, so the setter must not record itself: some
        // tests compare the record with an exact list without clearing it again.
        jvmtest::callStaticInt(kAppActivity, "setBoxLoaded", 0);
        jvmtest::clearJvmOutput();
    }
    void TearDown() override {
        // The JVM prints a warning when local references pile up, so its output is searched after
        // each test and a leak fails the test that made it.
        EXPECT_EQ(jvmtest::jvmOutput().find("WARNING"), std::string::npos) << jvmtest::jvmOutput();
        // A Java exception left pending would break the JNI calls of whichever test comes next.
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        resetGlobalsForTests();
        EngineTest::TearDown();
    }

    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // One frame makes the scene the running one, which the natives under test look for.
        step();
        return scene;
    }
    // A native called by Java on this (the engine) thread.
    void callNative(const std::string& name, const std::string& arg = "") {
        // Goes through Java and back, so the native is entered as the app enters it. On the engine
        // thread its work is done before this returns, and tests can check the result without a
        // step.
        jvmtest::callStatic(kAndroidJNI, "callNative", "(Ljava/lang/String;Ljava/lang/String;)V", {name, arg});
    }
    engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
};

// ---- What each call sends to Java ----

struct CallCase {
    // The name only labels a failure. The expected list is the complete record in order, so an
    // extra, missing or swapped Java call fails the case.
    const char* name;
    std::function<void()> call;
    Calls expected;
};

TEST_F(BridgeTest, DemoClassCallsReachJavaWithTheirArguments) {
    // Both language cases expect 13, so the code passed in must not reach Java. The gallery path
    // mixes two-, three- and four-byte UTF-8 characters to show that the conversion keeps them
    // all.
    const std::vector<CallCase> cases = {
        {"My_LanguageCodeIs(19)", [] { demoClass::My_LanguageCodeIs(19); }, {"AppActivity.call_multilang(13)"}},
        {"My_LanguageCodeIs(13)", [] { demoClass::My_LanguageCodeIs(13); }, {"AppActivity.call_multilang(13)"}},
        {"ShowFullScreenAd", [] { demoClass::ShowFullScreenAd(); }, {"EngineActivity.showInterstitialAd()"}},
        {"Show_Small_Ad", [] { demoClass::Show_Small_Ad(); }, {"AppActivity.getAd()", "AppActivity.showRectAd()"}},
        {"Hide_Small_Ad", [] { demoClass::Hide_Small_Ad(); }, {"AppActivity.getAd()", "AppActivity.hideRectAd()"}},
        {"Open_Share_Sheet", [] { demoClass::Open_Share_Sheet(); }, {"AndroidJNI.SaveImageAndroidJNI(Image_Save.png)"}},
        {"getInstance", [] { demoClass::getInstance(); }, {"AppActivity.getInstance()"}},
        {"setMultiTouchOn(true)", [] { demoClass::setMultiTouchOn(true); }, {"EngineGLSurfaceView.multitouchon()"}},
        {"setMultiTouchOn(false)", [] { demoClass::setMultiTouchOn(false); }, {"EngineGLSurfaceView.multitouchoff()"}},
        {"saveToGallry",
         [] { demoClass::saveToGallry("/sdcard/Pictures/Prinzessin Zimmer \xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80.png"); },
         {"AndroidJNI.SaveImageToGallery(/sdcard/Pictures/Prinzessin Zimmer \xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80.png)"}},
        {"Show_Banner", [] { demoClass::Show_Banner(); }, {"AppActivity.getAd()", "AppActivity.adshow()"}},
        {"Hide_Banner", [] { demoClass::Hide_Banner(); }, {"AppActivity.getAd()", "AppActivity.adhide()"}},
        {"ShowAdColonyAd",
         [] { demoClass::ShowAdColonyAd(); },
         {"abc123ActivityWithoutMoreRate.showAdColonyVideoAd()"}},
        {"show_chartboost", [] { demoClass::show_chartboost(); }, {"AppActivity.show_chartboost()"}},
        {"promotion and empty hooks",
         [] {
             // None of these may reach Java: the expected list for this case is empty.
             demoClass::KIVPromotion_ShowMoreButton();
             demoClass::KIVPromotion_HideMoreButton();
             demoClass::KIVPromotion_ShowHomeScreenPopup(true);
             demoClass::LoadKIVPromotion();
             demoClass::StartAnimation();
             demoClass::StopAnimation();
             demoClass::ConfigureAdColony();
             demoClass::Initialize_AdmobBanner();
             demoClass::checkDeviceLanguage();
             demoClass::isAdVisible();
             demoClass::isValidForAdColonyAd();
             demoClass::CheckInternetConnection();
             demoClass::isGameAvailable("any");
             EXPECT_EQ(demoClass::addPath(), "");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jvmtest::clearJavaCalls();
        c.call();
        EXPECT_EQ(jvmtest::javaCalls(), c.expected);
    }
}

TEST_F(BridgeTest, SmallAdIsLoadedOnlyForACountAboveZero) {
    // Java answers with a count and C++ turns it into a bool. Zero and negative counts both mean
    // not loaded, so a plain test for non-zero would get -3 wrong.
    const std::vector<std::pair<int, bool>> cases = {{1, true}, {7, true}, {0, false}, {-3, false}};
    for (auto [count, loaded] : cases) {
        SCOPED_TRACE(count);
        jvmtest::callStaticInt(kAppActivity, "setBoxLoaded", count);
        jvmtest::clearJavaCalls();
        EXPECT_EQ(demoClass::Is_Small_Ad_Loaded(), loaded);
        // The ad object is fetched first and then asked, so one question makes two recorded calls.
        EXPECT_EQ(jvmtest::javaCalls(), (Calls{"AppActivity.getAd()", "AppActivity.isBoxLoaded()"}));
    }
}

TEST_F(BridgeTest, GetInstanceHandsBackTheActivityObject) {
    JNIEnv* env = jvmtest::env();
    engine::JniLocalRef<jobject> activity = demoClass::getInstance();
    // This has to stop the test on an empty reference, because IsInstanceOf answers true for null
    // and the last check would then pass with no object at all.
    ASSERT_TRUE(activity);
    engine::JniLocalRef<jclass> cls(env, env->FindClass(kAppActivity));
    EXPECT_TRUE(env->IsInstanceOf(activity.get(), cls.get()));
}

TEST_F(BridgeTest, AnalyticsCallsReachJavaAndLogNoFailure) {
    const std::vector<CallCase> cases = {
        {"setTrackUncaughtExceptions",
         [] { GoogleAnalytics::setTrackUncaughtExceptions(true); },
         {"AnalyticsBridge.setTrackUncaughtExceptions(true)"}},
        {"setDispatchInterval",
         [] { GoogleAnalytics::setDispatchInterval(-20); },
         {"AnalyticsBridge.setDispatchInterval(-20)"}},
        {"setTrackerWithTrackingId",
         [] { GoogleAnalytics::setTrackerWithTrackingId("UA-1234-5"); },
         {"AnalyticsBridge.setTrackerWithTrackingId(UA-1234-5)"}},
        {"setCustomDimension",
         [] {
             // The literal is split because the a of the second half is a hex digit and would
             // otherwise be read as part of the escape before it.
             GoogleAnalytics::setCustomDimension(3, "fran\xc3\xa7"
                                                    "ais");
         },
         {"AnalyticsBridge.setCustomDimension(3,fran\xc3\xa7"
          "ais)"}},
        {"sendScreen",
         [] { GoogleAnalytics::sendScreen("brisella : CleaningView"); },
         {"AnalyticsBridge.sendScreen(brisella : CleaningView)"}},
        {"sendEvent",
         [] { GoogleAnalytics::sendEvent("ui", "tap", "play", INT_MAX); },
         {"AnalyticsBridge.sendEvent(ui,tap,play,2147483647)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jvmtest::clearJavaCalls();
        c.call();
        EXPECT_EQ(jvmtest::javaCalls(), c.expected);
    }
    EXPECT_EQ(logs().count("Failed to find"), 0u);
    // The log is not cleared between the cases, so this covers all of them together: the single
    // line comes from sendScreen, and the other calls log nothing when they succeed.
    EXPECT_EQ(logs().lines(), (std::vector<std::string>{"D/GoogleAnalyticsJni: called"}));
}

// ---- The helper ----

TEST_F(BridgeTest, FailedLookupsLeaveNoPendingException) {
    JNIEnv* env = jvmtest::env();
    engine::JniMethodInfo info;
    // A failed FindClass or method lookup raises a Java exception. Most JNI functions must not be
    // called while one is pending, so the helper has to clear it before it returns false.
    EXPECT_FALSE(engine::JniHelper::findClass("com/brisella/app/NoSuchClass"));
    EXPECT_FALSE(env->ExceptionCheck());
    // The class and the method name are right and only the signature is wrong; the method takes a
    // String, not an int.
    EXPECT_FALSE(engine::JniHelper::getStaticMethodInfo(info, kAppActivity, "call_multilang", "(I)V"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(engine::JniHelper::getMethodInfo(info, kAppActivity, "call_multilang", "(Ljava/lang/String;)V"))
        << "a static method is no instance method";
    EXPECT_FALSE(env->ExceptionCheck());
    // The failed lookups above share this one struct and must leave no class in it. The next
    // lookup then fills the same struct, which shows that a failure does not spoil it for later
    // use.
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_TRUE(engine::JniHelper::getStaticMethodInfo(info, kAppActivity, "call_multilang", "(Ljava/lang/String;)V"));
    EXPECT_NE(info.classID, nullptr);
}

TEST_F(BridgeTest, StringsRoundTripWhateverTheCharacters) {
    JNIEnv* env = jvmtest::env();
    struct Case {
        std::string utf8;
        jsize javaLength;
    };
    // Java counts UTF-16 units, not bytes or characters. The first accented word is five bytes but
    // three units, and the emoji is four bytes but two units, which with the exclamation mark
    // makes three.
    const std::vector<Case> cases = {
        {"", 0},
        {"Image_Save.png", 14},
        {"\xc3\xa9t\xc3\xa9", 3},        // été
        {"\xe4\xb8\xad\xe6\x96\x87", 2}, // two CJK characters
        {"\xf0\x9f\x98\x80!", 3},        // outside the BMP: a surrogate pair
        {std::string("a\0b", 3), 3},     // an embedded NUL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        engine::JniLocalRef<jstring> s = engine::JniHelper::newJavaString(env, c.utf8);
        ASSERT_TRUE(s);
        EXPECT_EQ(env->GetStringLength(s.get()), c.javaLength);
        EXPECT_EQ(engine::JniHelper::jstringToString(env, s.get()), c.utf8);
    }
    // Broken UTF-8 becomes the replacement character instead of failing.
    engine::JniLocalRef<jstring> broken = engine::JniHelper::newJavaString(env, "a\xff"
                                                                                "b\xe4\xb8");
    EXPECT_EQ(engine::JniHelper::jstringToString(env, broken.get()), "a\xef\xbf\xbd"
                                                                     "b\xef\xbf\xbd");
    EXPECT_EQ(engine::JniHelper::jstringToString(env, nullptr), "");
}

TEST_F(BridgeTest, AThreadOfItsOwnFindsTheAppClassesAndIsDetachedAtItsEnd) {
    // Counts the live Java threads in the caller's thread group. A native thread appears there
    // only while it is attached to the VM, which makes the count a measure of attaching and
    // detaching.
    auto activeThreads = [] {
        JNIEnv* env = jvmtest::env();
        engine::JniLocalRef<jclass> thread(env, env->FindClass("java/lang/Thread"));
        jmethodID count = env->GetStaticMethodID(thread.get(), "activeCount", "()I");
        const jint n = env->CallStaticIntMethod(thread.get(), count);
        engine::JniHelper::clearException(env);
        return n;
    };
    const int before = activeThreads();
    bool found = false;
    int during = 0;
    std::thread worker([&] {
        // The result is turned into a bool at once, so the class reference is released on this
        // thread while it is still attached.
        found = static_cast<bool>(engine::JniHelper::findClass(kAppActivity));
        during = activeThreads();
    });
    // Detaching happens as the thread ends, so the last count is only valid after the join. The
    // join also makes it proper to read the two variables the worker wrote.
    worker.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(during, before + 1) << "the worker was attached";
    EXPECT_EQ(activeThreads(), before) << "the worker was detached when it ended";
}

TEST_F(BridgeTest, DeviceLanguageComesFromTheJavaSide) {
    jvmtest::callStatic(kEngineActivity, "setCurrentLanguage", "(Ljava/lang/String;)V", {"fr"});
    EXPECT_EQ(engine::Application::deviceLanguageCode(), "fr");
    JNIEnv* env = jvmtest::env();
    {
        // null from Java: the environment's locale decides.
        engine::JniLocalRef<jclass> cls(env, env->FindClass(kEngineActivity));
        jmethodID set = env->GetStaticMethodID(cls.get(), "setCurrentLanguage", "(Ljava/lang/String;)V");
        // The method is called through plain JNI because the test helper takes its arguments as
        // strings and so has no way to pass null.
        env->CallStaticVoidMethod(cls.get(), set, nullptr);
    }
    const char* saved = std::getenv("LC_ALL");
    // Copied at once, since the pointer from getenv may no longer hold the old value after setenv.
    const std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(engine::Application::deviceLanguageCode(), "de");
    // A variable that was not set is removed again instead of being set to an empty string, so
    // later tests see the same environment as before.
    if (saved) setenv("LC_ALL", savedValue.c_str(), 1);
    else unsetenv("LC_ALL");
}

// ---- Natives ----

TEST_F(BridgeTest, ScaleMyViewShrinksTheSceneTowardsTheBannerAndBack) {
    struct Case {
        bool gravityBottom;
        const char* n;
        float pixels;
        engine::Vec2 anchor;
        float scaleY;
    };
    // The scale is the number plus one, as a percentage: 89 gives 90 pixels and 0.9, 79 gives 80
    // and 0.8. With Ad_Gravity_Bottom set the scene shrinks about its edge at y 1, otherwise about
    // its edge at y 0.
    const std::vector<Case> cases = {
        {true, "89", 90.f, {0.5f, 1.0f}, 0.9f},
        {false, "79", 80.f, {0.5f, 0.0f}, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // A new host for each case, so the second one does not start from the anchor and scale the
        // first one left on its scene.
        restartHost(_options);
        engine::Scene* scene = runScene();
        store().setBoolForKey("Ad_Gravity_Bottom", c.gravityBottom);
        store().setFloatForKey("Scale_Ratio", 1.0f);
        logs().clear();
        const size_t flushes = store().flushCount();
        callNative("ScaleMyView", c.n);
        EXPECT_FLOAT_EQ(ScalePixels, c.pixels);
        EXPECT_EQ(scene->getAnchorPoint().x, c.anchor.x);
        EXPECT_EQ(scene->getAnchorPoint().y, c.anchor.y);
        // The squeeze is there at once, without a step, and the same ratio is stored and flushed.
        // Only the way back to full size is animated.
        EXPECT_FLOAT_EQ(scene->getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(store().getFloatForKey("Scale_Ratio"), c.scaleY);
        EXPECT_FLOAT_EQ(demoClass::GetAdScaleRatio(), c.scaleY);
        EXPECT_GT(store().flushCount(), flushes);
        // The log carries the number as it was passed, before one is added, hence the subtraction.
        EXPECT_TRUE(logs().contains("D/engine: " + std::to_string(static_cast<int>(c.pixels) - 1) + " View Scale"));
        EXPECT_EQ(logs().count("Scale : "), 1u);
        // After 15 frames the scene is somewhere between the squeezed and the full size, and after
        // 30 it has arrived. The stored ratio is checked before these steps.
        step(15);
        EXPECT_GT(scene->getScaleY(), c.scaleY);
        EXPECT_LT(scene->getScaleY(), 1.0f);
        step(15);
        EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
        EXPECT_EQ(jvmtest::javaCalls(), Calls{}) << "no taskbar callback while a scene runs";
    }
}

TEST_F(BridgeTest, ScaleMyViewAtFullSizeMovesNothing) {
    engine::Scene* scene = runScene();
    store().setBoolForKey("Ad_Gravity_Bottom", true);
    store().setFloatForKey("Scale_Ratio", 0.75f);
    // 99 + 1 = 100 gives a scale of exactly 1. No action is started, and the stored ratio keeps
    // its 0.75 instead of being overwritten with 1.
    callNative("ScaleMyView", "99");
    EXPECT_FLOAT_EQ(ScalePixels, 100.f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(store().getFloatForKey("Scale_Ratio"), 0.75f);
    EXPECT_TRUE(logs().contains("D/engine: Scale : 1.000000"));
}

TEST_F(BridgeTest, ScaleMyViewReadsOnlyTheLeadingNumber) {
    struct Case {
        const char* n;
        float pixels;
        int logged;
    };
    // With no leading digits the number is 0, which gives 1 pixel. Adding one to the largest int
    // would overflow, so the number is held at 2147483646 and the sum is still a valid int.
    const std::vector<Case> cases = {
        {"abc", 1.f, 0},
        {"", 1.f, 0},
        {"42px", 43.f, 42},
        // Too large for an int: held at the largest value whose successor still fits.
        {"99999999999999999999999999", static_cast<float>(INT_MAX), INT_MAX - 1},
        {"2147483647", static_cast<float>(INT_MAX), INT_MAX - 1},
        // Digits only: a sign or a leading blank ends the number before it starts.
        {"-5", 1.f, 0},
        {"+7", 1.f, 0},
        {" 42", 1.f, 0},
        {"-99999999999999999999999999", 1.f, 0},
    };
    engine::Scene* scene = runScene();
    store().setBoolForKey("Ad_Gravity_Bottom", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        logs().clear();
        callNative("ScaleMyView", c.n);
        EXPECT_FLOAT_EQ(ScalePixels, c.pixels);
        // All cases run on the same scene, one after another, so only the sign of the scale is
        // checked here and not its exact value.
        EXPECT_GT(scene->getScaleY(), 0.f) << "never upside down";
        EXPECT_TRUE(logs().contains("D/engine: " + std::to_string(c.logged) + " View Scale"));
    }
}

TEST_F(BridgeTest, ScaleMyViewBeforeAnySceneOnlyCallsBackAndLogs) {
    // The whole test rests on there being no running scene; with one, the native would scale it
    // and make no callback.
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    const size_t flushes = store().flushCount();
    callNative("ScaleMyView", "89");
    EXPECT_FLOAT_EQ(ScalePixels, 90.f);
    EXPECT_EQ(jvmtest::javaCalls(), Calls{"AndroidJNI.taskbarRemoveCallback()"});
    EXPECT_EQ(logs().lines(), (std::vector<std::string>{"D/engine: 89 View Scale"}));
    // The pixel count is kept even without a scene, but no ratio is stored and nothing is flushed.
    EXPECT_FALSE(store().hasKey("Scale_Ratio"));
    EXPECT_EQ(store().flushCount(), flushes);
}

TEST_F(BridgeTest, MountPathBecomesTheOnlySearchPath) {
    const std::string mount = tempDir() + "obb";
    // Room.png exists in both folders, so the path found tells which one was searched.
    // OnlyHere.png exists only in the old folder and must no longer be found.
    enginetest::writeFile(mount + "/KIV/Room.png", "in the expansion file");
    enginetest::writeFile(tempDir() + "assets/Room.png", "in the old assets");
    enginetest::writeFile(tempDir() + "assets/OnlyHere.png", "old");
    auto& files = engine::FileUtils::getInstance();
    const std::string saved = files.getWritablePath() + "Image_Save.png";
    enginetest::writeFile(saved, "the game's own picture");
    files.setSearchPaths({tempDir() + "assets", tempDir() + "more"});
    // The writable folder is not among the paths just set, yet it is searched too. This is the
    // state before mounting, which the later empty answer for the same name is compared with.
    ASSERT_EQ(files.fullPathForFilename("Image_Save.png"), saved);
    callNative("getMountFilePath", mount);
    // The native appends the KIV folder to the mount path. The search path ends in a slash, while
    // the logged text further down has none.
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{mount + "/KIV/"}));
    EXPECT_EQ(files.fullPathForFilename("Room.png"), mount + "/KIV/Room.png");
    EXPECT_EQ(files.fullPathForFilename("OnlyHere.png"), "");
    // Only the mounted folder is searched; the game's own files are still there by full path.
    EXPECT_EQ(files.fullPathForFilename("Image_Save.png"), "");
    EXPECT_EQ(files.fullPathForFilename(saved), saved);
    EXPECT_TRUE(store().getBoolForKey("isObbLoaded"));
    EXPECT_EQ(logs().lines(), (std::vector<std::string>{"D/engine: getMountFilePath  1: " + mount + "/KIV",
                                                        "D/engine: getMountFilePath : " + mount + "/KIV"}));
}

TEST_F(BridgeTest, EventNativesLogStoreAndReact) {
    struct Case {
        const char* native;
        std::vector<std::string> lines;
        Calls calls;
    };
    // The order matters for the first two cases: one makes the ad available and the next uses it
    // up. The other way round, the check for false would prove nothing. A failed Chartboost ad is
    // the only event that calls Java, to show the interstitial in its place.
    const std::vector<Case> cases = {
        {"isAdColonyAdAvailable", {"D/engine: messageBox: AdColony ad Available: AdColony ad Available"}, {}},
        {"AdColonyVideoShown", {"D/engine: messageBox: AdColony Video Compelte: AdColony Video Compelte"}, {}},
        {"saveShareCallback", {"D/engine: Sharing Done"}, {}},
        {"chartBoostClosed", {"D/engine: Chartboost Ad Is Closed From democlass"}, {}},
        {"chartBoostFailed",
         {"D/engine: Chartboost Ad Is Failed From democlass"},
         {"EngineActivity.showInterstitialAd()"}},
        {"interstialAdClosed", {"D/engine: Admob Interstial Ad Closed From democlass"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        logs().clear();
        jvmtest::clearJavaCalls();
        callNative(c.native);
        EXPECT_EQ(logs().lines(), c.lines);
        EXPECT_EQ(jvmtest::javaCalls(), c.calls);
        if (std::string(c.native) == "isAdColonyAdAvailable") { EXPECT_TRUE(demoClass::isAdcolonyAdAvailable()); }
        if (std::string(c.native) == "AdColonyVideoShown") { EXPECT_FALSE(demoClass::isAdcolonyAdAvailable()); }
    }
}

TEST_F(BridgeTest, NativesFromAnotherJavaThreadWaitForTheEngineThread) {
    engine::Scene* scene = runScene();
    store().setBoolForKey("Ad_Gravity_Bottom", true);
    const std::string mount = tempDir() + "obb";
    engine::FileUtils::getInstance().setSearchPaths({tempDir() + "assets"});
    logs().clear();
    // The list is read in pairs of native name and argument, with an empty string for natives that
    // take none. Four pairs make the four pieces of queued work counted below.
    jvmtest::callStatic(
        kAndroidJNI, "callNativesOnNewThread", "([Ljava/lang/String;)V",
        {"ScaleMyView", "89", "getMountFilePath", mount, "isAdColonyAdAvailable", "", "saveShareCallback", ""});
    // The UI thread has returned; nothing has happened yet.
    EXPECT_FLOAT_EQ(ScalePixels, 100.f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), (std::vector<std::string>{tempDir() + "assets/"}));
    EXPECT_FALSE(store().getBoolForKey("isAdColonyAdAvailable"));
    EXPECT_TRUE(logs().lines().empty());
    EXPECT_EQ(engine::Director::getInstance()->queuedWorkCount(), 4u);

    // A single frame works through the whole queue, not one entry per frame.
    step();
    EXPECT_FLOAT_EQ(ScalePixels, 90.f);
    // Only compared with full size, because the same frame may already have begun the way back
    // from 0.9.
    EXPECT_LT(scene->getScaleY(), 1.0f);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), (std::vector<std::string>{mount + "/KIV/"}));
    EXPECT_TRUE(store().getBoolForKey("isAdColonyAdAvailable"));
    EXPECT_TRUE(logs().contains("D/engine: Sharing Done"));
}

TEST_F(BridgeTest, ExtractorKeyIsTheBuildsThreeDigits) {
    // The expected value is a macro, so the test follows the key of the build it belongs to and
    // does not repeat the digits here.
    EXPECT_EQ(jvmtest::callStaticString("com/brisella/app/AsyncExtractor", "getKeyValue"), BRISELLA_EXTRACTOR_KEY);
}

// ---- Interstitial pacing ----

TEST_F(BridgeTest, PacingShowsAnAdOnlyForConsecutiveViews) {
    struct Case {
        const char* name;
        std::vector<int> views;
        bool ad;
        std::vector<int> left;
        std::vector<std::string> lines;
    };
    // Two different views make a pair, which is judged and then removed whether or not an ad is
    // shown. A repeat of the waiting view is ignored, so 1 twice leaves a single 1 and logs
    // nothing. The second number in the log is the view that came, not the first plus one: 1 then
    // 3 logs 3.
    const std::vector<Case> cases = {
        {"1 then 2",
         {1, 2},
         true,
         {},
         {"D/engine: I: 1, I+1: 2", "D/engine: Fullscreen Ad Successfully Loaded.....", "D/engine: chartboost called"}},
        {"1 then 3",
         {1, 3},
         false,
         {},
         {"D/engine: I: 1, I+1: 3", "D/engine: Fullscreen Ad Successfully Not Loaded....."}},
        {"1 twice", {1, 1}, false, {1}, {}},
        {"one view", {4}, false, {4}, {}},
        {"the largest int has no successor",
         {INT_MAX, INT_MIN},
         false,
         {},
         {"D/engine: I: 2147483647, I+1: -2147483648", "D/engine: Fullscreen Ad Successfully Not Loaded....."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is global and some cases leave a view waiting in it, which would pair up with
        // the first view of the next case.
        viewData.clear();
        logs().clear();
        jvmtest::clearJavaCalls();
        for (int v : c.views) demoClass::addViewData(v);
        EXPECT_EQ(viewData, c.left);
        EXPECT_EQ(logs().lines(), c.lines);
        EXPECT_EQ(jvmtest::javaCalls(), c.ad ? Calls{"AppActivity.show_chartboost()"} : Calls{});
    }
}

// ---- Local references ----

// The warning check that every test ends with really sees a leak.
TEST_F(BridgeTest, TheJvmWarnsAboutLeakedLocalReferences) {
    JNIEnv* env = jvmtest::env();
    // Room is reserved for 16 references and 64 are made, which is enough for the JVM to warn.
    // Popping the frame releases them, so the deliberate leak ends here.
    env->PushLocalFrame(16);
    for (int i = 0; i < 64; ++i) env->NewStringUTF("leak");
    env->PopLocalFrame(nullptr);
    EXPECT_NE(jvmtest::jvmOutput().find("WARNING"), std::string::npos) << jvmtest::jvmOutput();
    // Without this the warning provoked above would fail the check in TearDown.
    jvmtest::clearJvmOutput();
}

TEST_F(BridgeTest, ThousandsOfCallsLeaveNoLocalReferences) {
    // With a scene running, ScaleMyView takes its full path of scaling, storing and logging and
    // not just the callback.
    runScene();
    store().setBoolForKey("Ad_Gravity_Bottom", true);
    JNIEnv* env = jvmtest::env();
    // A frame with no room to spare: any reference left behind makes the JVM warn.
    env->PushLocalFrame(16);
    for (int i = 0; i < 2000; ++i) {
        demoClass::My_LanguageCodeIs(i);
        demoClass::ShowFullScreenAd();
        demoClass::Show_Small_Ad();
        demoClass::Hide_Small_Ad();
        demoClass::Is_Small_Ad_Loaded();
        demoClass::Open_Share_Sheet();
        demoClass::getInstance();
        demoClass::setMultiTouchOn(i % 2 == 0);
        demoClass::saveToGallry("Image_Save.png");
        demoClass::Show_Banner();
        demoClass::Hide_Banner();
        demoClass::ShowAdColonyAd();
        demoClass::show_chartboost();
        GoogleAnalytics::setTrackUncaughtExceptions(true);
        GoogleAnalytics::setDispatchInterval(i);
        GoogleAnalytics::setTrackerWithTrackingId("UA-1");
        GoogleAnalytics::setCustomDimension(1, "x");
        GoogleAnalytics::sendScreen("brisella : MainScreen");
        GoogleAnalytics::sendEvent("a", "b", "c", i);
        engine::Application::deviceLanguageCode();
        // The failing lookup is repeated as well, because the path that clears an exception can
        // leak references just as a successful call can.
        engine::JniHelper::findClass("com/brisella/app/NoSuchClass");
        if (i % 100 == 0) {
            callNative("ScaleMyView", std::to_string(80 + i % 20));
            callNative("chartBoostFailed");
            // Emptied every hundred rounds so that the record of calls does not grow through all
            // 2000 of them.
            jvmtest::clearJavaCalls();
        }
    }
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(jvmtest::jvmOutput().find("WARNING"), std::string::npos) << jvmtest::jvmOutput();
}

} // namespace
