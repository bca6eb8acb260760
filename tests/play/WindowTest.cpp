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
#include "app/GameApp.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerAudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/host/SdlWindow.h"
#include "engine/scene/Director.h"
#include "engine/render/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

using namespace engine;

namespace {

class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
        _dir = enginetest::makeTempDir();
        FileUtils::getInstance().setSearchPaths({enginetest::assetsDir()});
        FileUtils::getInstance().setWritablePath(_dir);
        SettingsStore::getInstance().reload();
        host::WindowOptions o;
        // An empty scene of the test's own: the game's screens switch input off and on for
        // their locks, which is not what these tests look at.
        GameApp::setFirstScene([] { return Scene::create(); });
        o.mute = true;
        o.vsync = false;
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
    for (Size size : {Size(800, 600), Size(1280, 720)}) {
        SDL_SetWindowSize(_game->window()->sdlWindow(), int(size.width), int(size.height));
        frames(3);
        GLView* view = Director::getInstance()->getOpenGLView();
        ASSERT_EQ(view->getFrameSize(), size);
        EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
        EXPECT_EQ(view->getViewportRect(), Rect(0, 0, size.width, size.height));
        // A quarter of the way across and down the window: design (256, 576).
        _touches.clear();
        click(int(size.width / 4), int(size.height / 4));
        // A finger on a touch screen, at three quarters across and down: design (768, 192).
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.fingerId = 1;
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
    EXPECT_EQ(_keys, (std::vector<P>{{KeyCode::KEY_BACK, true}, {KeyCode::KEY_BACK, false},
                                     {KeyCode::KEY_BACK, true}, {KeyCode::KEY_BACK, false}}));
    EXPECT_EQ(int(KeyCode::KEY_BACK), 6);
}

TEST_F(WindowGame, F11SwitchesFullscreenAndTheGameNeverSeesIt) {
    key(SDLK_F11);
    frames(2);
    EXPECT_TRUE(_game->isFullscreen());
    key(SDLK_F11);
    frames(2);
    EXPECT_FALSE(_game->isFullscreen());
    EXPECT_TRUE(_keys.empty());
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
    deliver(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(_game->inBackground());
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_EQ(AudioPlayer::getInstance()->getEffectsVolume(), 0.f);
    deliver(SDL_WINDOWEVENT_MINIMIZED);
    deliver(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(_game->inBackground()) << "still minimised";
    deliver(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(_game->inBackground());
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_EQ(AudioPlayer::getInstance()->getEffectsVolume(), 1.f);
}

TEST_F(WindowGame, CtrlQEndsTheGameWithTheSettingsOnDisk) {
    SettingsStore::getInstance().setIntegerForKey("WindowTest", 41);
    key(SDLK_q, KMOD_LCTRL);
    EXPECT_FALSE(_game->frame(1.0f / 60.0f));
    EXPECT_TRUE(_keys.empty());
    _game.reset();
    EXPECT_NE(enginetest::readFile(_dir + "/settings.json").find("\"WindowTest\""), std::string::npos);
}

TEST_F(WindowGame, ClosingTheWindowEndsTheGame) {
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(_game->frame(1.0f / 60.0f));
}

// With sound: opening the window does not wait for the sound device, and what the game
// asks for before it is there plays once it is (SDL's dummy device: no sound card needed).
TEST(WindowSound, TheSoundDeviceOpensBesideTheFirstFrames) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::LogCapture log;
    const std::string dir = enginetest::makeTempDir();
    FileUtils::getInstance().setSearchPaths({enginetest::assetsDir()});
    FileUtils::getInstance().setWritablePath(dir);
    SettingsStore::getInstance().reload();
    GameApp::setFirstScene([] { return Scene::create(); });
    host::WindowOptions o;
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
