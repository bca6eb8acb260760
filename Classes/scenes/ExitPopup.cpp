#include "scenes/ExitPopup.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* ExitPopup::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

ExitPopup* ExitPopup::create() { return createAutoreleased<ExitPopup>(); }

bool ExitPopup::init() { return Layer::init(); }
