/*
 * Passes requests from the game to Java through JNI and keeps the few results that outlast a call
 * in the settings store and the globals. Static Java methods are called directly, while the ad
 * calls on an instance first fetch their object through callActivityGetter. Sharing tries Java,
 * then a registered host function, then copySharePictureToPictures, which writes a whole file or
 * none. Separately, addViewData collects view numbers and checkFullAd turns a consecutive run into
 * a request for a full-screen ad.
 */
#include "demoClass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Globals.h"
#include "JavaClasses.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

using engine::JniHelper;
using engine::JniLocalRef;
using engine::JniMethodInfo;

namespace {
// A static method of the activity class that returns an activity object.
JniLocalRef<jobject> callActivityGetter(const char* method) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, javaclass::kAppActivity, method, javaclass::kReturnsAppActivity))
        return {};
    JniLocalRef<jobject> obj(info.env, info.env->CallStaticObjectMethod(info.classID, info.methodID));
    // JNI forbids most calls while a Java exception is pending, so it is cleared here and the
    // caller gets an empty reference, just as after a failed lookup.
    if (JniHelper::clearException(info.env)) return {};
    return obj;
}

// An instance method "()V" of the object getAd() returns.
void callAdVoid(const char* method) {
    JniLocalRef<jobject> ad = callActivityGetter("getAd");
    // An empty reference covers both a failed lookup and a Java null, and an instance method
    // cannot be called on either.
    if (!ad) return;
    JniMethodInfo info;
    if (!JniHelper::getMethodInfo(info, javaclass::kAppActivity, method, "()V")) return;
    info.env->CallVoidMethod(ad.get(), info.methodID);
    JniHelper::clearException(info.env);
}
} // namespace

void demoClass::My_LanguageCodeIs(int /*id*/) {
    // The Java side always gets English.
    char code[16];
    std::snprintf(code, sizeof code, "%d", 13);
    JniHelper::callStaticVoidMethod(javaclass::kAppActivity, "call_multilang", "(Ljava/lang/String;)V",
                                    std::string(code));
}

void demoClass::ShowFullScreenAd() {
    JniHelper::callStaticVoidMethod(javaclass::kEngineActivity, "showInterstitialAd", "()V");
}

void demoClass::Show_Small_Ad() { callAdVoid("showRectAd"); }

void demoClass::Hide_Small_Ad() { callAdVoid("hideRectAd"); }

bool demoClass::Is_Small_Ad_Loaded() {
    JniLocalRef<jobject> ad = callActivityGetter("getAd");
    if (!ad) return false;
    JniMethodInfo info;
    if (!JniHelper::getMethodInfo(info, javaclass::kAppActivity, "isBoxLoaded", "()I")) return false;
    jint loaded = info.env->CallIntMethod(ad.get(), info.methodID);
    if (JniHelper::clearException(info.env)) return false;
    return loaded > 0;
}

void demoClass::Small_Ad_Succesfully_Loaded(bool loaded) {
    auto& store = engine::SettingsStore::getInstance();
    store.setBoolForKey("isSmallAdLoaded", loaded);
    store.flush();
}

namespace {
// The one slot shared by setHostShare and Open_Share_Sheet. Being a local static, it is built on
// first use, so it is ready however early the setter is called. An empty function in it means that
// no host share is set.
std::function<void(const std::string&)>& hostShare() {
    static std::function<void(const std::string&)> share;
    return share;
}
} // namespace

void demoClass::setHostShare(std::function<void(const std::string& picturePath)> share) {
    hostShare() = std::move(share);
}

void demoClass::Open_Share_Sheet() {
    // The lookup is made apart from the call because its result chooses the route: found means
    // Java shares the picture, not found means the fallbacks below.
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, javaclass::kAndroidJNI, "SaveImageAndroidJNI", "(Ljava/lang/String;)V")) {
        // No share sheet here: the host's share (a browser's) takes the picture, else it
        // goes where a parent will look (a desktop run). With no picture saved there is
        // nothing to hand on, as with any call Java lacks.
        std::error_code ec;
        const std::string picture = engine::FileUtils::getInstance().writablePathFor("Image_Save.png");
        // With the error code given, a path that cannot be examined counts as absent instead of
        // throwing.
        if (picture.empty() || !std::filesystem::exists(picture, ec)) return;
        if (hostShare()) hostShare()(picture);
        else copySharePictureToPictures();
        return;
    }
    // Java is handed the bare file name, while the host's share above gets the full path.
    JniHelper::callStaticVoidMethod(info, std::string("Image_Save.png"));
}

namespace {
namespace fs = std::filesystem;

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, so the fallback applies to both.
    return v && *v ? std::string(v) : fallback;
}

// XDG_PICTURES_DIR from the user's user-dirs.dirs ("$HOME/Pictures" or an absolute path);
// "" when it is not set there.
std::string xdgPicturesDir(const std::string& home) {
    // With neither XDG_CONFIG_HOME nor a home folder there is no file to read, and the answer is
    // "".
    std::string config = envOr("XDG_CONFIG_HOME", home.empty() ? std::string() : home + "/.config");
    if (config.empty()) return "";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // The key must be the first thing after any indent, so a line commented out with # does
        // not match. The first line that matches decides the result.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return "";
            // The five characters of $HOME give way to the real folder: with home "/home/user",
            // "$HOME/Pictures" becomes "/home/user/Pictures".
            value = home + value.substr(5);
        }
        // A relative path is refused, since it would depend on the directory the program was
        // started from.
        if (value.empty() || value.front() != '/') return "";
        return value;
    }
    return "";
}

// Holds the folder given to setShareFolder for the rest of the run; while it is empty the user's
// own folders are looked up.
std::string& shareFolder() {
    static std::string folder;
    return folder;
}
} // namespace

void demoClass::setShareFolder(const std::string& folder) { shareFolder() = folder; }

std::string demoClass::copySharePictureToPictures() {
    const std::string source = engine::FileUtils::getInstance().writablePathFor("Image_Save.png");
    const std::string home = envOr("HOME", "");
    std::error_code ec;
    // A folder set by setShareFolder is taken as it is. If it is missing, the copy fails below and
    // does not spill into the home folder; only the looked-up pictures folder falls back to home.
    std::string folder = shareFolder().empty() ? xdgPicturesDir(home) : shareFolder();
    // A pictures folder that is not there, or is the home folder itself, means none.
    if (shareFolder().empty() && (folder.empty() || !fs::is_directory(folder, ec))) folder = home;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        engine::logWithTag(engine::LogPriority::Warn, "share",
                           "the picture stays in the game's folder: there is no pictures or home folder");
        return "";
    }

    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The caller's own tm is filled, so no static buffer is shared with other users of the time
    // functions.
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "Brisella %Y-%m-%d %H.%M.%S", &local);
    const std::string extension = fs::path(source).extension().string();
    fs::path target = fs::path(folder) / (std::string(stamp) + extension);
    // Two shares within a second keep both pictures.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n)
        target = fs::path(folder) / (std::string(stamp) + " (" + std::to_string(n) + ")" + extension);

    // Copied under a hidden name first and then linked to its own: a kill or a full disk
    // in the middle never leaves half a picture under the name a parent looks for.
    const fs::path part = fs::path(folder) / ("." + target.filename().string() + ".part");
    // A part file left by an interrupted run has to go first, because copy_options::none refuses
    // to write over an existing file.
    fs::remove(part, ec);
    // An error from the checks above must not linger: with an empty source copy_file is skipped,
    // and the log below tells "there is no picture" from a real failure by whether ec is set.
    ec.clear();
    bool copied = !source.empty() && fs::copy_file(source, part, fs::copy_options::none, ec);
    if (copied) {
        // A hard link fails when the target name is taken, so a file that appeared since the
        // search above is not overwritten. The same holds if every number up to 999 was in use:
        // the link reports file_exists, the rename is skipped and the result is "".
        fs::create_hard_link(part, target, ec);
        // A folder without hard links (a memory card's): renamed instead, never over a name.
        std::error_code probe;
        if (ec && ec != std::errc::file_exists && !fs::exists(target, probe)) {
            ec.clear();
            fs::rename(part, target, ec);
        }
        if (ec) copied = false;
    }
    std::error_code ignored;
    // After a link this drops the extra name, after a failure the leftovers, and after a rename
    // there is nothing to remove. Its own error goes to a separate variable so that ec keeps the
    // cause for the log.
    fs::remove(part, ignored);
    if (!copied) {
        engine::logWithTag(engine::LogPriority::Warn, "share", "the picture could not be copied to \"%s\": %s",
                           target.c_str(), ec ? ec.message().c_str() : "there is no picture");
        return "";
    }
    engine::logWithTag(engine::LogPriority::Info, "share", "the picture was saved to \"%s\"", target.c_str());
    return target.string();
}

float demoClass::GetAdScaleRatio() { return engine::SettingsStore::getInstance().getFloatForKey("Scale_Ratio"); }

void demoClass::ScaleMyView_Global() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    auto& store = engine::SettingsStore::getInstance();
    // The banner takes a strip at one edge; the scene shrinks away from it.
    const float s = ScalePixels / 100.0f;
    if (store.getBoolForKey("Ad_Gravity_Bottom")) scene->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    else scene->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    engine::log("Scale : %f", s);
    // Scale_Ratio is stored only when the scene is not yet at this vertical scale; otherwise the
    // scene and the store stay as they are.
    if (scene->getScaleY() != s) {
        scene->setScaleY(s);
        scene->runAction(engine::ScaleTo::create(0.5, 1.0f, 1.0f));
        store.setFloatForKey("Scale_Ratio", s);
        store.flush();
    }
}

void demoClass::KIVPromotion_ShowMoreButton() {}
void demoClass::KIVPromotion_HideMoreButton() {}
void demoClass::KIVPromotion_ShowHomeScreenPopup(bool) {}
void demoClass::LoadKIVPromotion() {}

engine::JniLocalRef<jobject> demoClass::getInstance() { return callActivityGetter("getInstance"); }

void demoClass::setMultiTouchOn(bool on) {
    JniHelper::callStaticVoidMethod(javaclass::kEngineGLSurfaceView, on ? "multitouchon" : "multitouchoff", "()V");
}

void demoClass::saveToGallry(const std::string& path) {
    JniHelper::callStaticVoidMethod(javaclass::kAndroidJNI, "SaveImageToGallery", "(Ljava/lang/String;)V", path);
}

void demoClass::Show_Banner() { callAdVoid("adshow"); }
void demoClass::Hide_Banner() { callAdVoid("adhide"); }

void demoClass::ShowAdColonyAd() {
    JniHelper::callStaticVoidMethod(javaclass::kVideoAdActivity, "showAdColonyVideoAd", "()V");
}

bool demoClass::isAdcolonyAdAvailable() {
    return engine::SettingsStore::getInstance().getBoolForKey("isAdColonyAdAvailable");
}

void demoClass::addViewData(int v) {
    // A repeated number is dropped without a check, so seeing view 3 twice neither makes nor
    // breaks a run.
    if (std::find(viewData.begin(), viewData.end(), v) != viewData.end()) return;
    viewData.push_back(v);
    checkFullAd();
}

void demoClass::checkFullAd() {
    // One number is no run yet; it stays in the list until a second arrives.
    if (viewData.size() <= 1) return;
    bool run = true;
    for (size_t i = 0; i + 1 < viewData.size(); ++i) {
        engine::log("I: %d, I+1: %d", viewData[i], viewData[i + 1]);
        // Compared in 64 bits so that INT_MAX has no successor to overflow into.
        if (static_cast<long long>(viewData[i]) + 1 != viewData[i + 1]) {
            run = false;
            break;
        }
    }
    // Emptied whatever the outcome, so counting starts afresh. From an empty list, adding 3 and
    // then 4 asks for the ad, while 3 and then 7 does not; either way neither number takes part in
    // the next check.
    viewData.clear();
    if (run) {
        engine::log("Fullscreen Ad Successfully Loaded.....");
        show_chartboost();
    } else {
        engine::log("Fullscreen Ad Successfully Not Loaded.....");
    }
}

void demoClass::show_chartboost() {
    engine::log("chartboost called");
    // Called for what it does in Java: the activity object it returns is dropped at once, and the
    // holder frees its reference. The lookup still needs a Java method with that return type.
    callActivityGetter("show_chartboost");
}

std::string demoClass::addPath() { return ""; }
void demoClass::StartAnimation() {}
void demoClass::StopAnimation() {}
void demoClass::ConfigureAdColony() {}
void demoClass::Initialize_AdmobBanner() {}
void demoClass::checkDeviceLanguage() {}
bool demoClass::isAdVisible() { return false; }
bool demoClass::isValidForAdColonyAd() { return false; }
bool demoClass::CheckInternetConnection() { return false; }
bool demoClass::isGameAvailable(const std::string&) { return false; }
