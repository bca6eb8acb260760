// Scenes and layers: full-window nodes. Both fill the window (content size = window
// size), place their lower-left corner at their position and scale and turn about their
// centre.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

} // namespace engine
