// What the renderer puts on the screen: blending, order, placement, render targets.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/ScreenCapture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

using rendertest::near;
using rendertest::Pixel;

namespace {

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Pixels are probed in two ways here: at() takes y upwards from the bottom, like node positions,
// while Image::pixelAt() takes rows downwards from the top. In a picture 64 high, y = 20 is row
// 43.
class Draw : public rendertest::GLTest {
protected:
    using GLTest::at;

protected:
    // Tests that start their scene here go on to draw without a step(); those that call
    // replaceScene() instead run step() first.
    Scene* runScene() {
        Scene* s = Scene::create();
        Director::getInstance()->runWithScene(s);
        return s;
    }
};

TEST_F(Draw, PicturesArePremultipliedAndBlendedOverWhatIsBelow) {
    GL_TEST_START();
    Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    // The file holds straight alpha. Premultiplied, the texel is (128, 0, 0, 128), so its red is
    // added as it is and the blue below keeps 127/255 of itself.
    Sprite* half = solid("half.png", {255, 0, 0, 128}, 8, 8);
    half->setPosition(16, 32);
    scene->addChild(half);
    Sprite* faded = solid("red.png", kRed, 8, 8);
    faded->setPosition(48, 32);
    // Opacity 128 on an opaque picture must come to the same premultiplied colour as the
    // translucent file, hence the same expected pixel for both.
    faded->setOpacity(128);
    scene->addChild(faded);
    Sprite* tinted = solid("white.png", {255, 255, 255, 255}, 8, 8);
    tinted->setPosition(32, 10);
    // The tint multiplies each channel: white times (0, 255, 0) leaves pure green.
    tinted->setColor(Color3B(0, 255, 0));
    scene->addChild(tinted);
    auto img = drawFrame();
    ASSERT_TRUE(img);
    // 50 % red over blue: red 128, blue 255 * (1 - 128/255).
    EXPECT_TRUE(near(at(*img, 16, 32), {128, 0, 127, 255}));
    EXPECT_TRUE(near(at(*img, 48, 32), {128, 0, 127, 255}));
    EXPECT_TRUE(near(at(*img, 32, 10), kGreen));
    EXPECT_TRUE(near(at(*img, 32, 50), kBlue));
}

TEST_F(Draw, OrderIsGlobalZThenLocalZThenArrival) {
    GL_TEST_START();
    struct Case {
        const char* what;
        int firstZ, secondZ;
        float firstGlobal, secondGlobal;
        Pixel top;
    };
    // In every row but the first the sprite added first must win, so going by arrival alone would
    // show green there and fail. The last row also sets local z against the expected result: -10
    // under 10, yet global 1 over 0 decides.
    const Case cases[] = {
        {"same z: the later one on top", 0, 0, 0, 0, kGreen},
        {"higher local z on top although added first", 5, 0, 0, 0, kRed},
        {"negative local z under", -1, -2, 0, 0, kRed},
        {"global z beats local z", -10, 10, 1, 0, kRed},
    };
    for (const Case& c : cases) {
        // Both sprites have the same size and place, so the centre pixel shows whichever was drawn
        // last.
        SCOPED_TRACE(c.what);
        Scene* scene = Scene::create();
        Director::getInstance()->replaceScene(scene);
        Sprite* first = solid("r.png", kRed, 10, 10);
        Sprite* second = solid("g.png", kGreen, 10, 10);
        first->setPosition(32, 32);
        second->setPosition(32, 32);
        first->setGlobalZOrder(c.firstGlobal);
        second->setGlobalZOrder(c.secondGlobal);
        scene->addChild(first, c.firstZ);
        scene->addChild(second, c.secondZ);
        step();
        auto img = drawFrame();
        ASSERT_TRUE(img);
        EXPECT_TRUE(near(at(*img, 32, 32), c.top));
    }
    // A child with a negative z goes under its parent, the others over it.
    Scene* scene = Scene::create();
    Director::getInstance()->replaceScene(scene);
    // Covers 22 to 42 both ways. Its children are placed from its lower-left corner, so (5, 5) is
    // (27, 27) in the window and (15, 15) is (37, 37).
    Sprite* parent = solid("b.png", kBlue, 20, 20);
    parent->setPosition(32, 32);
    scene->addChild(parent);
    Sprite* under = solid("r.png", kRed, 4, 4);
    under->setPosition(5, 5);
    parent->addChild(under, -1);
    Sprite* over = solid("g.png", kGreen, 4, 4);
    over->setPosition(15, 15);
    parent->addChild(over, 1);
    step();
    auto img = drawFrame();
    // The red child lies wholly inside its parent's square, so blue here means it was drawn first
    // and then covered.
    EXPECT_TRUE(near(at(*img, 27, 27), kBlue));
    EXPECT_TRUE(near(at(*img, 37, 37), kGreen));
}

TEST_F(Draw, AnchorScaleAndRotationPlaceThePicture) {
    GL_TEST_START();
    Scene* scene = runScene();
    Sprite* s = solid("bar.png", kRed, 20, 4);
    s->setPosition(32, 32);
    scene->addChild(s);
    struct Probe {
        int x, y;
        Pixel want;
    };
    // Draws the scene as it now stands and probes just inside and outside the expected edges.
    // Anchor, scale and rotation carry over from one check to the next unless set again. A failed
    // ASSERT_TRUE leaves only this lambda; the later checks still run.
    auto check = [&](const char* what, std::initializer_list<Probe> probes) {
        SCOPED_TRACE(what);
        auto img = drawFrame();
        ASSERT_TRUE(img);
        for (const Probe& p : probes) EXPECT_TRUE(near(at(*img, p.x, p.y), p.want)) << p.x << "," << p.y;
    };
    // Centre anchor: x from 22 to 42, y from 30 to 34.
    check("centred", {{23, 32, kRed}, {41, 33, kRed}, {21, 32, kBlack}, {43, 32, kBlack}, {32, 35, kBlack}});
    // The corner now stands at (32, 32): x from 32 to 52, y from 32 to 36.
    s->setAnchorPoint(Vec2(0, 0));
    check("lower-left anchor", {{33, 33, kRed}, {51, 33, kRed}, {31, 33, kBlack}, {33, 37, kBlack}});
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    // 20 x 4 becomes 40 x 12 around the centre: x from 12 to 52, y from 26 to 38.
    s->setScale(2.f, 3.f);
    check("scaled about the anchor", {{13, 32, kRed}, {50, 37, kRed}, {11, 32, kBlack}, {32, 39, kBlack}});
    // Back to 20 x 4 before turning, so that upright the bar spans x from 30 to 34 and y from 22
    // to 42.
    s->setScale(1.f);
    s->setRotation(90.f);
    check("turned upright", {{32, 41, kRed}, {32, 23, kRed}, {41, 32, kBlack}, {23, 32, kBlack}});
    s->setRotation(45.f); // clockwise: the right end goes down
    // A turn the other way would light (38, 38) and (26, 26) and leave the first two dark, so the
    // four probes settle the direction.
    check("turned clockwise", {{38, 26, kRed}, {26, 38, kRed}, {38, 38, kBlack}, {26, 26, kBlack}});
}

TEST_F(Draw, TheDesignFrameIsStretchedOverTheWindow) {
    GL_TEST_START(Size(64, 32));
    // Twice as wide as the design frame but equally high, the window doubles x and leaves y alone:
    // the square at 8 to 12 both ways lands on x 16 to 24, y 8 to 12.
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(32, 32, ResolutionPolicy::EXACT_FIT);
    Scene* scene = runScene();
    Sprite* s = solid("sq.png", kGreen, 4, 4);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(8, 8);
    scene->addChild(s);
    auto img = drawFrame();
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(at(*img, 17, 9), kGreen));
    EXPECT_TRUE(near(at(*img, 23, 11), kGreen));
    EXPECT_TRUE(near(at(*img, 25, 9), kBlack));
    EXPECT_TRUE(near(at(*img, 17, 13), kBlack));
}

TEST_F(Draw, ReadBackIsUprightAndSavedFilesMatch) {
    GL_TEST_START();
    RenderTexture* rt = RenderTexture::create(16, 8);
    ASSERT_TRUE(rt);
    Sprite* top = solid("r.png", kRed, 16, 2);
    // Held by its top-left corner at y = 8, the strip fills the upper two rows of the target. GL
    // counts rows from the bottom, so an image not turned over would have the red in row 7.
    top->setAnchorPoint(Vec2(0, 1));
    top->setPosition(0, 8);
    rt->beginWithClear(0, 0, 1, 1);
    top->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    rt->end();
    auto img = rt->newImage();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getWidth(), 16);
    EXPECT_EQ(img->getHeight(), 8);
    EXPECT_TRUE(near(img->pixelAt(3, 0), kRed)) << "row 0 of the image is the top";
    EXPECT_TRUE(near(img->pixelAt(3, 7), kBlue));
    ASSERT_TRUE(rt->saveToFile("Shot.png", false));
    // Loading the file back shows that saving keeps the same row order as newImage().
    auto saved = Image::loadFromFile(FileUtils::getInstance().writablePathFor("Shot.png"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(near(saved->pixelAt(3, 0), kRed));
    EXPECT_TRUE(near(saved->pixelAt(3, 7), kBlue));
}

TEST_F(Draw, ANodeIsDrawnIntoATargetWhereItStandsInTheWindow) {
    GL_TEST_START();
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setPosition(20, 10);
    parent->setScale(2.f);
    scene->addChild(parent);
    Sprite* dot = solid("g.png", kGreen, 2, 2);
    dot->setPosition(5, 5); // (30, 20) in the window, 4 x 4 pixels
    parent->addChild(dot);
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0, 0, 0, 0);
    // Unlike visit() with the identity, drawNode() has to bring in the parent's place and scale:
    // 20 + 2 * 5 = 30 and 10 + 2 * 5 = 20. Without them the dot would land at (5, 5).
    rt->drawNode(dot);
    rt->end();
    rt->render();
    auto img = rt->newImage();
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(at(*img, 30, 20), kGreen));
    EXPECT_TRUE(near(at(*img, 27, 20), Pixel{0, 0, 0, 0}));
    EXPECT_TRUE(near(at(*img, 33, 20), Pixel{0, 0, 0, 0}));
    rt->drawNode(dot); // outside begin/end: nothing
}

TEST_F(Draw, TheErasePairClearsExactlyTheRotatedQuad) {
    GL_TEST_START();
    Scene* scene = runScene();
    RenderTexture* canvas = RenderTexture::create(64, 64);
    canvas->setPosition(32, 32);
    scene->addChild(canvas);
    // Opaque and as large as the canvas, so every canvas pixel has alpha 255 before the brush
    // comes.
    Sprite* dirt = solid("dirt.png", {200, 100, 50, 255}, 64, 64);
    dirt->setPosition(32, 32);
    canvas->clear(0, 0, 0, 0);
    canvas->begin();
    dirt->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    canvas->end();

    // A brush picture that is mostly transparent: the pair ignores the source, so the
    // whole quad erases, not just its opaque pixels.
    Image brushPic(20, 6);
    brushPic.setPixel(10, 3, {255, 255, 255, 255});
    brushPic.saveToPath(tempDir() + "brush.png", true);
    Sprite* brush = Sprite::create("brush.png");
    // The result is the canvas pixel times (1 - its own alpha). At alpha 255 that is zero in all
    // four channels; at alpha 128 about half would remain, so full erasing depends on the opaque
    // dirt below.
    brush->setBlendFunc(BlendFunc{0 /* GL_ZERO */, 0x0305 /* GL_ONE_MINUS_DST_ALPHA */});
    brush->setPosition(32, 32);
    brush->setRotation(90.f);
    // begin() keeps what the canvas holds. With beginWithClear() the dirt would be gone, and the
    // probes outside the brush would fail.
    canvas->begin();
    brush->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
    canvas->end();
    canvas->render();

    auto img = canvas->newImage();
    ASSERT_TRUE(img);
    auto px = [&](int x, int y) { return img->pixelAt(x, 63 - y); };
    const Pixel clear{0, 0, 0, 0}, dirty{200, 100, 50, 255};
    // Turned upright: x from 29 to 35, y from 22 to 42.
    EXPECT_TRUE(near(px(32, 32), clear, 0));
    EXPECT_TRUE(near(px(30, 23), clear, 0));
    EXPECT_TRUE(near(px(34, 41), clear, 0));
    EXPECT_TRUE(near(px(32, 44), dirty, 0));
    EXPECT_TRUE(near(px(32, 20), dirty, 0));
    EXPECT_TRUE(near(px(37, 32), dirty, 0));
    EXPECT_TRUE(near(px(27, 32), dirty, 0));
    EXPECT_TRUE(near(px(5, 5), dirty, 0));

    // The canvas on screen shows the hole with the black frame behind it.
    auto frame = drawFrame();
    // The erased pixels have alpha 0 and add nothing, so the frame's black shows through.
    EXPECT_TRUE(near(at(*frame, 32, 32), kBlack));
    EXPECT_TRUE(near(at(*frame, 5, 5), {200, 100, 50, 255}));
}

TEST_F(Draw, ScreenCaptureDrawsANodeAtTheWindowSize) {
    GL_TEST_START(Size(32, 16));
    Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    Sprite* s = solid("r.png", kRed, 4, 4);
    s->setPosition(4, 12);
    scene->addChild(s);
    // The sprite's centre at y = 12 in a window 16 high comes out at row 4, as the captured image
    // is upright too.
    auto img = ScreenCapture::captureNodeImage(scene);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getWidth(), 32);
    EXPECT_EQ(img->getHeight(), 16);
    EXPECT_TRUE(near(img->pixelAt(4, 4), kRed));
    EXPECT_TRUE(near(img->pixelAt(20, 12), kGreen));
}

TEST_F(Draw, ConsecutiveQuadsOfOneTextureAreOneDrawCall) {
    GL_TEST_START();
    Scene* scene = runScene();
    rendertest::writeSolidPng(tempDir(), "a.png", 2, 2, kRed);
    rendertest::writeSolidPng(tempDir(), "b.png", 2, 2, kGreen);
    // Left at the origin with a centre anchor, each sprite is still partly on the target and so is
    // counted. One draw for the ten also needs them to share one texture.
    for (int i = 0; i < 10; ++i) scene->addChild(Sprite::create("a.png"));
    for (int i = 0; i < 5; ++i) scene->addChild(Sprite::create("b.png"));
    Sprite* erasing = Sprite::create("b.png");
    // Same picture as the five before it, so only the blend function can end their run. That gives
    // three draws: ten, five and one.
    erasing->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(erasing);
    drawFrame();
    const Renderer::Stats& st = Director::getInstance()->getRenderer()->getFrameStats();
    EXPECT_EQ(st.commands, 16u);
    EXPECT_EQ(st.drawCalls, 3u);
}

// Built on the plain engine fixture and never starting GL, so render targets have nothing to draw
// with.
class NoGL : public enginetest::EngineTest {};

TEST_F(NoGL, RenderTexturesKeepTheirSizeAndDoNothingElse) {
    RenderTexture* rt = RenderTexture::create(30, 20);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->getContentSize(), Size(30, 20));
    EXPECT_EQ(rt->getAnchorPoint(), Vec2(0.5f, 0.5f));
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    rt->clear(0, 0, 0, 0);
    rt->render();
    EXPECT_EQ(rt->newImage(), nullptr);
    // The expected problem is announced before the call that logs it, and the log is emptied in
    // between, so the count of one covers that save alone.
    expectProblem("RenderTexture: cannot save \"x.png\"");
    logs().clear();
    EXPECT_FALSE(rt->saveToFile("x.png", true));
    EXPECT_EQ(logs().count("\"x.png\""), 1u);
    EXPECT_EQ(ScreenCapture::captureNode(Scene::create()), nullptr);
    // A side of zero gives no object at all, whereas the missing GL above still gave one with its
    // size.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

} // namespace
