#include "scenes/MainScreen.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* MainScreen::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

MainScreen* MainScreen::create() { return createAutoreleased<MainScreen>(); }

bool MainScreen::init() { return Layer::init(); }
