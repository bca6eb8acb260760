// Drawing a character: the fixture hero in its setup pose and halfway through Walk, read
// back from a render texture and probed. Both pictures are also saved (4x enlarged) next
// to the test binary for a person to look at: hero_setup_pose.png, hero_walk_middle.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EngineTest.h"
#include "SkeletonFixture.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

using Pixel = Image::Pixel;

::testing::AssertionResult near(const Pixel& a, const Pixel& e, int tol = 3) {
    auto d = [](int x, int y) { return std::abs(x - y); };
    if (d(a.r, e.r) <= tol && d(a.g, e.g) <= tol && d(a.b, e.b) <= tol && d(a.a, e.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                                         << int(a.a) << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b)
                                         << "," << int(e.a) << ")";
}

// The page: body red, hat yellow, and the head stored turned clockwise (its picture's
// top half green, bottom half blue, so the top lands on the right of its footprint).
void writePage(const std::string& path) {
    Image page(16, 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) page.setPixel(x, y, {255, 0, 0, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 8; x < 16; ++x) page.setPixel(x, y, x < 12 ? Pixel{0, 0, 255, 255} : Pixel{0, 255, 0, 255});
    for (int y = 8; y < 12; ++y)
        for (int x = 0; x < 4; ++x) page.setPixel(x, y, {255, 255, 0, 255});
    page.saveToPath(path, true);
}

void saveEnlarged(const Image& img, const std::string& name) {
    const int k = 4;
    Image big(img.getWidth() * k, img.getHeight() * k);
    for (int y = 0; y < big.getHeight(); ++y)
        for (int x = 0; x < big.getWidth(); ++x) big.setPixel(x, y, img.pixelAt(x / k, y / k));
    big.saveToPath(std::string(SKELETON_PICTURE_DIR) + "/" + name, true);
}

class SkeletonDrawTest : public enginetest::EngineTest {
protected:
    // The picture of the hero at (20, 10) on black, 64 x 64; (x, y) probes with y upwards.
    std::unique_ptr<Image> shoot(SkeletonNode* node) {
        RenderTexture* rt = RenderTexture::create(64, 64);
        if (!rt) return nullptr;
        rt->beginWithClear(0, 0, 0, 1);
        node->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
        rt->end();
        return rt->newImage();
    }
    static Pixel at(const Image& img, int x, int y) { return img.pixelAt(x, img.getHeight() - 1 - y); }
};

TEST_F(SkeletonDrawTest, SetupPoseAndMiddleOfWalk) {
    HeadlessHost::Options o;
    o.frameSize = Size(64, 64);
    o.withGL = true;
    restartHost(o);
    if (!host().hasGL()) GTEST_SKIP() << "no EGL surfaceless GL ES 2 context on this machine";
    skeletontest::writeHero(tempDir());
    writePage(tempDir() + "hero.png");
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    step();
    SkeletonNode* hero = SkeletonNode::createWithFile("hero.json", "hero.atlas", 1.f);
    ASSERT_TRUE(hero && hero->hasSkeletonData());
    hero->setPosition(20, 10);
    scene->addChild(hero);
    step();

    const Pixel red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // The head is white at half alpha; its picture's top points down the screen here
    // (the arm is turned 180 degrees), green over the red body, blue over the black.
    const Pixel headOverBody{128, 128, 0, 255}, headOverBlack{0, 0, 128, 255};

    auto setup = shoot(hero);
    ASSERT_TRUE(setup);
    saveEnlarged(*setup, "hero_setup_pose.png");
    EXPECT_TRUE(near(at(*setup, 27, 25), red)) << "body";
    EXPECT_TRUE(near(at(*setup, 30, 35), headOverBody)) << "top half of the head";
    EXPECT_TRUE(near(at(*setup, 30, 45), headOverBlack)) << "bottom half of the head";
    EXPECT_TRUE(near(at(*setup, 40, 25), black));
    EXPECT_TRUE(near(at(*setup, 30, 52), black));

    hero->setAnimation(0, "Walk", false);
    step(30);
    auto walk = shoot(hero);
    ASSERT_TRUE(walk);
    saveEnlarged(*walk, "hero_walk_middle.png");
    // Halfway: the hip and everything on it moved 15 to the right.
    EXPECT_TRUE(near(at(*walk, 42, 25), red));
    EXPECT_TRUE(near(at(*walk, 45, 35), headOverBody));
    EXPECT_TRUE(near(at(*walk, 45, 45), headOverBlack));
    EXPECT_TRUE(near(at(*walk, 27, 25), black));

    // The node's opacity and colour multiply the slots' colours; a slot at alpha 0 is gone.
    hero->setOpacity(128);
    hero->findSlot("head")->setAlpha(0);
    auto faded = shoot(hero);
    ASSERT_TRUE(faded);
    EXPECT_TRUE(near(at(*faded, 42, 25), {128, 0, 0, 255}));
    EXPECT_TRUE(near(at(*faded, 45, 45), black));
    hero->setOpacity(255);
    hero->setColor(Color3B(0, 255, 255));
    auto tinted = shoot(hero);
    ASSERT_TRUE(tinted);
    EXPECT_TRUE(near(at(*tinted, 42, 25), black)) << "red times cyan";
    EXPECT_TRUE(logs().problems().empty());
}

TEST_F(SkeletonDrawTest, AMissingPagePictureIsReportedOnceAndDrawsNothing) {
    expectProblem("cannot load \"hero.png\"");
    HeadlessHost::Options o;
    o.frameSize = Size(64, 64);
    o.withGL = true;
    restartHost(o);
    if (!host().hasGL()) GTEST_SKIP() << "no EGL surfaceless GL ES 2 context on this machine";
    skeletontest::writeHero(tempDir());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    SkeletonNode* hero = SkeletonNode::createWithFile("hero.json", "hero.atlas", 1.f);
    ASSERT_TRUE(hero);
    hero->setPosition(20, 10);
    scene->addChild(hero);
    step(3);
    auto img = shoot(hero);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(at(*img, 27, 25), {0, 0, 0, 255}));
    EXPECT_EQ(logs().problems().size(), 1u);
}

} // namespace
