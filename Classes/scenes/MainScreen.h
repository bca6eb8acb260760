// The main screen: play, the music and voice switches, share.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class MainScreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MainScreen* create();
    bool init() override;
};
