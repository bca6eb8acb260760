// Sprites, colour layers and render textures queue nothing for what would leave every pixel as it was
// (scaled to nothing, fully transparent under a pair that keeps the destination), and draw
// as given whatever changes pixels, alpha 0 or not.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "RenderTestSupport.h"
#include <functional>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

using rendertest::near;
using rendertest::Pixel;

namespace {

// Draws nodes over an opaque blue background and checks two things together: how many vertices the
// renderer queued and which pixels came out. The count shows whether a draw was skipped, and the
// pixels show that skipping changed nothing. InvisibleDraw puts a single sprite or colour layer
// through drawOverBlue, while ContentBounds fills a render texture, shows it and also compares the
// area it reports as possibly filled. The tests are tables of cases, with a new scene for each
// row. Blue marks an untouched background and kClear one that was wiped.
constexpr Pixel kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

class InvisibleDraw : public rendertest::GLTest {
protected:
    // A scene with a blue background and the node over it; the vertices queued for the
    // node alone, and the pixel at its centre.
    std::pair<size_t, Pixel> drawOverBlue(Node* node) {
        Scene* s = Scene::create();
        // A new scene for each call keeps the nodes of earlier cases out of the vertex count.
        Director::getInstance()->replaceScene(s);
        s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        // The same point is read back below, so the node has to cover (32, 32) to show up in the
        // result.
        node->setPosition(32, 32);
        s->addChild(node);
        step();
        auto img = drawFrame();
        // Without a frame this pair fails every row: skipped rows want blue, and drawn rows want 4
        // vertices.
        if (!img) return {0, kClear};
        // The background layer is one quad, so its 4 vertices come off. The count is unsigned: if
        // the background itself were not queued, it would wrap to a huge number and fail the
        // comparison.
        return {Director::getInstance()->getRenderer()->getFrameStats().vertices - 4, at(*img, 32, 32)};
    }
};

TEST_F(InvisibleDraw, ASpriteThatChangesNoPixelIsNotQueuedAndOneThatDoesIs) {
    GL_TEST_START();
    rendertest::writeSolidPng(tempDir(), "red.png", 16, 16, Pixel{255, 0, 0, 255});
    // Both pairs drop the source colour and scale what is already there. The first scales by
    // source alpha, so alpha 0 wipes the pixel; the second scales by one minus alpha, so alpha 0
    // leaves it alone.
    const BlendFunc erase{GL_ZERO, GL_SRC_ALPHA}, eraseByAlpha{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    struct Case {
        const char* what;
        uint8_t opacity;
        BlendFunc blend;
        float scaleX, scaleY;
        bool queued;
        Pixel want; // at the centre, over blue
    };
    // Opacity alone does not decide whether a sprite is skipped; the blend pair does too. For
    // opacity 1 the premultiplied source is (1, 0, 0, 1), and blue keeps 254/255 of itself, giving
    // (1, 0, 254, 255). That is one step from the background, yet it must be drawn.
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
        // A sprite is one quad: 4 vertices when queued, none when skipped.
        EXPECT_EQ(vertices, c.queued ? 4u : 0u);
        // One level of tolerance leaves room for rounding in the blend. The vertex count above is
        // what separates a skip from a nearly invisible draw.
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
    // One zero side is enough for a layer to be skipped. For the half transparent row,
    // premultiplied red is 128 and blue keeps 127/255 of 255, which gives (128, 0, 127, 255).
    const Case cases[] = {
        {"fully transparent: skipped", Color4B(255, 0, 0, 0), BlendFunc::ALPHA_PREMULTIPLIED, Size(64, 64), false,
         kBlue},
        {"fully transparent, no blending: drawn, writes clear", Color4B(255, 0, 0, 0), BlendFunc::DISABLE, Size(64, 64),
         true, kClear},
        {"no size: skipped", Color4B(255, 0, 0, 255), BlendFunc::ALPHA_PREMULTIPLIED, Size(0, 64), false, kBlue},
        {"half transparent: drawn", Color4B(255, 0, 0, 128), BlendFunc::ALPHA_PREMULTIPLIED, Size(64, 64), true,
         Pixel{128, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerColor* l = LayerColor::create(c.color, c.size.width, c.size.height);
        ASSERT_TRUE(l);
        l->setBlendFunc(c.blend);
        // Makes the position set by drawOverBlue apply to the layer's anchor point instead of its
        // corner.
        l->setIgnoreAnchorPointForPosition(false);
        auto [vertices, pixel] = drawOverBlue(l);
        EXPECT_EQ(vertices, c.queued ? 4u : 0u);
        EXPECT_TRUE(near(pixel, c.want, 1));
    }
}

} // namespace

namespace {

// A render texture shows only the part that may hold something: it knows that part from
// what was drawn into it since its last transparent clear, and the window's pixels are
// the same as with the whole texture drawn.
class ContentBounds : public rendertest::GLTest {};

TEST_F(ContentBounds, ARenderTextureDrawsOnlyWhatMayHoldSomethingAndTheFrameIsTheSame) {
    GL_TEST_START(Size(128, 128));
    rendertest::writeSolidPng(tempDir(), "red.png", 16, 16, Pixel{255, 0, 0, 255});
    rendertest::writeSolidPng(tempDir(), "soft.png", 16, 16, Pixel{0, 255, 0, 128});
    Renderer* r = Director::getInstance()->getRenderer();
    // Scales what is there by one minus the source alpha, so an opaque stamp wipes the pixels it
    // covers.
    const BlendFunc erase{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    struct Case {
        const char* what;
        // Draws into the new texture before it is shown; the row for a new texture leaves it
        // untouched.
        std::function<void(RenderTexture*)> fill;
        BlendFunc shownWith;
        Rect bounds;           // what the texture may hold afterwards
        size_t vertices;       // queued for showing it
        Pixel inside, outside; // at (40, 40) and (100, 100), over blue
    };
    // Draws a sprite straight into the texture without adding it to a scene. The visit has to sit
    // between begin and end to land in the texture, and the identity transform makes positions
    // count in the texture's own coordinates.
    auto stamp = [r](RenderTexture* rt, const char* picture, Vec2 at, BlendFunc blend) {
        Sprite* s = Sprite::create(picture);
        s->setPosition(at);
        s->setBlendFunc(blend);
        rt->begin();
        s->visit(r, AffineTransform::IDENTITY);
        rt->end();
    };
    // soft.png has alpha 128, so its green becomes 128 when premultiplied, and the blue behind
    // keeps 255 * 127 / 255 = 127.
    const Pixel kRed{255, 0, 0, 255}, kSoft{0, 128, 127, 255};
    // A 16 x 16 stamp centred on (40, 40) covers 32 to 48. One spare pixel on each side makes that
    // 31 to 49, hence Rect(31, 31, 18, 18).
    const Case cases[] = {
        {"new: nothing queued", [](RenderTexture*) {}, BlendFunc::ALPHA_PREMULTIPLIED, Rect(), 0, kBlue, kBlue},
        {"a stamp: its box and a pixel spare",
         [&](RenderTexture* rt) { stamp(rt, "red.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED); },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(31, 31, 18, 18), 4, kRed, kBlue},
        {"a translucent stamp shown translucent",
         [&](RenderTexture* rt) { stamp(rt, "soft.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED); },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(31, 31, 18, 18), 4, kSoft, kBlue},
        {"two stamps: the box around both",
         [&](RenderTexture* rt) {
             stamp(rt, "red.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED);
             // This stamp covers 92 to 108, or 91 to 109 with the spare pixel. The box around both
             // runs from 31 to 109, which is 78 each way.
             stamp(rt, "red.png", Vec2(100, 100), BlendFunc::ALPHA_PREMULTIPLIED);
         },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(31, 31, 78, 78), 4, kRed, kRed},
        {"a stamp erased again: still counted (erasing never shrinks it)",
         [&](RenderTexture* rt) {
             stamp(rt, "red.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED);
             // The opaque stamp multiplies the red by 0, so blue shows on screen, but the box and
             // its 4 vertices remain.
             stamp(rt, "red.png", Vec2(40, 40), erase);
         },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(31, 31, 18, 18), 4, kBlue, kBlue},
        {"cleared to transparent: empty",
         [&](RenderTexture* rt) {
             stamp(rt, "red.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED);
             // A transparent clear empties the box, where the erasing stamp above could not.
             rt->clear(0, 0, 0, 0);
         },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(), 0, kBlue, kBlue},
        {"cleared to a colour: all of it", [](RenderTexture* rt) { rt->clear(1, 0, 0, 1); },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(0, 0, 128, 128), 4, kRed, kRed},
        {"begun with a colour, then a stamp: all of it",
         [&](RenderTexture* rt) {
             rt->beginWithClear(1, 0, 0, 1);
             rt->end();
             // The colour already filled the texture, so the box stays whole. Green at alpha 128
             // over red leaves about half of each.
             stamp(rt, "soft.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED);
         },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(0, 0, 128, 128), 4, Pixel{128, 128, 0, 255}, kRed},
        {"begun with (0, 0, 0, 0) after a stamp: empty",
         [&](RenderTexture* rt) {
             stamp(rt, "red.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED);
             // Beginning with a transparent colour forgets the earlier stamp just as clear does.
             rt->beginWithClear(0, 0, 0, 0);
             rt->end();
         },
         BlendFunc::ALPHA_PREMULTIPLIED, Rect(), 0, kBlue, kBlue},
        {"shown without blending: all of it, transparent pixels written",
         [&](RenderTexture* rt) { stamp(rt, "red.png", Vec2(40, 40), BlendFunc::ALPHA_PREMULTIPLIED); },
         BlendFunc::DISABLE, Rect(31, 31, 18, 18), 4, kRed, kClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* s = Scene::create();
        Director::getInstance()->replaceScene(s);
        s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        step();
        RenderTexture* rt = RenderTexture::create(128, 128);
        ASSERT_TRUE(rt);
        // Texture and window are both 128 x 128 and share a centre, so a point in the texture
        // appears at the same point in the window.
        rt->setPosition(64, 64);
        // The pair on the inner sprite decides how much is shown. Without blending even empty
        // pixels overwrite the background, so the whole texture has to be drawn, though its box
        // stays small.
        rt->getSprite()->setBlendFunc(c.shownWith);
        s->addChild(rt);
        c.fill(rt);
        rt->render();
        EXPECT_EQ(rt->getContentBounds(), c.bounds);
        auto img = drawFrame();
        ASSERT_TRUE(img);
        // The first 4 are the background. Part of the texture and the whole of it both take one
        // quad, so only the pixel checks tell those apart.
        EXPECT_EQ(r->getFrameStats().vertices, 4u + c.vertices);
        EXPECT_TRUE(near(at(*img, 40, 40), c.inside, 1));
        EXPECT_TRUE(near(at(*img, 100, 100), c.outside, 1));
        // Every pixel just outside the box is the background (where the box is in the window).
        if (c.vertices && c.shownWith == BlendFunc::ALPHA_PREMULTIPLIED && c.bounds.size.width < 128) {
            // The single-stamp box spans 31 to 49, so 29 and 50 lie just outside it. With two
            // stamps (50, 50) is inside the box but between the stamps, and is still blue. No
            // tolerance: nothing may have touched these pixels.
            EXPECT_TRUE(near(at(*img, 29, 29), kBlue, 0));
            EXPECT_TRUE(near(at(*img, 50, 50), kBlue, 0));
        }
    }
}

} // namespace
