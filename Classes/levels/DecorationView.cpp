#include "levels/DecorationView.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* DecorationView::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

DecorationView* DecorationView::create() { return createAutoreleased<DecorationView>(); }

bool DecorationView::init() { return Layer::init(); }
