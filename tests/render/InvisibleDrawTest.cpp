// Sprites and colour layers queue nothing for what would leave every pixel as it was
// (scaled to nothing, fully transparent under a pair that keeps the destination), and draw
// as given whatever changes pixels, alpha 0 or not.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "RenderTestSupport.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

using rendertest::near;
using rendertest::Pixel;

namespace {

constexpr Pixel kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

class InvisibleDraw : public rendertest::GLTest {
protected:
    // A scene with a blue background and the node over it; the vertices queued for the
    // node alone, and the pixel at its centre.
    std::pair<size_t, Pixel> drawOverBlue(Node* node) {
        Scene* s = Scene::create();
        Director::getInstance()->replaceScene(s);
        s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        node->setPosition(32, 32);
        s->addChild(node);
        step();
        auto img = drawFrame();
        if (!img) return {0, kClear};
        return {Director::getInstance()->getRenderer()->getFrameStats().vertices - 4, at(*img, 32, 32)};
    }
};

TEST_F(InvisibleDraw, ASpriteThatChangesNoPixelIsNotQueuedAndOneThatDoesIs) {
    GL_TEST_START();
    rendertest::writeSolidPng(tempDir(), "red.png", 16, 16, Pixel{255, 0, 0, 255});
    const BlendFunc erase{GL_ZERO, GL_SRC_ALPHA}, eraseByAlpha{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    struct Case {
        const char* what;
        uint8_t opacity;
        BlendFunc blend;
        float scaleX, scaleY;
        bool queued;
        Pixel want; // at the centre, over blue
    };
    const Case cases[] = {
        {"opacity 0, premultiplied pair: skipped", 0, BlendFunc::ALPHA_PREMULTIPLIED, 1, 1, false, kBlue},
        {"opacity 0, straight pair: skipped", 0, BlendFunc::ALPHA_NON_PREMULTIPLIED, 1, 1, false, kBlue},
        {"opacity 0, additive: skipped", 0, BlendFunc::ADDITIVE, 1, 1, false, kBlue},
        {"opacity 0, (ONE, ONE): black adds nothing, skipped", 0, BlendFunc{GL_ONE, GL_ONE}, 1, 1, false, kBlue},
        {"opacity 0, erasing by source alpha: keeps all, skipped", 0, eraseByAlpha, 1, 1, false, kBlue},
        {"opacity 0, erasing pair (ZERO, SRC_ALPHA): drawn, erases", 0, erase, 1, 1, true, kClear},
        {"opacity 0, no blending (ONE, ZERO): drawn, writes clear", 0, BlendFunc::DISABLE, 1, 1, true, kClear},
        {"opacity 1: drawn", 1, BlendFunc::ALPHA_PREMULTIPLIED, 1, 1, true, Pixel{1, 0, 254, 255}},
        {"scaled to nothing: skipped", 255, BlendFunc::ALPHA_PREMULTIPLIED, 0, 0, false, kBlue},
        {"no width, erasing: skipped (no pixel covered)", 255, erase, 0, 1, false, kBlue},
        {"no height: skipped", 255, BlendFunc::ALPHA_PREMULTIPLIED, 1, 0, false, kBlue},
        {"opaque and whole: drawn", 255, BlendFunc::ALPHA_PREMULTIPLIED, 1, 1, true, Pixel{255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = Sprite::create("red.png");
        ASSERT_TRUE(s);
        s->setOpacity(c.opacity);
        s->setBlendFunc(c.blend);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        auto [vertices, pixel] = drawOverBlue(s);
        EXPECT_EQ(vertices, c.queued ? 4u : 0u);
        EXPECT_TRUE(near(pixel, c.want, 1));
    }
}

TEST_F(InvisibleDraw, AColourLayerThatChangesNoPixelIsNotQueuedAndOneThatDoesIs) {
    GL_TEST_START();
    struct Case {
        const char* what;
        Color4B color;
        BlendFunc blend;
        Size size;
        bool queued;
        Pixel want;
    };
    const Case cases[] = {
        {"fully transparent: skipped", Color4B(255, 0, 0, 0), BlendFunc::ALPHA_PREMULTIPLIED, Size(64, 64), false,
         kBlue},
        {"fully transparent, no blending: drawn, writes clear", Color4B(255, 0, 0, 0), BlendFunc::DISABLE,
         Size(64, 64), true, kClear},
        {"no size: skipped", Color4B(255, 0, 0, 255), BlendFunc::ALPHA_PREMULTIPLIED, Size(0, 64), false, kBlue},
        {"half transparent: drawn", Color4B(255, 0, 0, 128), BlendFunc::ALPHA_PREMULTIPLIED, Size(64, 64), true,
         Pixel{128, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerColor* l = LayerColor::create(c.color, c.size.width, c.size.height);
        ASSERT_TRUE(l);
        l->setBlendFunc(c.blend);
        l->setIgnoreAnchorPointForPosition(false);
        auto [vertices, pixel] = drawOverBlue(l);
        EXPECT_EQ(vertices, c.queued ? 4u : 0u);
        EXPECT_TRUE(near(pixel, c.want, 1));
    }
}

} // namespace
