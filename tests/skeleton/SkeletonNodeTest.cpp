// The skeleton node: made from files through the replaceable initialiser or from shared
// data, each node with its own pose and tracks, an empty node for broken files, and the
// bounding box of the current pose.
#include <gtest/gtest.h>

#include <tuple>

#include "SkeletonFixture.h"

using namespace engine;

namespace {

constexpr float kTol = 1e-3f;

class SkeletonNodeTest : public skeletontest::HeroTest {};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, kTol);
    EXPECT_NEAR(r.origin.y, y, kTol);
    EXPECT_NEAR(r.size.width, w, kTol);
    EXPECT_NEAR(r.size.height, h, kTol);
}

TEST_F(SkeletonNodeTest, FromFilesPosedWithZeroContentSize) {
    EXPECT_EQ(hero->getContentSize(), Size::ZERO);
    EXPECT_EQ(hero->getSkeletonData()->getName(), "Hero");
    EXPECT_EQ(hero->getCurrent(0), nullptr);
    EXPECT_NEAR(hero->findBone("arm")->getWorldY(), 30.f, kTol);
    EXPECT_EQ(hero->findBone("Arm"), nullptr);
    EXPECT_EQ(hero->findSlot("nothing"), nullptr);
    EXPECT_TRUE(logs().problems().empty());
}

TEST_F(SkeletonNodeTest, InitialiserDecidesWhereTheDataComesFrom) {
    std::unique_ptr<SkeletonData> shared = loadSkeletonData("hero.json", "hero.atlas", 1.f);
    ASSERT_TRUE(shared);
    std::vector<std::tuple<std::string, std::string, float>> calls;
    SkeletonNode::setFileInitializer(
        [&](SkeletonNode& node, const std::string& json, const std::string& atlas, float scale) {
            calls.emplace_back(json, atlas, scale);
            return node.initWithData(shared.get(), false);
        });
    // The files named need not exist: the initialiser decides.
    SkeletonNode* a = SkeletonNode::createWithFile("Girl_1.json", "Girl_1.atlas", 0.5f);
    SkeletonNode* b = SkeletonNode::createWithFile("Girl_1.json", "Girl_1.atlas", 1.f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(std::string("Girl_1.json"), std::string("Girl_1.atlas"), 0.5f));
    EXPECT_EQ(a->getSkeletonData(), shared.get());
    EXPECT_EQ(b->getSkeletonData(), shared.get());

    // One data, two poses and two sets of tracks.
    scene->addChild(a);
    scene->addChild(b);
    a->setAnimation(0, "Idle", true);
    b->setAnimation(0, "Walk", true);
    step(30);
    EXPECT_NEAR(a->findBone("hip")->getRotation(), 95.f, kTol);
    EXPECT_NEAR(a->findBone("hip")->getX(), 10.f, kTol);
    EXPECT_NEAR(b->findBone("hip")->getRotation(), 90.f, kTol);
    EXPECT_NEAR(b->findBone("hip")->getX(), 25.f, kTol);
    b->findSlot("body")->setAlpha(0);
    EXPECT_FLOAT_EQ(a->findSlot("body")->getColor().a, 1.f);

    // Nodes that do not own the data leave it alone when they go.
    a->removeFromParent();
    b->removeFromParent();
    step(2);
    SkeletonNode* c = SkeletonNode::createWithData(shared.get());
    ASSERT_TRUE(c);
    scene->addChild(c);
    c->setAnimation(0, "Tap", false);
    step(30);
    EXPECT_NEAR(c->findBone("arm")->getX(), 15.f, kTol);
    c->removeFromParent();
    step();
}

class Puppet : public SkeletonNode {
public:
    bool initWithJsonFile(const std::string& json, const std::string& atlas, float scale) override {
        seen = json + "|" + atlas;
        return SkeletonNode::initWithJsonFile(json, atlas, scale);
    }
    std::string seen;
};

TEST_F(SkeletonNodeTest, ASubclassCanTakeOverTheFileInitialisation) {
    RefPtr<Puppet> p(new Puppet());
    p->release();
    ASSERT_TRUE(p->initWithJsonFile("hero.json", "hero.atlas", 1.f));
    EXPECT_EQ(p->seen, "hero.json|hero.atlas");
    EXPECT_TRUE(p->hasSkeletonData());
}

TEST_F(SkeletonNodeTest, OwnedDataGoesWithTheNode) {
    SkeletonNode* n = SkeletonNode::createWithData(loadSkeletonData("hero.json", "hero.atlas", 1.f).release(), true);
    ASSERT_TRUE(n);
    scene->addChild(n);
    n->setAnimation(0, "Idle", true);
    step(5);
    n->removeFromParent();
    step(2); // freed here; the sanitizer build checks that nothing leaks
    EXPECT_EQ(SkeletonNode::createWithData(nullptr), nullptr);
}

TEST_F(SkeletonNodeTest, BrokenFilesGiveAnEmptyNode) {
    expectProblem("Error reading skeleton data file.");
    SkeletonNode* empty = SkeletonNode::createWithFile("nobody.json", "hero.atlas", 1.f);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->hasSkeletonData());
    scene->addChild(empty);
    empty->setPosition(40, 50);
    EXPECT_EQ(empty->setAnimation(0, "Idle", true), nullptr);
    EXPECT_EQ(empty->addAnimation(1, "Idle", true), nullptr);
    EXPECT_EQ(empty->findBone("hip"), nullptr);
    EXPECT_EQ(empty->getCurrent(0), nullptr);
    empty->setToSetupPose();
    step(3);
    expectRect(empty->getBoundingBox(), 40, 50, 0, 0);
    // One fault, one line: the animations asked of the empty node add none.
    EXPECT_EQ(logs().problems(), (std::vector<std::string>{"A/assert: Error reading skeleton data file."}));
}

TEST_F(SkeletonNodeTest, BoundingBoxOfTheVisiblePictures) {
    // body: 8 x 8 on the hip, stretched to 16 along the hip's turned x axis;
    // head: 4 x 8 on the arm, stretched on its y axis. Together x 6..14, y 12..38.
    expectRect(hero->getBoundingBox(), 6, 12, 8, 26);

    hero->setPosition(100, 50);
    hero->setScale(2);
    expectRect(hero->getBoundingBox(), 112, 74, 16, 52);
    EXPECT_EQ(hero->getContentSize(), Size::ZERO);

    hero->findSlot("body")->setAlpha(0);
    expectRect(hero->getBoundingBox(), 116, 94, 8, 32);
    hero->findSlot("head")->setAlpha(0);
    expectRect(hero->getBoundingBox(), 100, 50, 0, 0);

    // The box follows the pose.
    hero->setSlotsToSetupPose();
    hero->setScale(1);
    hero->setPosition(0, 0);
    hero->setAnimation(0, "Walk", false);
    step(30);
    expectRect(hero->getBoundingBox(), 21, 12, 8, 26);
}

} // namespace
