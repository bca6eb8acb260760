// What the renderer skips or draws more cheaply must never show: opaque pictures drawn
// without blending, nothing drawn for what lies wholly off its target, long runs of quads
// cut into several draws, frames with more vertices than 16-bit indices reach, what a
// sprite keeps from one frame to the next.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "RenderTestSupport.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

using rendertest::near;
using rendertest::Pixel;

namespace {

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class Shortcuts : public rendertest::GLTest {
protected:
    Scene* freshScene() {
        Scene* s = Scene::create();
        Director::getInstance()->replaceScene(s);
        return s;
    }
    const Renderer::Stats& frameStats() { return Director::getInstance()->getRenderer()->getFrameStats(); }
};

TEST_F(Shortcuts, AnOpaquePictureCoversWhatIsBelowExactlyAsBlendingWould) {
    GL_TEST_START();
    struct Case {
        const char* what;
        Pixel picture;
        uint8_t opacity;
        BlendFunc blend;
        Pixel want; // over blue
    };
    const Case cases[] = {
        {"opaque: the picture itself", {200, 100, 50, 255}, 255, BlendFunc::ALPHA_PREMULTIPLIED, {200, 100, 50, 255}},
        {"opaque, straight-alpha pair",
         {200, 100, 50, 255},
         255,
         BlendFunc::ALPHA_NON_PREMULTIPLIED,
         {200, 100, 50, 255}},
        {"opaque picture faded: blended", {255, 0, 0, 255}, 128, BlendFunc::ALPHA_PREMULTIPLIED, {128, 0, 127, 255}},
        {"opaque picture, additive: added", {255, 0, 0, 255}, 255, BlendFunc::ADDITIVE, {255, 0, 255, 255}},
        {"opaque picture, erasing pair: erased", {255, 0, 0, 255}, 255, BlendFunc{0, 0x0303}, {0, 0, 0, 0}},
        {"picture with a translucent pixel: blended",
         {255, 0, 0, 128},
         255,
         BlendFunc::ALPHA_PREMULTIPLIED,
         {128, 0, 127, 255}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = freshScene();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        Sprite* s = solid(("p" + std::to_string(i++) + ".png").c_str(), c.picture, 16, 16);
        s->setPosition(32, 32);
        s->setOpacity(c.opacity);
        s->setBlendFunc(c.blend);
        scene->addChild(s);
        step();
        auto img = drawFrame();
        ASSERT_TRUE(img);
        EXPECT_TRUE(near(at(*img, 32, 32), c.want, 1));
        EXPECT_TRUE(near(at(*img, 5, 5), kBlue, 0));
    }
}

TEST_F(Shortcuts, ATextureGivenTransparentPixelsIsBlendedAgain) {
    GL_TEST_START();
    Scene* scene = freshScene();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    Sprite* s = solid("opaque.png", kRed, 16, 16);
    s->setPosition(32, 32);
    scene->addChild(s);
    auto before = drawFrame();
    EXPECT_TRUE(near(at(*before, 32, 32), kRed, 0));
    Image hole(16, 16);
    hole.fill({255, 0, 0, 255});
    hole.setPixel(8, 8, {0, 0, 0, 0});
    hole.setPremultiplied(true);
    s->getTexture()->updateWithImage(hole);
    s->getTexture()->setAliasTexParameters();
    auto after = drawFrame();
    EXPECT_TRUE(near(at(*after, 32, 31), kBlue, 0)) << "the cleared pixel shows what is below";
    EXPECT_TRUE(near(at(*after, 28, 28), kRed, 0));
}

TEST_F(Shortcuts, OnlyWhatLiesWhollyOffTheTargetIsLeftOut) {
    GL_TEST_START();
    struct Case {
        const char* what;
        Vec2 position;
        float scale;
        bool drawn;
        Vec2 probe; // a pixel it covers when drawn
    };
    const Case cases[] = {
        {"parked far away", {100000, 100000}, 1, false, {0, 0}},
        {"just left of the frame", {-5, 32}, 1, false, {0, 0}},
        {"just above the frame", {32, 69}, 1, false, {0, 0}},
        {"half out on the left", {0, 32}, 1, true, {2, 32}},
        {"half out at the top", {32, 64}, 1, true, {32, 62}},
        {"centre far off but scaled over the frame", {-200, 32}, 60, true, {32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = freshScene();
        Sprite* s = solid("g.png", kGreen, 8, 8);
        s->setPosition(c.position);
        s->setScale(c.scale);
        scene->addChild(s);
        step();
        auto img = drawFrame();
        ASSERT_TRUE(img);
        EXPECT_EQ(frameStats().commands, c.drawn ? 1u : 0u);
        if (c.drawn) { EXPECT_TRUE(near(at(*img, int(c.probe.x), int(c.probe.y)), kGreen, 0)); }
    }
}

TEST_F(Shortcuts, ARenderTextureLeavesOutWhatIsOffItselfNotOffTheWindow) {
    GL_TEST_START();
    freshScene();
    // A target wider than the window: what is beyond the window's edge but on the
    // target is drawn into it; what is beyond the target is not.
    RenderTexture* rt = RenderTexture::create(128, 16);
    Sprite* inside = solid("g.png", kGreen, 4, 4);
    inside->setPosition(100, 8);
    Sprite* beyond = solid("r.png", kRed, 4, 4);
    beyond->setPosition(140, 8);
    rt->beginWithClear(0, 0, 0, 0);
    inside->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    beyond->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    rt->end();
    auto img = rt->newImage();
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(img->pixelAt(100, 8), kGreen, 0));
    EXPECT_EQ(Director::getInstance()->getRenderer()->getStats().commands, 3u) << "the group, its clear and one sprite";
}

TEST_F(Shortcuts, OrderHoldsAcrossTheDrawsALongRunIsCutInto) {
    GL_TEST_START();
    Scene* scene = freshScene();
    rendertest::writeSolidPng(tempDir(), "r.png", 4, 4, kRed);
    rendertest::writeSolidPng(tempDir(), "g.png", 4, 4, kGreen);
    // 400 quads of one picture in rows of 60, each one pixel to the right of the one before:
    // every quad must cover the one before, also where one draw ends and the next begins.
    Texture2D* red = Director::getInstance()->getTextureCache()->addImage("r.png");
    for (int i = 0; i < 400; ++i) {
        Sprite* s = Sprite::createWithTexture(red);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(float(i % 60), 10.f + float(i / 60) * 6.f);
        s->setColor(i % 2 ? Color3B(255, 255, 0) : Color3B(0, 0, 255)); // red and black take turns
        scene->addChild(s);
    }
    Sprite* last = solid("g.png", kGreen, 4, 4);
    last->setAnchorPoint(Vec2(0, 0));
    last->setPosition(20, 10);
    scene->addChild(last);
    step();
    auto img = drawFrame();
    ASSERT_TRUE(img);
    EXPECT_GE(frameStats().drawCalls, 3u);
    EXPECT_EQ(frameStats().vertices, 401u * 4u);
    // Row 0 (quads 0..59): the pixel x is last covered by quad x (odd: red, even: black).
    EXPECT_TRUE(near(at(*img, 7, 11), kRed, 0));
    EXPECT_TRUE(near(at(*img, 8, 11), {0, 0, 0, 255}, 0)); // red tinted blue: nothing left
    EXPECT_TRUE(near(at(*img, 21, 11), kGreen, 0)) << "the last sprite is on top";
    // Quads 170 and 171 straddle the first cut: row 2, x = 50 and 51.
    EXPECT_TRUE(near(at(*img, 50, 23), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(at(*img, 51, 23), kRed, 0));
}

TEST_F(Shortcuts, FramesBeyondSixteenBitIndicesDrawEveryQuadInPlace) {
    GL_TEST_START();
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "given in z order" : "sorted by global z first");
        Scene* scene = freshScene();
        Texture2D* red = Director::getInstance()->getTextureCache()->addImage(
            rendertest::writeSolidPng(tempDir(), "r.png", 1, 1, kRed));
        Texture2D* green = Director::getInstance()->getTextureCache()->addImage(
            rendertest::writeSolidPng(tempDir(), "g.png", 1, 1, kGreen));
        // 17 000 one-pixel quads (68 000 vertices): the last 616 green, each on its own pixel.
        const int n = 17000;
        for (int i = 0; i < n; ++i) {
            Sprite* s = Sprite::createWithTexture(i >= 16384 ? green : red);
            s->setAnchorPoint(Vec2(0, 0));
            int k = i % 4096;
            s->setPosition(float(k % 64), float(k / 64));
            if (!sorted) s->setGlobalZOrder(i >= 16384 ? 1.f : 0.f);
            scene->addChild(s);
        }
        if (!sorted) scene->getChildren()[n - 1]->setGlobalZOrder(-1.f); // the only one out of order
        step();
        auto img = drawFrame();
        ASSERT_TRUE(img);
        EXPECT_EQ(frameStats().vertices, size_t(n) * 4);
        const int lastGreen = sorted ? 16999 : 16998;
        for (int i : {16384, 16500, 16700, lastGreen}) {
            int k = i % 4096;
            EXPECT_TRUE(near(at(*img, k % 64, k / 64), kGreen, 0)) << "quad " << i;
        }
        int after = (16999 % 4096) + 1;
        EXPECT_TRUE(near(at(*img, after % 64, after / 64), kRed, 0));
        if (!sorted) {
            EXPECT_TRUE(near(at(*img, (16999 % 4096) % 64, (16999 % 4096) / 64), kRed, 0)) << "the one put under";
        }
    }
}

// A sprite keeps its transform and its texture coordinates from frame to frame: whatever
// changes one of them after a frame has been drawn must show in the next frame exactly
// as if the sprite had been made that way.
TEST_F(Shortcuts, ASpriteChangedAfterAFrameLooksAsIfMadeThatWay) {
    GL_TEST_START();
    // Four quarters, so that every flip, turn and part of the picture shows.
    Image quarters(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) quarters.setPixel(x, y, y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kBlack));
    quarters.setPremultiplied(true);
    Image big(16, 16);
    big.fill(kGreen);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) big.setPixel(x, y, kRed);
    big.setPremultiplied(true);
    Texture2D* other = Texture2D::createWithImage(big);
    ASSERT_TRUE(other);
    other->retain();
    struct Case {
        const char* what;
        std::function<void(Sprite*)> change;
    };
    const Case cases[] = {
        {"setPosition", [](Sprite* s) { s->setPosition(20, 40); }},
        {"setPositionX", [](Sprite* s) { s->setPositionX(10); }},
        {"setPositionY", [](Sprite* s) { s->setPositionY(50); }},
        {"setScale", [](Sprite* s) { s->setScale(2); }},
        {"setScaleX", [](Sprite* s) { s->setScaleX(3); }},
        {"setScaleY", [](Sprite* s) { s->setScaleY(0.5f); }},
        {"setRotation", [](Sprite* s) { s->setRotation(90); }},
        {"setAnchorPoint", [](Sprite* s) { s->setAnchorPoint(Vec2(0, 0)); }},
        {"setIgnoreAnchorPointForPosition", [](Sprite* s) { s->setIgnoreAnchorPointForPosition(true); }},
        {"setContentSize", [](Sprite* s) { s->setContentSize(Size(16, 12)); }},
        {"setTextureRect", [](Sprite* s) { s->setTextureRect(Rect(4, 0, 4, 8)); }},
        {"setFlippedX", [](Sprite* s) { s->setFlippedX(true); }},
        {"setFlippedY", [](Sprite* s) { s->setFlippedY(true); }},
        {"setTextureRowsBottomFirst", [](Sprite* s) { s->setTextureRowsBottomFirst(true); }},
        {"setTexture", [&](Sprite* s) { s->setTexture(other); }},
        {"the texture given a bigger picture", [&](Sprite* s) { s->getTexture()->updateWithImage(big); }},
        {"setOpacity", [](Sprite* s) { s->setOpacity(128); }},
        {"setColor", [](Sprite* s) { s->setColor(Color3B(255, 0, 255)); }},
        {"setVisible", [](Sprite* s) { s->setVisible(false); }},
    };
    // The sprite on its own texture, changed before its first frame or after it.
    auto frameOf = [&](const std::function<void(Sprite*)>& change, bool afterAFrame) {
        Scene* scene = freshScene();
        Sprite* s = Sprite::createWithTexture(Texture2D::createWithImage(quarters));
        s->setPosition(32, 32);
        scene->addChild(s);
        if (change && !afterAFrame) change(s);
        step(); // a frame drawn
        if (change && afterAFrame) change(s);
        return drawFrame();
    };
    auto same = [](const Image& a, const Image& b) {
        return a.getDataLength() == b.getDataLength() && std::memcmp(a.getData(), b.getData(), a.getDataLength()) == 0;
    };
    auto unchanged = frameOf(nullptr, false);
    ASSERT_TRUE(unchanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = frameOf(c.change, false);
        auto changed = frameOf(c.change, true);
        ASSERT_TRUE(made && changed);
        EXPECT_FALSE(same(*made, *unchanged)) << "the change shows";
        EXPECT_TRUE(same(*changed, *made));
    }
    other->release();
}

} // namespace
