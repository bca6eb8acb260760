// The decoration level: nine pieces of the room, six looks each.
#pragma once

#include "engine/scene/Scene.h"

// Placeholder until this screen is built: an empty layer, so the screens that lead here
// have their target already.
class DecorationView : public engine::Layer {
public:
    static engine::Scene* createScene();
    static DecorationView* create();
    bool init() override;
};
