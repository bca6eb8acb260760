// The quit and start-over popup.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class ExitPopup : public engine::Layer {
public:
    static engine::Scene* createScene();
    static ExitPopup* create();
    bool init() override;
};
