// The language chooser, opened over the main screen.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class LanguageSelection : public engine::Layer {
public:
    static engine::Scene* createScene();
    static LanguageSelection* create();
    bool init() override;
};
