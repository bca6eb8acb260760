// The application object: how the engine starts the game and tells it that the app
// goes to the background or comes back.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/Application.h"

namespace engine {
class Scene;
}

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    // Red, green, blue and alpha 8 bits, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // The launch sequence; always reports success.
    bool applicationDidFinishLaunching() override;
    // Pauses the director and silences the sound; the music goes on without a sound.
    void applicationDidEnterBackground() override;
    // Resumes, and brings back the volumes that the switches leave on.
    void applicationWillEnterForeground() override;

    // The device's language index.
    int getCurrentLanguageID() const;

    // The first scene that launch runs: the main screen unless a host asks for another
    // (an empty factory goes back to the main screen).
    static void setFirstScene(std::function<engine::Scene*()> factory);
    // The same by a scene's name in the scene table ("main", "hidden", ...); false, and
    // nothing changed, for a name that is not there.
    static bool setFirstSceneNamed(const std::string& name);
};
