#include "levels/CleaningView.h"

#include "engine/base/Ref.h"

using namespace engine;

Scene* CleaningView::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

CleaningView* CleaningView::create() { return createAutoreleased<CleaningView>(); }

bool CleaningView::init() { return Layer::init(); }
