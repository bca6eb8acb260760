// A JVM whose class path holds another build's Java side: the activity and analytics
// classes lack the game's methods, and the other classes are missing altogether.
#include <gtest/gtest.h>

#include <jni.h>

#include <cstdlib>
#include <string>

#include "EngineTest.h"
#include "FailedLookups.h"
#include "JvmSupport.h"
#include "app/Globals.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"

// Checks that the bridge copes with a Java side that lacks the classes or methods it calls. The
// environment makes the VM from the stub jar and calls JNI_OnLoad itself, since no Java class here
// loads the library. Each test starts with fresh globals and empty JVM output, and must end
// without a pending exception or a JVM warning. The last two tests cover the language code taken
// from the locale.
extern "C" jint JNI_OnLoad(JavaVM*, void*);
extern "C" void Java_com_brisella_app_AndroidJNI_ScaleMyView(JNIEnv*, jclass, jstring);

namespace {

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        JavaVM* vm = jvmtest::createJvm(BRISELLA_STUB_JAR);
        ASSERT_NE(vm, nullptr);
        EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_6);
        ASSERT_EQ(engine::JniHelper::getJavaVM(), vm);
    }
};
const auto* g_jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class MissingJavaTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetGlobalsForTests();
        jvmtest::clearJvmOutput();
    }
    void TearDown() override {
        // A failed lookup leaves a Java exception pending, which would upset the next test's JNI
        // calls, so the bridge has to clear it itself.
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        EXPECT_EQ(jvmtest::jvmOutput().find("WARNING"), std::string::npos) << jvmtest::jvmOutput();
        resetGlobalsForTests();
        EngineTest::TearDown();
    }
};

TEST_F(MissingJavaTest, TheClassesArePresentButNotTheMethods) {
    EXPECT_TRUE(engine::JniHelper::findClass("com/brisella/app/AppActivity"));
    EXPECT_TRUE(engine::JniHelper::findClass("com/brisella/app/AnalyticsBridge"));
    EXPECT_FALSE(engine::JniHelper::findClass("com/brisella/app/AndroidJNI"));
}

TEST_F(MissingJavaTest, DemoClassSkipsWhatJavaLacks) { failedlookups::expectDemoClassSkipsSilently(logs()); }

TEST_F(MissingJavaTest, AnalyticsLogsEachMissingMethod) { failedlookups::expectAnalyticsLogsEachFailure(logs()); }

TEST_F(MissingJavaTest, ScaleMyViewBeforeAnySceneWithoutTheCallbackClass) {
    JNIEnv* env = jvmtest::env();
    engine::JniLocalRef<jstring> n = engine::JniHelper::newJavaString(env, "89");
    // The native is called directly, with null for its class, because this JVM has no AndroidJNI
    // class to pass. The log keeps the text \"89\" while the stored scale is 90.
    Java_com_brisella_app_AndroidJNI_ScaleMyView(env, nullptr, n.get());
    EXPECT_FLOAT_EQ(ScalePixels, 90.f);
    EXPECT_EQ(logs().lines(), (std::vector<std::string>{"D/engine: 89 View Scale"}));
}

TEST_F(MissingJavaTest, DeviceLanguageFallsBackToTheLocale) {
    // LC_ALL overrides the other locale variables, so the result does not depend on the machine.
    // It is unset afterwards because the tests share one process.
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(engine::Application::deviceLanguageCode(), "it");
    unsetenv("LC_ALL");
}

TEST_F(MissingJavaTest, ALocaleOrABrowsersLanguageTagGivesItsLanguage) {
    // The code is the part before the first separator, in lower case: \"zh-Hans-CN\" gives \"zh\"
    // and \"DE\" gives \"de\". C and POSIX name no language, and \"-fr\" has nothing before its
    // separator, so they give an empty string.
    const std::pair<const char*, const char*> cases[] = {{"fr_FR.UTF-8", "fr"},
                                                         {"fr-FR", "fr"},
                                                         {"zh-Hans-CN", "zh"},
                                                         {"DE", "de"},
                                                         {"pt_BR", "pt"},
                                                         {"C", ""},
                                                         {"C.UTF-8", ""},
                                                         {"POSIX", ""},
                                                         {"", ""},
                                                         {"-fr", ""}};
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(engine::Application::languageCodeOfLocale(locale), code) << locale;
    EXPECT_EQ(engine::Application::languageCodeOfLocale(nullptr), "");
}

} // namespace
