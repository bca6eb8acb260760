// The cleaning level: six tasks in a fixed order.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class CleaningView : public engine::Layer {
public:
    static engine::Scene* createScene();
    static CleaningView* create();
    bool init() override;
};
