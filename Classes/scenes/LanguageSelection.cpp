#include "scenes/LanguageSelection.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* LanguageSelection::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

LanguageSelection* LanguageSelection::create() { return createAutoreleased<LanguageSelection>(); }

bool LanguageSelection::init() { return Layer::init(); }
