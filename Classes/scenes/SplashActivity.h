// The splash screen with its play button.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class SplashActivity : public engine::Layer {
public:
    static engine::Scene* createScene();
    static SplashActivity* create();
    bool init() override;
};
