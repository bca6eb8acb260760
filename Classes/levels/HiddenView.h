// The hidden-object level: seven objects to find in the room.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class HiddenView : public engine::Layer {
public:
    static engine::Scene* createScene();
    static HiddenView* create();
    bool init() override;
};
