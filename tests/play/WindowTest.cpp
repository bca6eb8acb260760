// The windowed game under a virtual display: the design frame fills the window at any
// size, Escape and Backspace are the back key, F11 switches fullscreen, losing focus is
// going to the background, and closing ends the game with the settings on disk.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "EngineTest.h"
#include "GameWindow.h"
#include "ServerWindowSize.h"
#include "app/GameApp.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerAudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/host/SdlWindow.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/ParentGate.h"

using namespace engine;

namespace {

class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
        _dir = enginetest::makeTempDir();
        host::WindowOptions o;
        o.paths = {{enginetest::assetsDir()}, _dir};
        // An empty scene of the test's own: the game's screens switch input off and on for
        // their locks, which is not what these tests look at.
        GameApp::setFirstScene([] { return Scene::create(); });
        o.mute = true;
        o.vsync = false;
        o.kiosk = kiosk();
        _game = host::GameWindow::open(o);
        if (!_game) GTEST_SKIP() << "no GL ES 2 window on this display";
        _game->launch();
        frames(2);
        Scene* scene = Director::getInstance()->getRunningScene();
        ASSERT_NE(scene, nullptr);
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t, Event*) {
            _touches.push_back(t->getLocation());
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { _keys.push_back({k, true}); };
        keys->onKeyReleased = [this](KeyCode k, Event*) { _keys.push_back({k, false}); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    }
    virtual bool kiosk() const { return false; }
    void TearDown() override {
        _game.reset();
        GameApp::setFirstScene(nullptr);
        EXPECT_TRUE(_log.problems().empty()) << ::testing::PrintToString(_log.problems());
        if (!_dir.empty()) enginetest::removeTree(_dir);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) _game->frame(1.0f / 60.0f);
    }
    Uint32 windowId() const { return SDL_GetWindowID(_game->window()->sdlWindow()); }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void click(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
    }
    void key(SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId();
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
    }
    void windowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = which;
        push(e);
    }
    engine::LogCapture _log;
    std::string _dir;
    std::unique_ptr<host::GameWindow> _game;
    std::vector<Vec2> _touches;
    std::vector<std::pair<KeyCode, bool>> _keys;
};

TEST_F(WindowGame, AtEverySizeTheWholeDesignFrameShowsAndATouchHitsTheSamePoint) {
    // 800x600 has the shape of the 1024x768 design; 1280x720 does not, so there the frame is
    // stretched by 1.25 across and 0.9375 down.
    for (Size size : {Size(800, 600), Size(1280, 720)}) {
        SDL_SetWindowSize(_game->window()->sdlWindow(), int(size.width), int(size.height));
        frames(3);
        GLView* view = Director::getInstance()->getOpenGLView();
        ASSERT_EQ(view->getFrameSize(), size);
        EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
        EXPECT_EQ(view->getViewportRect(), Rect(0, 0, size.width, size.height));
        // A quarter of the way across and down the window: design (256, 576).
        _touches.clear();
        // At 1280x720 this is pixel (320, 180): 320 / 1.25 = 256, and 180 / 0.9375 = 192 from the
        // top, which is 768 - 192 = 576 from the bottom.
        click(int(size.width / 4), int(size.height / 4));
        // A finger on a touch screen, at three quarters across and down: design (768, 192).
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.fingerId = 1;
        // Finger positions are fractions of the window, not pixels, so they stay the same at both
        // sizes: 0.75 * 768 = 576 from the top, 192 from the bottom.
        finger.tfinger.x = 0.75f;
        finger.tfinger.y = 0.75f;
        push(finger);
        finger.type = SDL_FINGERUP;
        push(finger);
        frames(2);
        ASSERT_EQ(_touches.size(), 2u) << size.width;
        EXPECT_NEAR(_touches[0].x, 256, 1);
        EXPECT_NEAR(_touches[0].y, 576, 1);
        EXPECT_NEAR(_touches[1].x, 768, 1);
        EXPECT_NEAR(_touches[1].y, 192, 1);
    }
}

TEST_F(WindowGame, EscapeAndBackspaceAreTheBackKey) {
    key(SDLK_ESCAPE);
    key(SDLK_BACKSPACE);
    frames(2);
    using P = std::pair<KeyCode, bool>;
    EXPECT_EQ(_keys, (std::vector<P>{{KeyCode::KEY_BACK, true},
                                     {KeyCode::KEY_BACK, false},
                                     {KeyCode::KEY_BACK, true},
                                     {KeyCode::KEY_BACK, false}}));
    EXPECT_EQ(int(KeyCode::KEY_BACK), 6);
}

TEST_F(WindowGame, F11SwitchesFullscreenAndTheGameNeverSeesIt) {
    // The helper sends a press and a release, so the switch must happen once for the pair;
    // switching on both would end where it began.
    key(SDLK_F11);
    frames(2);
    EXPECT_TRUE(_game->isFullscreen());
    key(SDLK_F11);
    frames(2);
    EXPECT_FALSE(_game->isFullscreen());
    EXPECT_TRUE(_keys.empty());
}

// With a window manager the window takes the screen; without one (the virtual display of
// the tests has none) it keeps its size, though SDL says otherwise. Either way the game
// is drawn over exactly the window, before and after each switch.
TEST_F(WindowGame, AfterEachF11TheViewIsTheWindowsRealSize) {
    SDL_Window* window = _game->window()->sdlWindow();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        key(SDLK_F11);
        frames(5);
        const Size real = playtest::serverWindowSize(window);
        if (real.width == 0) GTEST_SKIP() << "not an X11 display";
        GLView* view = Director::getInstance()->getOpenGLView();
        EXPECT_EQ(view->getFrameSize(), real);
        EXPECT_EQ(_game->window()->drawableSize(), real);
        EXPECT_EQ(view->getViewportRect(), Rect(0, 0, real.width, real.height));
    }
    EXPECT_TRUE(_game->isFullscreen()) << "three switches";
}

TEST_F(WindowGame, TheWindowsClassIsTheDesktopEntrysName) {
    const std::string windowClass = playtest::serverWindowClass(_game->window()->sdlWindow());
    if (windowClass.empty()) GTEST_SKIP() << "not an X11 display";
    EXPECT_EQ(windowClass, std::string(host::kDesktopId));
    const std::string entry = enginetest::readFile(BRISELLA_DESKTOP_ENTRY);
    EXPECT_NE(entry.find("\nStartupWMClass=" + windowClass + "\n"), std::string::npos) << entry;
    EXPECT_NE(std::string(BRISELLA_DESKTOP_ENTRY).find(windowClass + ".desktop"), std::string::npos);
}

TEST_F(WindowGame, LosingFocusOrMinimisingIsTheBackground) {
    // Straight to the game's event handling, not through the queue: the virtual display
    // sends focus events of its own when it likes, which would race with these.
    auto deliver = [this](Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = which;
        _game->handleEvent(e);
    };
    // The event is handled inside the call, so the checks need no frame in between.
    deliver(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(_game->inBackground());
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_EQ(AudioPlayer::getInstance()->getEffectsVolume(), 0.f);
    deliver(SDL_WINDOWEVENT_MINIMIZED);
    // Two causes now hold the game in the background, lost focus and minimising. Regaining focus
    // clears just one, and the game resumes only when the window is restored as well.
    deliver(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(_game->inBackground()) << "still minimised";
    deliver(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(_game->inBackground());
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_EQ(AudioPlayer::getInstance()->getEffectsVolume(), 1.f);
}

TEST_F(WindowGame, LosingFocusCancelsWhatIsHeld) {
    std::vector<int> cancelled;
    auto* watch = EventListenerTouchOneByOne::create();
    watch->onTouchBegan = [](Touch*, Event*) { return true; };
    watch->onTouchCancelled = [&cancelled](Touch* t, Event*) { cancelled.push_back(t->getID()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(watch, -1);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 100;
    _game->handleEvent(e);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = finger.tfinger.y = 0.5f;
    _game->handleEvent(finger);
    frames(1);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = windowId();
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    _game->handleEvent(lost);
    frames(1);
    EXPECT_EQ(cancelled, (std::vector<int>{0, 4})) << "the mouse and the finger";
    // The release that comes later, elsewhere, is of no touch any more.
    e.type = SDL_MOUSEBUTTONUP;
    _game->handleEvent(e);
    frames(1);
    EXPECT_EQ(cancelled.size(), 2u);
    Director::getInstance()->getEventDispatcher()->removeEventListener(watch);
}

TEST_F(WindowGame, CtrlQEndsTheGameWithTheSettingsOnDisk) {
    SettingsStore::getInstance().setIntegerForKey("WindowTest", 41);
    key(SDLK_q, KMOD_LCTRL);
    // The frame that takes in the key already reports the end.
    EXPECT_FALSE(_game->frame(1.0f / 60.0f));
    EXPECT_TRUE(_keys.empty());
    // The game is destroyed before the file is read, so whatever closing writes is there.
    _game.reset();
    EXPECT_NE(enginetest::readFile(_dir + "/settings.json").find("\"WindowTest\""), std::string::npos);
}

TEST_F(WindowGame, WhenTheGameEndsItselfTheWindowEndsWithTheSettingsOnDisk) {
    SettingsStore::getInstance().setIntegerForKey("WindowTest", 42);
    EXPECT_TRUE(_game->frame(1.0f / 60.0f));
    Director::getInstance()->end();
    EXPECT_FALSE(_game->frame(1.0f / 60.0f));
    _game.reset();
    EXPECT_NE(enginetest::readFile(_dir + "/settings.json").find("\"WindowTest\""), std::string::npos);
}

TEST_F(WindowGame, ClosingTheWindowEndsTheGame) {
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(_game->frame(1.0f / 60.0f));
}

// Kiosk mode: a child mashing keys or closing the window stays in the game; a grown-up
// holds two opposite corners for three seconds and the game ends.
class KioskWindow : public WindowGame {
protected:
    bool kiosk() const override { return true; }
    void SetUp() override {
        ParentGate::resetCounts();
        WindowGame::SetUp();
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    // Steps frames until the game ends or n frames have run; the frames run. The virtual
    // display moves the focus when it likes, and in the background the game's clock (the
    // gate's too) stands still: the focus is given back straight away.
    int runUntilEnd(int n) {
        for (int i = 0; i < n; ++i) {
            if (!_game->frame(1.0f / 60.0f)) return i;
            if (_game->inBackground()) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = windowId();
                for (Uint8 which : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
                    e.window.event = which;
                    _game->handleEvent(e);
                }
            }
        }
        return n;
    }
};

TEST_F(KioskWindow, NoKeyOrClosingRequestLeavesAndTheGateAppears) {
    EXPECT_TRUE(_game->isFullscreen());
    key(SDLK_ESCAPE);
    key(SDLK_BACKSPACE);
    key(SDLK_F11);
    key(SDLK_q, KMOD_LCTRL);
    key(SDLK_F4, KMOD_LALT);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(runUntilEnd(30), 30) << "the game went on";
    EXPECT_TRUE(_keys.empty()) << "no back key reached the game";
    EXPECT_TRUE(_game->isFullscreen());
    ASSERT_NE(ParentGate::current(), nullptr);
    EXPECT_EQ(ParentGate::current()->purpose(), ParentGate::Purpose::LeaveGame);
    EXPECT_EQ(ParentGate::timesShown(), 1u) << "one gate, however often it was asked for";
    // Letters a child mashes reach the game as keys, and nothing else happens.
    for (SDL_Keycode k : {SDLK_a, SDLK_s, SDLK_d, SDLK_SPACE}) key(k);
    EXPECT_EQ(runUntilEnd(10), 10);
    EXPECT_EQ(_keys.size(), 8u);
}

TEST_F(KioskWindow, AGrownUpLeavesByHoldingTwoOppositeCorners) {
    key(SDLK_q, KMOD_LCTRL);
    frames(2);
    ASSERT_NE(ParentGate::current(), nullptr);
    // One finger in a corner and one in the middle: nothing fills.
    finger(SDL_FINGERDOWN, 1, 0.02f, 0.02f);
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    EXPECT_EQ(runUntilEnd(240), 240);
    EXPECT_EQ(ParentGate::current()->progress(0), 0.f);
    finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    // Top-left and bottom-right held together: three seconds and the game ends.
    finger(SDL_FINGERDOWN, 2, 0.98f, 0.98f);
    const int ran = runUntilEnd(600);
    EXPECT_GE(ran, 3 * 60 - 2);
    EXPECT_LE(ran, 3 * 60 + 5);
    EXPECT_TRUE(_game->shouldQuit());
    EXPECT_EQ(ParentGate::timesPassed(), 1u);
}

// With sound: opening the window does not wait for the sound device, and what the game
// asks for before it is there plays once it is (SDL's dummy device: no sound card needed).
TEST(WindowSound, TheSoundDeviceOpensBesideTheFirstFrames) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::LogCapture log;
    const std::string dir = enginetest::makeTempDir();
    GameApp::setFirstScene([] { return Scene::create(); });
    host::WindowOptions o;
    o.paths = {{enginetest::assetsDir()}, dir};
    o.vsync = false;
    {
        auto game = host::GameWindow::open(o);
        if (!game) {
            GameApp::setFirstScene(nullptr);
            enginetest::removeTree(dir);
            GTEST_SKIP() << "no GL ES 2 window on this display";
        }
        AudioPlayer* audio = AudioPlayer::getInstance();
        EXPECT_TRUE(audio->isOpening()) << "the hand-over waits for the engine thread";
        game->launch();
        audio->playEffect("Other button.mp3");
        audio->waitForDevice();
        game->frame(1.0f / 60.0f);
        EXPECT_FALSE(audio->isOpening());
        MixerAudioPlayer* mixer = audio->mixer();
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->cachedEffectCount(), 1u) << "the effect asked for before the device was there";
    }
    GameApp::setFirstScene(nullptr);
    enginetest::removeTree(dir);
    EXPECT_TRUE(log.problems().empty()) << ::testing::PrintToString(log.problems());
}

} // namespace
