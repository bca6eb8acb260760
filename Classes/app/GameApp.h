// The application object: how the engine starts the game and tells it that the app
// goes to the background or comes back.
#pragma once

#include "engine/platform/Application.h"

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
