// The windowed game as a family plays it: an SDL2 window whose whole area shows the
// design frame (stretched, nothing cut, no borders) at any size, mouse and fingers as
// touches, Escape and Backspace as the back key, F11 for fullscreen, Ctrl+Q or closing
// the window to end, losing focus or being minimised as going to the background, and
// real sound through SDL2_mixer. Everything runs on the thread that opened it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/host/EngineOwner.h"

union SDL_Event;

namespace engine {
class SdlWindow;
}

namespace host {

// The desktop entry's name (io.brisella.Brisella.desktop), which the window's class is.
inline constexpr const char* kDesktopId = "io.brisella.Brisella";

struct WindowOptions {
    engine::Size size{1024, 768};
    bool fullscreen = false;
    bool mute = false;
    // Scene by name (the scene table) opened after launch; "" for the game's own first scene.
    std::string scene;
    bool vsync = true;
    // Kiosk mode: fullscreen, the keyboard grabbed while the window has the focus, and no
    // key or closing request ends the game or goes back; Ctrl+Q, Alt+F4 and closing open
    // the parent gate instead, whose gesture ends the game (scenes/ParentGate.h).
    bool kiosk = false;
    // Prints on stderr when each step of the start-up was done, in ms since `started`
    // (main's start; the line gives that moment's clock time too, so a script can add
    // the time before main).
    bool startupTimes = false;
    // The game's files and the settings folder ("" for the default one).
    engine::EngineOwner::Paths paths;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::system_clock::time_point startedClock = std::chrono::system_clock::now();
};

class GameWindow {
public:
    // The window, with the director's view and the sound set up; null with one line on
    // stderr saying why (no display, no GL ES 2).
    static std::unique_ptr<GameWindow> open(const WindowOptions& options);
    // Flushes the settings and ends the engine (the mixer before SDL).
    ~GameWindow();

    // Runs the game's launch.
    void launch();
    // Handles pending events and runs one frame of dt seconds; false once the game
    // should end (the frame is then not run).
    bool frame(float dt);
    // frame() in real time until the game ends, or for maxFrames frames when not 0. No
    // busy loop: each frame waits for vsync or sleeps to the next 1/60 s.
    void run(unsigned long long maxFrames = 0);

    // One event as the loop would handle it.
    void handleEvent(const SDL_Event& event);
    void setFullscreen(bool on);
    bool isFullscreen() const { return _fullscreen; }
    bool inBackground() const { return _background; }
    bool shouldQuit() const;
    bool isKiosk() const { return _options.kiosk; }
    engine::SdlWindow* window() const { return _window; }

private:
    GameWindow() = default;
    void updateBackground();
    // ---- Kiosk mode ----
    // Set up before the window opens: no signal turned into a closing request.
    static void prepareKiosk();
    // Fullscreen and the keyboard grabbed.
    void enterKiosk();
    // True when the event is one kiosk mode keeps from the game and the window.
    bool keptFromKiosk(const SDL_Event& event);
    // The parent gate for ending the game.
    void askToLeaveKiosk();
    void syncFrameSize();
    // One start-up step done now (kept only with startupTimes).
    void mark(const char* step);
    void reportStartup();
    WindowOptions _options;
    std::string _steps; // "window 51.2 ms, ..."
    bool _reportedFirstFrame = false;
    bool _reportedSound = false;
    std::unique_ptr<engine::EngineOwner> _engine;
    engine::SdlWindow* _window = nullptr; // owned by the director's view
    bool _fullscreen = false;
    bool _minimised = false;
    bool _focusLost = false;
    bool _background = false;
    bool _launched = false;
};

} // namespace host
