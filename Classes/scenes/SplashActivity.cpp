#include "scenes/SplashActivity.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* SplashActivity::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

SplashActivity* SplashActivity::create() { return createAutoreleased<SplashActivity>(); }

bool SplashActivity::init() { return Layer::init(); }
