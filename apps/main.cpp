// The windowed game: an SDL2 window with a GL ES 2 context, real sound through
// SDL2_mixer, and the game's own application object driving the scenes.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <thread>

#include "HostSetup.h"
#include "PreviewScene.h"
#include "app/GameApp.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"

using namespace engine;

int main(int argc, char** argv) {
    (void)argc;
    if (!host::useAssets(argv[0])) return 1;

    engineAppInit();
    Application* app = Application::getInstance();
    app->initGLContextAttrs();

    SdlWindow::Options options;
    options.title = "Brisella";
    std::unique_ptr<SdlWindow> window = SdlWindow::create(options);
    if (!window) {
        std::fprintf(stderr, "brisella: no window could be opened (is there a display?). "
                             "Run build/apps/brisella-headless to run the game without one.\n");
        return 1;
    }
    SdlWindow* win = window.get();
    Director* director = Director::getInstance();
    director->setEngineThread();
    GLView* view = GLView::createWithFrameSize("Brisella", win->drawableSize());
    view->setContext(std::move(window));
    director->setOpenGLView(view);

    if (!AudioPlayer::getInstance()->useMixerBackend())
        std::fprintf(stderr, "brisella: no sound device: the game runs silent\n");

    // Until the main screen is built the game opens on the room itself.
    GameApp::setFirstScene(createPreviewScene);
    app->applicationDidFinishLaunching();
    SDL_SetWindowTitle(win->sdlWindow(), "Brisella (preview: the levels are still being built)");

    // For checking a build by eye: BRISELLA_SCREENSHOT=file.png saves the screen after
    // BRISELLA_SCREENSHOT_FRAMES frames (default 120); BRISELLA_QUIT_FRAMES ends the run.
    const char* shotPath = std::getenv("BRISELLA_SCREENSHOT");
    const char* shotFrames = std::getenv("BRISELLA_SCREENSHOT_FRAMES");
    const char* quitFrames = std::getenv("BRISELLA_QUIT_FRAMES");
    uint64_t shotAt = shotFrames ? std::strtoull(shotFrames, nullptr, 10) : 120;
    uint64_t quitAt = quitFrames ? std::strtoull(quitFrames, nullptr, 10) : 0;

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    bool minimised = false;
    while (!win->shouldQuit()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                    minimised = true;
                    app->applicationDidEnterBackground();
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED && minimised) {
                    minimised = false;
                    app->applicationWillEnterForeground();
                }
            }
            win->handleEvent(event);
        }
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Long stalls (a dragged window) do not fast-forward the game.
        if (dt > 0.1) dt = 0.1;
        director->mainLoop(static_cast<float>(dt));
        uint64_t frame = director->getTotalFrames();
        if (shotPath && frame == shotAt && director->getRunningScene()) {
            auto image = ScreenCapture::captureNodeImage(director->getRunningScene());
            if (!image || !image->saveToPath(shotPath, false))
                std::fprintf(stderr, "brisella: the screenshot could not be saved to %s\n", shotPath);
        }
        if (quitAt && frame >= quitAt) win->requestQuit();
        double interval = director->getAnimationInterval();
        auto spent = std::chrono::duration<double>(clock::now() - now).count();
        if (spent < interval) std::this_thread::sleep_for(std::chrono::duration<double>(interval - spent));
    }
    // The mixer closes before SDL does.
    AudioPlayer::getInstance()->reset();
    Director::destroyInstance();
    return 0;
}
