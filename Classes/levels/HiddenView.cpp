#include "levels/HiddenView.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* HiddenView::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

HiddenView* HiddenView::create() { return createAutoreleased<HiddenView>(); }

bool HiddenView::init() { return Layer::init(); }
