// The natives that the Java side calls, and the library's load hook. Java may call from
// any thread; the work is done on the engine thread, where the scenes and globals live
// (queued for the next frame when the call comes from elsewhere). Arguments are turned
// into native strings at once, while their Java references are still valid.
#include <jni.h>

#include <climits>
#include <cstring>
#include <string>

#include "Globals.h"
#include "JavaClasses.h"
#include "Natives.h"
#include "demoClass.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"

#ifndef BRISELLA_EXTRACTOR_KEY
#define BRISELLA_EXTRACTOR_KEY "123"
#endif
static_assert(sizeof(BRISELLA_EXTRACTOR_KEY) == 4, "the extractor key is three decimal digits");

using engine::JniHelper;

namespace {
void onEngineThread(std::function<void()> work) { engine::Director::getInstance()->runOnEngineThread(std::move(work)); }

// The leading decimal digits of text, 0 when it starts with anything else (a blank or a
// sign too, so a scale is never negative). Held to INT_MAX - 1 so that one more still fits.
int leadingNumber(const std::string& text) {
    long long v = 0;
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX)) break; // already out of range
    }
    return v > static_cast<long long>(INT_MAX) - 1 ? INT_MAX - 1 : static_cast<int>(v);
}

void storeBool(const char* key, bool value) {
    auto& store = engine::SettingsStore::getInstance();
    store.setBoolForKey(key, value);
    store.flush();
}

void callTaskbarRemoveCallback() {
    JniHelper::callStaticVoidMethod(javaclass::kAndroidJNI, "taskbarRemoveCallback", "()V");
}

jint onLoad(JavaVM* vm) {
    JniHelper::setJavaVM(vm);
    engineAppInit();
    return 0;
}
} // namespace

namespace natives {

void ScaleMyView(const std::string& text) {
    onEngineThread([text] {
        const int v = leadingNumber(text);
        ScalePixels = static_cast<float>(v + 1);
        if (engine::Director::getInstance()->getRunningScene()) demoClass::ScaleMyView_Global();
        else callTaskbarRemoveCallback();
        engine::log("%d View Scale", v);
    });
}

void getMountFilePath(const std::string& mount) {
    onEngineThread([mount] {
        // Everything is read from the mounted expansion file from now on.
        const std::string entry = mount + "/KIV";
        engine::FileUtils::getInstance().setSearchPaths({entry});
        engine::FileUtils::getInstance().setWritablePathSearched(false);
        engine::log("getMountFilePath  1: %s", entry.c_str());
        storeBool("isObbLoaded", true);
        engine::log("getMountFilePath : %s", entry.c_str());
    });
}

void isAdColonyAdAvailable() {
    onEngineThread([] {
        engine::messageBox("AdColony ad Available", "AdColony ad Available");
        storeBool("isAdColonyAdAvailable", true);
    });
}

void AdColonyVideoShown() {
    onEngineThread([] {
        engine::messageBox("AdColony Video Compelte", "AdColony Video Compelte");
        storeBool("isAdColonyAdAvailable", false);
    });
}

void saveShareCallback() {
    onEngineThread([] { engine::log("Sharing Done"); });
}

void chartBoostClosed() {
    onEngineThread([] { engine::log("Chartboost Ad Is Closed From democlass"); });
}

void chartBoostFailed() {
    onEngineThread([] {
        engine::log("Chartboost Ad Is Failed From democlass");
        demoClass::ShowFullScreenAd();
    });
}

void interstialAdClosed() {
    onEngineThread([] { engine::log("Admob Interstial Ad Closed From democlass"); });
}

const std::vector<NativeEntry>& nativeTable() {
    static const std::vector<NativeEntry> table = {
        {"ScaleMyView", 1, [](const std::vector<std::string>& a) { ScaleMyView(a.at(0)); }},
        {"getMountFilePath", 1, [](const std::vector<std::string>& a) { getMountFilePath(a.at(0)); }},
        {"isAdColonyAdAvailable", 0, [](const std::vector<std::string>&) { isAdColonyAdAvailable(); }},
        {"AdColonyVideoShown", 0, [](const std::vector<std::string>&) { AdColonyVideoShown(); }},
        {"saveShareCallback", 0, [](const std::vector<std::string>&) { saveShareCallback(); }},
        {"chartBoostClosed", 0, [](const std::vector<std::string>&) { chartBoostClosed(); }},
        {"chartBoostFailed", 0, [](const std::vector<std::string>&) { chartBoostFailed(); }},
        {"interstialAdClosed", 0, [](const std::vector<std::string>&) { interstialAdClosed(); }},
    };
    return table;
}

const NativeEntry* findNative(const std::string& name) {
    for (const NativeEntry& e : nativeTable())
        if (name == e.name) return &e;
    return nullptr;
}

} // namespace natives

extern "C" {

// Android loads the library as libbrisella.so.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    onLoad(vm);
    return JNI_VERSION_1_6;
}

// The desktop host and the tests link the library into their executable;
// System.loadLibrary("brisella") finds it built in through this hook.
JNIEXPORT jint JNI_OnLoad_brisella(JavaVM* vm, void*) {
    onLoad(vm);
    return JNI_VERSION_1_8;
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_ScaleMyView(JNIEnv* env, jclass, jstring n) {
    natives::ScaleMyView(JniHelper::jstringToString(env, n));
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_getMountFilePath(JNIEnv* env, jclass, jstring path) {
    natives::getMountFilePath(JniHelper::jstringToString(env, path));
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_isAdColonyAdAvailable(JNIEnv*, jclass) {
    natives::isAdColonyAdAvailable();
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_AdColonyVideoShown(JNIEnv*, jclass) {
    natives::AdColonyVideoShown();
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_saveShareCallback(JNIEnv*, jclass) {
    natives::saveShareCallback();
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_chartBoostClosed(JNIEnv*, jclass) {
    natives::chartBoostClosed();
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_chartBoostFailed(JNIEnv*, jclass) {
    natives::chartBoostFailed();
}

JNIEXPORT void JNICALL Java_com_brisella_app_AndroidJNI_interstialAdClosed(JNIEnv*, jclass) {
    natives::interstialAdClosed();
}

// The extractor's key: only a new string for the caller, so it is made on the calling thread.
JNIEXPORT jstring JNICALL Java_com_brisella_app_AsyncExtractor_getKeyValue(JNIEnv* env, jclass) {
    return JniHelper::newJavaString(env, BRISELLA_EXTRACTOR_KEY).release();
}

} // extern "C"
