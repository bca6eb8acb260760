#include "GameWindow.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/GameApp.h"
#include "app/PlayOptions.h"
#include "app/SceneTable.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/host/SdlWindow.h"
#include "engine/platform/Application.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/ParentGate.h"

using namespace engine;

namespace host {

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options) {
    auto engine = std::make_unique<EngineOwner>(options.paths);
    // The window's class (X11) and app id (Wayland) are the desktop entry's name, so that
    // desktops match the window to its launcher and icon; a person's own setting stays.
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
    SdlWindow::Options o;
    o.title = "Brisella";
    o.size = options.size;
    o.vsync = options.vsync;
    std::unique_ptr<SdlWindow> sdl;
    std::string why;
    const bool noDisplay =
        !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
    if (noDisplay) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        // Without a window one line of our own says what is wrong; with one, the engine's
        // lines are shown after all.
        LogCapture quiet(true);
        if (options.kiosk) prepareKiosk();
        engineAppInit();
        Application::getInstance()->initGLContextAttrs();
        sdl = SdlWindow::create(o);
        if (!sdl && !quiet.lines().empty()) {
            why = quiet.lines().back();
            if (size_t colon = why.find(": "); colon != std::string::npos) why = why.substr(colon + 2);
        }
        // A video driver without a screen would run the game where nobody sees it.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (sdl && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            sdl.reset();
            why = std::string("only the \"") + driver + "\" video driver";
        }
        if (sdl) {
            const bool all = stderrPriority() <= LogPriority::Info;
            for (const std::string& line : all ? quiet.lines() : quiet.problems())
                std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    if (!sdl) {
        std::fprintf(stderr, "brisella: no window can be opened (%s); run brisella-headless to play without one\n",
                     why.empty() ? "no reason given" : why.c_str());
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->_options = options;
    w->_engine = std::move(engine);
    w->_window = sdl.get();
    w->mark("window");
    Director* director = Director::getInstance();
    director->setEngineThread();
    sdl->refreshSize();
    GLView* view = GLView::createWithFrameSize("Brisella", sdl->windowSize());
    view->setContext(std::move(sdl));
    director->setOpenGLView(view);
    w->mark("renderer");

    // Finding a sound device can take longer than the rest of the start-up together; it
    // opens beside the first frames, and the first sounds wait for it (a device that does
    // not open says so in the log, and the game plays silent). SDL's video is up by now,
    // so the two do not start SDL at the same time.
    if (!options.mute) AudioPlayer::getInstance()->useMixerBackendInBackground();
    if (!options.scene.empty()) {
        const std::string name = options.scene;
        GameApp::setFirstScene([name] { return createSceneNamed(name); });
    }
    if (options.fullscreen) w->setFullscreen(true);
    if (options.kiosk) w->enterKiosk();
    return w;
}

// ---- Kiosk mode --------------------------------------------------------------------------

void GameWindow::prepareKiosk() {
    // Ctrl+C or a signal from a grown-up's terminal still ends the game at once; only
    // what a child can reach goes through the gate.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
}

void GameWindow::enterKiosk() {
    setKioskMode(true);
    setFullscreen(true);
    // While the window has the focus the desktop's own keys (Alt+Tab, the Super key) come
    // to the game, which ignores them.
    SDL_SetWindowKeyboardGrab(_window->sdlWindow(), SDL_TRUE);
}

bool GameWindow::keptFromKiosk(const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        askToLeaveKiosk();
        return true;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    const Uint16 mod = e.key.keysym.mod;
    const bool quitKey = (k == SDLK_q && (mod & KMOD_CTRL)) || (k == SDLK_F4 && (mod & KMOD_ALT));
    if (quitKey && e.type == SDL_KEYDOWN && !e.key.repeat) askToLeaveKiosk();
    // Escape and Backspace would be the back key; F11 would leave fullscreen.
    return quitKey || k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_F11;
}

void GameWindow::askToLeaveKiosk() {
    SdlWindow* window = _window;
    ParentGate::ask(ParentGate::Purpose::LeaveGame, [window] { window->requestQuit(); });
}

GameWindow::~GameWindow() {
    if (_options.kiosk) setKioskMode(false);
    // Whatever the game wrote last is on disk before the window goes.
    SettingsStore::getInstance().flush();
    // The mixer closes before SDL does.
    AudioPlayer::getInstance()->reset();
    _engine.reset();
}

// The flag is set before the application starts, so a second call returns at once. It also lets
// updateBackground() begin to notify the application.
void GameWindow::launch() {
    if (_launched) return;
    _launched = true;
    Application::getInstance()->applicationDidFinishLaunching();
    mark("launch");
}

void GameWindow::mark(const char* step) {
    if (!_options.startupTimes) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _options.started).count();
    char text[96];
    std::snprintf(text, sizeof text, "%s%s %.1f ms", _steps.empty() ? "" : ", ", step, ms);
    _steps += text;
}

void GameWindow::reportStartup() {
    if (!_options.startupTimes) return;
    if (!_reportedFirstFrame) {
        _reportedFirstFrame = true;
        mark("first frame");
        const double clock = std::chrono::duration<double>(_options.startedClock.time_since_epoch()).count();
        std::fprintf(stderr, "brisella: start-up: main at clock %.6f s; then %s\n", clock, _steps.c_str());
        _steps.clear();
    }
    if (!_reportedSound && !AudioPlayer::getInstance()->isOpening()) {
        _reportedSound = true;
        mark(_options.mute ? "no sound (muted)" : "sound device");
        std::fprintf(stderr, "brisella: start-up: %s\n", _steps.c_str());
    }
}

bool GameWindow::shouldQuit() const { return _window->shouldQuit(); }

void GameWindow::setFullscreen(bool on) {
    // SDL returns 0 on success. On failure _fullscreen keeps its old value, so the next F11 asks
    // for the same mode again.
    if (SDL_SetWindowFullscreen(_window->sdlWindow(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) _fullscreen = on;
    syncFrameSize();
}

// The view follows the size the window really has after every change of mode: without a
// window manager a fullscreen request is not granted, though SDL reports it was.
void GameWindow::syncFrameSize() {
    _window->refreshSize();
    const Size size = _window->windowSize();
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view && size.width > 0 && size.height > 0 && view->getFrameSize() != size) view->setFrameSize(size);
}

// The application is in the background while the window is minimised or unfocused, and it hears
// only of changes. Minimising a window may raise both flags but gives one call; restoring it
// without focus gives none until the focus returns.
void GameWindow::updateBackground() {
    const bool background = _minimised || _focusLost;
    if (background == _background || !_launched) return;
    _background = background;
    Application* app = Application::getInstance();
    if (background) app->applicationDidEnterBackground();
    else app->applicationWillEnterForeground();
}

void GameWindow::handleEvent(const SDL_Event& e) {
    if (_options.kiosk && keptFromKiosk(e)) return;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_F11) {
            setFullscreen(!_fullscreen);
            return;
        }
        if (k == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) {
            _window->requestQuit();
            return;
        }
    }
    if (e.type == SDL_KEYUP &&
        (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL))))
        return;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(_window->sdlWindow())) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: _minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: _minimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: _focusLost = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: _focusLost = false; break;
        default: break;
        }
        updateBackground();
    }
    _window->handleEvent(e);
}

bool GameWindow::frame(float dt) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    if (_window->shouldQuit() || Director::getInstance()->isEndRequested()) return false;
    syncFrameSize();
    Director::getInstance()->mainLoop(dt);
    reportStartup();
    return true;
}

// A maxFrames of 0 runs until the window asks to quit. The time step is measured between loop
// starts and so includes the sleep of the round before; the first one is close to zero.
void GameWindow::run(unsigned long long maxFrames) {
    using clock = std::chrono::steady_clock;
    Director* director = Director::getInstance();
    auto last = clock::now();
    auto next = last;
    for (unsigned long long n = 0; maxFrames == 0 || n < maxFrames; ++n) {
        const auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Long stalls (a dragged window) do not fast-forward the game.
        if (dt > 0.1) dt = 0.1;
        if (!frame(static_cast<float>(dt))) break;
        // With vsync the swap has waited already; otherwise sleep to the next frame's time.
        const auto interval = std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        // The target time moves on by whole intervals, so small oversleeps do not add up. At 60
        // frames a second, a frame done in 5 ms sleeps about 11.7 ms; one that takes 30 ms is
        // late, and the schedule restarts from now instead of rushing frames to catch up.
        next += interval;
        const auto after = clock::now();
        if (next > after) std::this_thread::sleep_until(next);
        else next = after;
    }
}

} // namespace host
