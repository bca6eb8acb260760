// What the windowed game shows until its main screen exists: the tidy room with the
// three girls; touching a piece of the room gives it its next look.
#pragma once

namespace engine {
class Scene;
}

engine::Scene* createPreviewScene();
