#include "app/GameApp.h"

#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "app/SceneTable.h"
#include "app/SkeletonCache.h"
#include "app/demoClass.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/MainScreen.h"

using namespace engine;

namespace {
std::function<Scene*()>& firstScene() {
    static std::function<Scene*()> f;
    return f;
}
} // namespace

// Skeleton nodes made from files go through the game's cache from the start, and voices
// come in the game's language.
GameApp::GameApp() {
    installSkeletonCache();
    installLanguageVoices();
}
GameApp::~GameApp() = default;

void GameApp::setFirstScene(std::function<Scene*()> factory) { firstScene() = std::move(factory); }

bool GameApp::setFirstSceneNamed(const std::string& name) {
    for (const SceneEntry& e : sceneTable()) {
        if (name != e.name) continue;
        firstScene() = e.create;
        return true;
    }
    return false;
}

int GameApp::getCurrentLanguageID() const { return ::getCurrentLanguageID(); }

void GameApp::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    Application::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    auto* director = Director::getInstance();
    auto& store = SettingsStore::getInstance();

    // A view, if the host has not given one.
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create("AndroidSampleProject");
        director->setOpenGLView(view);
    }

    // Language.
    chooseLanguageAtLaunch();
    demoClass::My_LanguageCodeIs(LanguageID);

    // A share picture whose save a kill cut short leaves its file aside for good otherwise.
    engine::FileUtils::getInstance().removeStaleTemporaryFiles("Image_Save.png");

    // The skeleton cache is empty in every new process: forget what the last one cached.
    resetSkeletonCacheRecords();

    // The strings table, kept for the life of the process.
    if (towerPositions) towerPositions->release(); // a second launch in one process
    towerPositions = Dictionary::createWithContentsOfFile("MultiLanguage.plist");
    towerPositions->retain();

    // Ad layout settings for the Java side.
    store.setFloatForKey("AdScaleRatio", 1.0f);
    store.flush();
    store.setFloatForKey("Scale_Ratio", 1.0f);
    store.flush();
    store.setBoolForKey("Ad_Gravity_Bottom", true);
    store.flush();

    // Tall-screen layout, on every device.
    isIphone5 = true;
    I5_Width = 44;
    I5_Height = 44;

    demoClass::Small_Ad_Succesfully_Loaded(false);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    // The design frame stretched over the whole window.
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::EXACT_FIT);

    // The first scene, without a transition.
    Scene* first = firstScene() ? firstScene()() : MainScreen::createScene();
    if (first) director->runWithScene(first);

    demoClass::Small_Ad_Succesfully_Loaded(false);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    AudioPlayer* audio = AudioPlayer::getInstance();
    audio->pauseAllEffects();
    audio->setEffectsVolume(0.0f);
    audio->setBackgroundMusicVolume(0.0f);
}

void GameApp::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    AudioPlayer* audio = AudioPlayer::getInstance();
    audio->resumeAllEffects();
    if (music == 1) audio->setBackgroundMusicVolume(1.0f);
    if (effects == 1) audio->setEffectsVolume(1.0f);
}

// The engine's start-up hook: the one application object, kept for the life of the process.
void engineAppInit() {
    static GameApp* app = nullptr;
    if (app) return;
    logWithTag(LogPriority::Debug, "main", "engineAppInit: creating the application object");
    app = new GameApp();
}
