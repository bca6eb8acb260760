// Pictures for a person to look at: each side screen at landscape and portrait sizes, and
// a girl waving a wand that rides on her arm's bone. A few pixels are probed so that a
// blank picture fails.
#include "GameTest.h"

#include <functional>
#include <memory>

#include "app/Globals.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "scenes/ExitPopup.h"
#include "scenes/LanguageSelection.h"
#include "scenes/SplashActivity.h"
#include "toolkit/Factories.h"
#include "toolkit/FxSkeletonSprite.h"

using namespace engine;

namespace {

class SideScreenPicturesTest : public GameTest {
protected:
    // False (and the test skipped) without a GL context.
    bool window(float w, float h) {
        if (!restartDrawing(Size(w, h))) return false;
        FileUtils::getInstance().setWritablePath(picturesDir("side-screen-pictures"));
        return true;
    }
    // The running scene as it stands, saved under the name; its pixels for probing.
    std::unique_ptr<Image> shoot(const std::string& name) {
        const Size win = Director::getInstance()->getWinSize();
        RenderTexture* target = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
        target->beginWithClear(0, 0, 0, 1);
        Director::getInstance()->getRunningScene()->visit(Director::getInstance()->getRenderer(),
                                                          AffineTransform::IDENTITY);
        target->end();
        Director::getInstance()->getRenderer()->render();
        EXPECT_TRUE(target->saveToFile(name, false));
        return target->newImage();
    }
    // Not the black the picture was cleared to.
    static bool drawnAt(const Image& img, int x, int yFromBottom) {
        const unsigned char* p =
            img.getData() + 4 * (static_cast<size_t>(img.getHeight() - 1 - yFromBottom) * img.getWidth() + x);
        return p[0] + p[1] + p[2] > 30;
    }
    void run(Scene* scene) {
        Director::getInstance()->runWithScene(scene);
        stepSeconds(1.2);
    }
};

const Size kLandscape(1024, 768), kPortrait(768, 1024), kSquare(900, 900);

TEST_F(SideScreenPicturesTest, TheSideScreens) {
    struct Shot {
        const char* name;
        Size window;
        std::function<Scene*()> make;
        Vec2 probe; // a point that must show something
    };
    const Shot shots[] = {
        {"splash-landscape.png", kLandscape, SplashActivity::createScene, {538, 203}},
        {"splash-portrait.png", kPortrait, SplashActivity::createScene, {398, 236}},
        {"splash-square.png", kSquare, SplashActivity::createScene, {473, 238}},
        {"language-landscape.png", kLandscape, LanguageSelection::createScene, {512, 384}},
        {"language-portrait.png", kPortrait, LanguageSelection::createScene, {384, 512}},
        {"exit-landscape.png", kLandscape, ExitPopup::createScene, {512, 450}},
        {"exit-portrait.png", kPortrait, ExitPopup::createScene, {384, 560}},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        if (!window(s.window.width, s.window.height)) GTEST_SKIP() << "no EGL context on this machine: no pictures";
        isIphone5 = true; // as launch leaves it
        run(s.make());
        auto img = shoot(s.name);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->getWidth(), static_cast<int>(s.window.width));
        EXPECT_TRUE(drawnAt(*img, static_cast<int>(s.probe.x), static_cast<int>(s.probe.y)));
    }
}

TEST_F(SideScreenPicturesTest, AGirlWavesAWandHeldOnHerArmBone) {
    if (!window(kLandscape.width, kLandscape.height)) GTEST_SKIP() << "no EGL context on this machine: no pictures";
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    createBackground(layer, "MS_bg.png", nullptr);
    SkeletonNode* girl = createSkeletonAnimation(layer, "Girl_1.json", "Girl_1.atlas", 1.4f, Vec2(512, 120), 1);
    ASSERT_NE(girl, nullptr);
    // The wand's grip sits in her hand, 88 units down the arm from the shoulder; turned
    // half round, the flower points on along the arm, and it is drawn at 0.6 of its size.
    FxSkeletonSprite* wand = FxSkeletonSprite::create("Cleaning_Use_dusting.png", girl);
    ASSERT_NE(wand, nullptr);
    const float grip = 88 / 0.6f;
    wand->setAnchorPoint(Vec2(110.f / 200, (50 - grip) / 260));
    wand->AttachBone("arm_r", 0, 0, -0.4f, -0.4f, 180);
    girl->setAnimation(1, "Happy", true);
    run(scene);

    Vec2 last;
    for (float at : {0.0f, 0.2f, 0.5f, 0.9f}) {
        SCOPED_TRACE(at);
        girl->setAnimation(1, "Happy", true);
        stepSeconds(at);
        auto img = shoot("girl-wand-" + std::to_string(static_cast<int>(at * 10)) + ".png");
        ASSERT_NE(img, nullptr);
        // The wand's grip is where her hand is.
        const Vec2 hand = girl->convertToWorldSpace(girl->findBone("arm_r")->getWorldTransform().apply(Vec2(0, -88)));
        const Vec2 gripAt = wand->convertToWorldSpace(Vec2(110, 50));
        EXPECT_LT(hand.distance(gripAt), 12.f);
        EXPECT_TRUE(drawnAt(*img, static_cast<int>(gripAt.x), static_cast<int>(gripAt.y)));
        EXPECT_NE(gripAt, last);
        last = gripAt;
    }
}

} // namespace
