// Menus: pressing, firing, and keeping touches from what lies below.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

using namespace engine;
using rendertest::Pixel;

namespace {

class Menus : public rendertest::GLTest {
protected:
    // A scene with a layer that counts the touches it gets, and a menu above it with one
    // 20 x 20 item at (30, 30) (normal red, selected green).
    void build() {
        FileUtils::getInstance().addSearchPath(tempDir());
        rendertest::writeSolidPng(tempDir(), "n.png", 20, 20, {255, 0, 0, 255});
        rendertest::writeSolidPng(tempDir(), "s.png", 20, 20, {0, 255, 0, 255});
        Scene* scene = Scene::create();
        Layer* below = Layer::create();
        scene->addChild(below);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++belowBegan;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);
        item = MenuItemImage::create("n.png", "s.png", [this](Ref* sender) {
            ++fired;
            firedBy = sender;
        });
        ASSERT_TRUE(item);
        item->setTag(7);
        menu = Menu::create(item);
        menu->setPosition(30, 30);
        scene->addChild(menu, 1);
        Director::getInstance()->runWithScene(scene);
        step();
    }
    MenuItemImage* item = nullptr;
    Menu* menu = nullptr;
    int fired = 0;
    Ref* firedBy = nullptr;
    int belowBegan = 0;
};

TEST_F(Menus, AnItemShowsItsSelectedPictureWhilePressedAndFiresOnReleaseInside) {
    build();
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    EXPECT_EQ(item->getBoundingBox(), Rect(-10, -10, 20, 20)) << "the menu's position is the items' origin";

    host().touchBegin(Vec2(35, 25));
    step();
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_EQ(fired, 0) << "nothing fires before the finger lifts";
    host().touchEnd(Vec2(36, 26));
    step();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedBy, item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_EQ(belowBegan, 0) << "the pressed item swallows the touch";

    // Lifting outside the item cancels the press.
    host().touchBegin(Vec2(30, 30));
    step();
    host().touchMove(Vec2(60, 60));
    step();
    EXPECT_FALSE(item->isSelected());
    host().touchEnd(Vec2(60, 60));
    step();
    EXPECT_EQ(fired, 1);

    // A touch that misses every item is not claimed.
    host().tap(Vec2(80, 80));
    EXPECT_EQ(belowBegan, 1);
    EXPECT_EQ(fired, 1);

    // A disabled item takes no touches; they fall through.
    item->setEnabled(false);
    host().tap(Vec2(30, 30));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(belowBegan, 2);
}

// A button put away at scale 0 is a box of no size at the menu's position: a finger
// exactly there presses nothing and the touch falls through.
TEST_F(Menus, AnItemAtScaleZeroTakesNoTouch) {
    build();
    item->setScale(0.f);
    host().tap(Vec2(30, 30));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(belowBegan, 1);
}

TEST_F(Menus, ThePressedPictureIsWhatTheScreenShows) {
    GL_TEST_START();
    build();
    auto before = drawFrame();
    EXPECT_TRUE(rendertest::near(at(*before, 30, 30), {255, 0, 0, 255}));
    host().touchBegin(Vec2(30, 30));
    auto pressed = drawFrame();
    EXPECT_TRUE(rendertest::near(at(*pressed, 30, 30), {0, 255, 0, 255}));
    host().touchEnd(Vec2(30, 30));
    auto after = drawFrame();
    EXPECT_TRUE(rendertest::near(at(*after, 30, 30), {255, 0, 0, 255}));
    EXPECT_EQ(fired, 1);
}

TEST_F(Menus, ACallbackMayRemoveTheMenu) {
    build();
    item->setCallback([this](Ref*) {
        ++fired;
        menu->removeFromParent();
    });
    host().tap(Vec2(30, 30));
    step();
    EXPECT_EQ(fired, 1);
}

} // namespace
