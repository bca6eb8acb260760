// Scene-graph geometry: transforms, bounding boxes, conversions and child order.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Builds small node trees and checks what the engine works out from them: boxes and converted
// points against hand-worked numbers, child lists against an expected order, and running state
// against the Director's current scene. The geometry tests run no frames; those about actions,
// running state and lifetime advance the engine with step(). The end of a frame drops the
// reference create() left, so a node looked at after that needs another owner.
class NodeTest : public enginetest::EngineTest {};

// The tolerance leaves room for float rounding in turned boxes, and EXPECT rather than ASSERT
// shows every wrong part of a box in one run.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

// The origin is the position less the anchor's share of the scaled size: at 2 x 0.5 the box is 200
// x 25, so it starts at 200 - 100 = 100 and 100 - 12.5 = 87.5. A 90 degree turn swaps the sides to
// 50 x 100, giving 175 and 50.
TEST_F(NodeTest, BoundingBoxIncludesScaleRotationAndAnchor) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float sx, sy, rotation;
        Rect expected;
    };
    // A 100 x 50 node at (200, 100).
    const Case cases[] = {
        {"plain, lower-left anchor", {0, 0}, 1, 1, 0, {200, 100, 100, 50}},
        {"centred", {0.5f, 0.5f}, 1, 1, 0, {150, 75, 100, 50}},
        {"scaled 2 x 0.5", {0.5f, 0.5f}, 2, 0.5f, 0, {100, 87.5f, 200, 25}},
        {"turned 90 degrees", {0.5f, 0.5f}, 1, 1, 90, {175, 50, 50, 100}},
        {"scale 0 is a point", {0.5f, 0.5f}, 0, 0, 0, {200, 100, 0, 0}},
        {"mirrored", {0.5f, 0.5f}, -1, 1, 0, {150, 75, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setPosition(200, 100);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        Rect r = n->getBoundingBox();
        expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height);
    }
}

// Inclusive edges on their own would accept (512, 384) for the zero-size rectangle at that corner,
// so emptiness needs a test of its own. One zero side is enough.
TEST_F(NodeTest, ARectangleHoldsItsEdgesButAnEmptyOneHoldsNothing) {
    struct Case {
        const char* name;
        Rect rect;
        Vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {"middle", {10, 20, 30, 40}, {25, 40}, true},
        {"lower-left corner", {10, 20, 30, 40}, {10, 20}, true},
        {"upper-right corner", {10, 20, 30, 40}, {40, 60}, true},
        {"just right of the edge", {10, 20, 30, 40}, {40.01f, 40}, false},
        {"just below the edge", {10, 20, 30, 40}, {25, 19.99f}, false},
        {"zero size, at its corner", {512, 384, 0, 0}, {512, 384}, false},
        {"zero width, on its line", {10, 20, 0, 40}, {10, 30}, false},
        {"zero height, on its line", {10, 20, 30, 0}, {25, 20}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rect.containsPoint(c.point), c.inside) << c.name;
}

// With y upwards, a positive quarter turn takes (10, 0) to (0, -10); counter-clockwise would give
// +10.
TEST_F(NodeTest, RotationIsClockwise) {
    Node* n = Node::create();
    n->setRotation(90);
    Vec2 p = n->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(NodeTest, PointsConvertThroughAParentChainAndBack) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.f);
    parent->setRotation(30);
    Node* child = Node::create();
    child->setContentSize(Size(40, 40));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 20);
    child->setScale(0.5f, 3.f);
    parent->addChild(child);

    // In the parent's space this point is ((7 - 20) * 0.5 + 10, (-3 - 20) * 3 + 20) = (3.5, -49),
    // where 20 is half the child's size, its anchor.
    Vec2 local(7, -3);
    Vec2 world = child->convertToWorldSpace(local);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, local.x, 1e-3);
    EXPECT_NEAR(back.y, local.y, 1e-3);
    // The child's anchor lands on its position in the parent's space.
    Vec2 anchorWorld = child->convertToWorldSpaceAR(Vec2::ZERO);
    // The round trip above would also pass with a wrong transform and its exact inverse; this
    // check goes through the parent alone.
    Vec2 expected = parent->convertToWorldSpace(Vec2(10, 20));
    EXPECT_NEAR(anchorWorld.x, expected.x, 1e-3);
    EXPECT_NEAR(anchorWorld.y, expected.y, 1e-3);
}

TEST_F(NodeTest, LayersScaleAboutTheirCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1024, 768));
    layer->setScaleX(0.85f);
    // The middle stays put; the edges come in.
    Vec2 mid = layer->convertToWorldSpace(Vec2(512, 384));
    EXPECT_NEAR(mid.x, 512, 1e-3);
    Vec2 left = layer->convertToWorldSpace(Vec2(0, 0));
    // That is 76.8. Scaling about the lower-left corner would leave it at 0 and move the middle to
    // 435.2.
    EXPECT_NEAR(left.x, 512 - 512 * 0.85f, 1e-3);
}

TEST_F(NodeTest, EqualZOrdersKeepInsertionOrderAndNewZMovesAfterEquals) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->sortAllChildren();
    ASSERT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));
    a->setLocalZOrder(0); // now after b, which has the same z and came earlier
    b->setLocalZOrder(1); // and b after c
    // A stable sort of the previous list (b, a, c) would put b before c, so a change of z has to
    // count as a new arrival.
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, c, b}));
}

TEST_F(NodeTest, ChildrenByTagAndRemoval) {
    Node* parent = Node::create();
    Node* a = Node::create();
    parent->addChild(a, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(a->getParent(), parent);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    parent->removeChildByTag(8); // nothing there: nothing happens
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsActionsForLater) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* kept = Node::create();
    Node* cleaned = Node::create();
    scene->addChild(kept);
    scene->addChild(cleaned);
    kept->retain();
    kept->runAction(MoveTo::create(1.0, Vec2(60, 0)));
    cleaned->runAction(MoveTo::create(1.0, Vec2(60, 0)));
    step(30);
    scene->removeChild(kept, false);
    scene->removeChild(cleaned, true);
    // Twice the 30 frames the move still needs, so an action that went on running would have
    // finished. The cleaned node is not looked at again, as the test holds no reference to it.
    step(60);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(kept->getPositionX(), 30.f, 0.01f); // paused while out of the scene
    scene->addChild(kept);
    step(30);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 60.f);
    kept->release();
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Scene* scene = Scene::create();
    RefPtr<Node> child(Node::create()); // looked at after its scene has gone
    scene->addChild(child.get());
    EXPECT_FALSE(child->isRunning());
    Director::getInstance()->runWithScene(scene);
    EXPECT_TRUE(child->isRunning());
    Node* late = Node::create();
    child->addChild(late);
    EXPECT_TRUE(late->isRunning());
    Director::getInstance()->replaceScene(Scene::create());
    // The swap of scenes is given a frame before its effect is checked; entering, above, needed
    // none.
    step();
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, AutoreleasedNodesLiveUntilTheEndOfTheFrame) {
    Node* n = Node::create();
    n->retain();
    EXPECT_EQ(n->getReferenceCount(), 2u);
    step();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n->release();
}

} // namespace
