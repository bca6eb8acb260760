/*
 * Gives each game test a known starting state and clears it away afterwards, and supplies the
 * helpers the tests share. SetUp finds the asset pack and keeps its path, which the restart
 * helpers use again when they put a new host in place of the old one. The other helpers run a
 * plain scene, list the sounds played, draw the running scene into a texture and count the touches
 * that reach a layer.
 */
#include "GameTest.h"

#include <cstdlib>
#include <filesystem>

#include "app/Globals.h"
#include "app/PlayOptions.h"
#include "app/SkeletonCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "room/HelpingHand.h"
#include "scenes/ParentGate.h"

using namespace engine;

namespace {
// The hosts' switches and what the helping hand and the gate counted, as at start-up.
void resetPlayOptions() {
    setHelpingHandAllowed(true);
    setKioskMode(false);
    HelpingHand::clearHistory();
    ParentGate::resetCounts();
}
} // namespace

void GameTest::SetUp() {
    EngineTest::SetUp();
    _assets = enginetest::assetsDir();
    // A failed assertion here keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(std::filesystem::exists(_assets + "/manifest.json"))
        << "the asset pack is missing from \"" << _assets << "\": build the default target first";
    FileUtils::getInstance().setSearchPaths({_assets});
    resetGlobalsForTests();
    resetPlayOptions();
    installSkeletonCache();
    // Set back here and in TearDown, so that a provider put in by one test does not reach the
    // next.
    Application::setLanguageCodeProvider(nullptr);
}

void GameTest::TearDown() {
    EngineTest::TearDown(); // the nodes go first, then the data they shared
    clearSkeletonCacheForTests();
    resetGlobalsForTests();
    resetPlayOptions();
    Application::setLanguageCodeProvider(nullptr);
}

Layer* GameTest::runLayer() {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
    return layer;
}

// Repeated sounds are listed each time, and clearing the recorded calls empties the list.
std::vector<std::string> GameTest::effectsPlayed() {
    std::vector<std::string> files;
    for (const auto& c : audio().callsTo("playEffect")) files.push_back(c.file);
    return files;
}

void GameTest::restartGame(const engine::HeadlessHost::Options& options) {
    restartHost(options);
    engine::FileUtils::getInstance().setSearchPaths({_assets});
}

bool GameTest::restartDrawing(engine::Size frameSize) {
    engine::HeadlessHost::Options o;
    o.frameSize = frameSize;
    o.withGL = true;
    restartGame(o);
    return host().hasGL();
}

// Unlike restartGame, this does not set the asset search path.
void GameTest::window(float w, float h) {
    engine::HeadlessHost::Options o;
    o.frameSize = engine::Size(w, h);
    restartHost(o);
}

std::string GameTest::picturesDir(const std::string& folder) {
    // Into the build tree wherever the test runs from, so that no picture lands in the sources.
    const char* out = std::getenv("BRISELLA_TEST_OUTPUT");
    // When the variable is set, the folder name is not used.
    std::string dir = out ? out : (std::filesystem::path(BRISELLA_TEST_PICTURES) / folder).string();
    std::filesystem::create_directories(dir);
    return dir;
}

RenderTexture* GameTest::drawRunningScene() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    RenderTexture* target = RenderTexture::create(1024, 768);
    target->beginWithClear(0, 0, 0, 1);
    Director::getInstance()->getRunningScene()->visit(renderer, AffineTransform::IDENTITY);
    target->end();
    // Visiting only queues the drawing; this call carries it out, so it must come before the
    // target is read.
    renderer->render();
    return target;
}

TouchProbe* TouchProbe::create() { return engine::createAutoreleased<TouchProbe>(); }

bool TouchProbe::init() {
    if (!Layer::init()) return false;
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        ++began;
        return true;
    };
    // With this priority, layers drawn above are asked first, so a touch they swallow is not
    // counted.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return true;
}
