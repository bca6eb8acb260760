// The game's scenes by the names the hosts take on their command line (--scene NAME).
#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

struct SceneEntry {
    const char* name;
    engine::Scene* (*create)();
};

// In the order a player meets them.
const std::vector<SceneEntry>& sceneTable();

// A new scene for the name; null for a name that is not in the table.
engine::Scene* createSceneNamed(const std::string& name);

// "main, hidden, ..." for help texts and error messages.
std::string sceneNames();
