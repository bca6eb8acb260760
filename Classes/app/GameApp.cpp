#include "GameApp.h"

#include "engine/base/Log.h"

GameApp::GameApp() = default;
GameApp::~GameApp() = default;

void GameApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::Application::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() { return true; }
void GameApp::applicationDidEnterBackground() {}
void GameApp::applicationWillEnterForeground() {}

// The engine's start-up hook: the one application object, kept for the life of the process.
void engineAppInit() {
    static GameApp* app = nullptr;
    if (app) return;
    engine::logWithTag(engine::LogPriority::Debug, "main", "engineAppInit: creating the application");
    app = new GameApp();
}
