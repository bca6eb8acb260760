// Each picture learns at load where it is drawn, opaque and clear; a sprite shown texel for
// pixel draws only its drawn box, its opaque interior without blending, and nothing where a
// clear hole holds all of it that is on the target, with the pixels of the whole picture.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

using rendertest::near;
using rendertest::Pixel;

namespace {

constexpr Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};
constexpr Pixel kHalfGreen{0, 255, 0, 128}; // straight alpha, as in a file

// A w x h picture of clear texels with the rectangle [x0, x1) x [y0, y1) (rows down) filled.
Image picture(int w, int h, int x0, int y0, int x1, int y1, Pixel fill) {
    Image img(w, h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.setPixel(x, y, fill);
    return img;
}

std::string str(const TexelRect& r) {
    return "[" + std::to_string(r.x0) + "," + std::to_string(r.y0) + " " + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ")";
}

} // namespace

// Learnt without GL too; each box a texel spare towards the picture's inside, none at its edges.
// The opaque and clear rectangles are found on cells of 4 x 4 texels.
TEST(TextureCoverage, TheDrawnBoxAndTheOpaqueAndClearInteriors) {
    struct Case {
        const char* what;
        Image image;
        TexelRect drawn, opaque, clear;
    };
    Case cases[] = {
        {"all clear", picture(200, 200, 0, 0, 0, 0, kRed), {}, {}, {0, 0, 200, 200}},
        {"all opaque", picture(200, 200, 0, 0, 200, 200, kRed), {0, 0, 200, 200}, {0, 0, 200, 200}, {}},
        {"an opaque block: the clear rows above it are the largest hole",
         picture(200, 200, 40, 60, 160, 150, kRed),
         {39, 59, 161, 151},
         {41, 61, 159, 147}, // found on cells of 4 x 4: the cell of rows 148 to 151 is not all opaque
         {0, 0, 200, 59}},
        {"half-transparent: drawn, not opaque",
         picture(200, 200, 0, 100, 200, 200, kHalfGreen),
         {0, 99, 200, 200},
         {},
         {0, 0, 200, 99}},
        {"too small to split: only the drawn box", picture(64, 64, 8, 8, 56, 56, kRed), {7, 7, 57, 57}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D* t = Texture2D::createWithImage(c.image);
        ASSERT_TRUE(t);
        const TexelCoverage& k = t->getCoverage();
        EXPECT_TRUE(k.known);
        EXPECT_EQ(k.drawn, c.drawn) << str(k.drawn);
        EXPECT_EQ(k.opaque, c.opaque) << str(k.opaque);
        EXPECT_EQ(k.clear, c.clear) << str(k.clear);
    }
}

class CoverageDraw : public rendertest::GLTest {
protected:
    // The sprite over a blue background, one frame; the vertices queued for the sprite alone.
    std::pair<size_t, std::unique_ptr<Image>> drawOverBlue(Sprite* sprite) {
        Scene* s = Scene::create();
        Director::getInstance()->replaceScene(s);
        s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        s->addChild(sprite);
        step();
        auto img = drawFrame();
        return {Director::getInstance()->getRenderer()->getFrameStats().vertices - 4, std::move(img)};
    }
};

// An opaque red square in a half-transparent green band, in a clear picture: the parts
// around the square and the square itself, and every pixel as the whole picture gives it.
TEST_F(CoverageDraw, APictureTexelForPixelDrawsItsPartsWithTheWholePicturesPixels) {
    GL_TEST_START(Size(256, 256));
    Image img = picture(256, 256, 0, 40, 256, 216, kHalfGreen);
    for (int y = 48; y < 208; ++y)
        for (int x = 48; x < 208; ++x) img.setPixel(x, y, kRed);
    ASSERT_TRUE(img.saveToPath(tempDir() + "parts.png", true));
    Sprite* sprite = Sprite::create("parts.png");
    ASSERT_TRUE(sprite);
    sprite->setPosition(128, 128);
    auto [vertices, frame] = drawOverBlue(sprite);
    ASSERT_TRUE(frame);
    // Rows above and below the square, the columns beside it, and the square: five quads.
    EXPECT_EQ(vertices, 20u);
    const Pixel greenOverBlue{0, 128, 127, 255};
    struct Probe {
        int x, y;
        Pixel want;
    } probes[] = {{5, 5, kBlue},
                  {5, 250, kBlue},
                  {128, 20, kBlue},
                  {128, 45, greenOverBlue},
                  {10, 128, greenOverBlue},
                  {250, 128, greenOverBlue},
                  {48, 48, kRed},
                  {128, 128, kRed},
                  {207, 207, kRed},
                  {128, 210, greenOverBlue},
                  {128, 230, kBlue}};
    for (const Probe& p : probes) EXPECT_TRUE(near(at(*frame, p.x, p.y), p.want, 1)) << p.x << "," << p.y;

    // The same picture half a pixel off: drawn whole, one quad.
    Sprite* off = Sprite::create("parts.png");
    off->setPosition(128.5f, 128);
    EXPECT_EQ(drawOverBlue(off).first, 4u);
}

// Shown texel for pixel only upwards (widened 1.5 times, as a wide screen does the room's
// backgrounds): the picture is cut only into whole rows, its opaque rows unblended.
TEST_F(CoverageDraw, APictureWidenedIsCutOnlyIntoWholeRows) {
    GL_TEST_START(Size(256, 256));
    Image img = picture(128, 256, 0, 0, 128, 160, kRed);
    for (int y = 160; y < 220; ++y)
        for (int x = 0; x < 128; ++x) img.setPixel(x, y, kHalfGreen);
    ASSERT_TRUE(img.saveToPath(tempDir() + "rows.png", true));
    Sprite* sprite = Sprite::create("rows.png");
    ASSERT_TRUE(sprite);
    sprite->setPosition(128, 128);
    sprite->setScaleX(1.5f);
    auto [vertices, frame] = drawOverBlue(sprite);
    ASSERT_TRUE(frame);
    // The opaque rows and the blended ones below them, each the picture's whole width; the
    // clear rows at the bottom not at all.
    EXPECT_EQ(vertices, 8u);
    EXPECT_TRUE(near(at(*frame, 128, 200), kRed, 1));
    EXPECT_TRUE(near(at(*frame, 40, 160), kRed, 1));
    EXPECT_TRUE(near(at(*frame, 128, 60), Pixel{0, 128, 127, 255}, 1));
    EXPECT_TRUE(near(at(*frame, 128, 20), kBlue, 0));
    EXPECT_TRUE(near(at(*frame, 20, 200), kBlue, 0));
}

// A picture with a large clear centre, scaled up until the hole holds the whole target:
// nothing is queued and nothing changes. Scaled less, it is drawn.
TEST_F(CoverageDraw, AClearHoleThatHoldsTheTargetDrawsNothing) {
    GL_TEST_START(Size(64, 64));
    Image img = picture(256, 256, 0, 0, 256, 256, kRed);
    for (int y = 32; y < 224; ++y)
        for (int x = 32; x < 224; ++x) img.setPixel(x, y, kClear);
    ASSERT_TRUE(img.saveToPath(tempDir() + "hole.png", true));
    for (float scale : {1.f, 0.25f}) {
        SCOPED_TRACE(scale);
        Sprite* sprite = Sprite::create("hole.png");
        ASSERT_TRUE(sprite);
        sprite->setPosition(32, 32);
        sprite->setScale(scale);
        auto [vertices, frame] = drawOverBlue(sprite);
        ASSERT_TRUE(frame);
        if (scale == 1.f) {
            EXPECT_EQ(vertices, 0u);
            EXPECT_TRUE(near(at(*frame, 0, 0), kBlue, 0));
            EXPECT_TRUE(near(at(*frame, 63, 63), kBlue, 0));
        } else {
            EXPECT_GT(vertices, 0u);
            EXPECT_TRUE(near(at(*frame, 0, 0), kRed, 1));
            EXPECT_TRUE(near(at(*frame, 32, 32), kBlue, 0));
        }
    }
}
