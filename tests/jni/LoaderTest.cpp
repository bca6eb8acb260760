// The app's classes are not on the class path but in a class loader of their own, as on
// Android: the library is loaded from a class of that loader, and every thread finds the
// classes through the loader the bridge captured then.
#include <gtest/gtest.h>

#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "JvmSupport.h"
#include "app/demoClass.h"
#include "engine/jni/JniHelper.h"

// Runs the native library in a JVM whose own class path holds none of the app's classes. The
// environment makes the VM once, builds a class loader over the app's jar and has Java load the
// library from there, and the tests then share that VM. Calls leave through demoClass or
// callStatic and are checked in the Java call log or the engine's log. The fixture empties the
// call log and the captured JVM output before a test and searches that output for warnings after
// it.
extern "C" jint JNI_OnLoad_brisella(JavaVM*, void*);

namespace {

// new URLClassLoader(new URL[]{new URL("file:" + jar)}).loadClass("com.brisella.app.AndroidJNI")
//     .loadNativeLibrary()
bool loadLibraryThroughOwnLoader(JNIEnv* e, const std::string& jar) {
    // The frame owns the local references made below, so the single pop frees them. Nothing may
    // return early in between.
    e->PushLocalFrame(32);
    jclass urlClass = e->FindClass("java/net/URL");
    jclass loaderClass = e->FindClass("java/net/URLClassLoader");
    jobject url = e->NewObject(urlClass, e->GetMethodID(urlClass, "<init>", "(Ljava/lang/String;)V"),
                               e->NewStringUTF(("file:" + jar).c_str()));
    jobjectArray urls = e->NewObjectArray(1, urlClass, url);
    jobject loader = e->NewObject(loaderClass, e->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
    jmethodID loadClass = e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    auto bridge =
        static_cast<jclass>(e->CallObjectMethod(loader, loadClass, e->NewStringUTF("com.brisella.app.AndroidJNI")));
    // With an exception pending, most JNI functions may not be called, so loadNativeLibrary is
    // reached only after loadClass has succeeded.
    bool ok = bridge && !e->ExceptionCheck();
    if (ok) {
        e->CallStaticVoidMethod(bridge, e->GetStaticMethodID(bridge, "loadNativeLibrary", "()V"));
        ok = !e->ExceptionCheck();
    }
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
    e->PopLocalFrame(nullptr);
    return ok;
}

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A JVM looks for JNI_OnLoad_<library> when a library is linked into the executable. The
        // volatile store makes the program refer to the function, so that the linker keeps it.
        volatile auto keep = &JNI_OnLoad_brisella;
        (void)keep;
        JavaVM* vm = jvmtest::createJvm(BRISELLA_EMPTY_CLASS_PATH);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(loadLibraryThroughOwnLoader(jvmtest::env(), BRISELLA_JAVA_JAR));
        ASSERT_EQ(engine::JniHelper::getJavaVM(), vm);
    }
};
// googletest takes ownership of the environment and deletes it. Registering it in a static
// initializer puts it in place before the tests run.
const auto* g_jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class LoaderTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        jvmtest::clearJavaCalls();
        jvmtest::clearJvmOutput();
    }
    void TearDown() override {
        EXPECT_EQ(jvmtest::jvmOutput().find("WARNING"), std::string::npos) << jvmtest::jvmOutput();
        EngineTest::TearDown();
    }
};

TEST_F(LoaderTest, TheClassPathAloneDoesNotSeeTheAppClasses) {
    JNIEnv* e = jvmtest::env();
    // Called from native code with no Java caller, FindClass asks the system class loader. It
    // leaves an exception pending, which must be cleared before findClass uses JNI again.
    jclass cls = e->FindClass("com/brisella/app/AppActivity");
    EXPECT_EQ(cls, nullptr);
    e->ExceptionClear();
    EXPECT_TRUE(engine::JniHelper::findClass("com/brisella/app/AppActivity"));
}

TEST_F(LoaderTest, CallsFromEveryThreadReachTheAppClasses) {
    demoClass::My_LanguageCodeIs(19);
    // This thread was not started by Java, so it has neither an attached env nor a Java caller
    // whose loader could be used. The join comes before the log is read.
    std::thread worker([] { demoClass::Show_Small_Ad(); });
    worker.join();
    EXPECT_EQ(jvmtest::javaCalls(), (std::vector<std::string>{"AppActivity.call_multilang(13)", "AppActivity.getAd()",
                                                              "AppActivity.showRectAd()"}));
}

TEST_F(LoaderTest, NativesAreFoundInTheExecutable) {
    jvmtest::callStatic("com/brisella/app/AndroidJNI", "callNative", "(Ljava/lang/String;Ljava/lang/String;)V",
                        {"saveShareCallback", ""});
    EXPECT_TRUE(logs().contains("D/engine: Sharing Done"));
}

} // namespace
