// A GL context that goes away with everything on it, as a surface or a GPU can: the director
// notices, draws nothing meanwhile, and once the context can be made anew brings back every
// picture, label and render target, so that the frame is the same as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RenderTestSupport.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

using namespace engine;

using rendertest::near;
using rendertest::Pixel;

namespace {

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// An EGL context that can be lost on demand; made anew (a fresh EGL context, nothing of
// the old one left) once the test allows it.
class LosableContext : public GLContext {
public:
    explicit LosableContext(const Size& size) : _size(size), _inner(createHeadlessContext(size)) {}
    bool ok() const { return _inner != nullptr; }
    bool lost = false;
    bool canRecreate = false;
    int recreated = 0;

    bool makeCurrent() override { return !lost && _inner->makeCurrent(); }
    void swapBuffers() override { _inner->swapBuffers(); }
    unsigned defaultFramebuffer() const override { return _inner->defaultFramebuffer(); }
    Size drawableSize() const override { return _size; }
    const char* name() const override { return "losable EGL"; }
    bool isLost() const override { return lost; }
    bool recreate() override {
        if (!canRecreate) return false;
        _inner.reset();
        _inner = createHeadlessContext(_size);
        lost = _inner == nullptr;
        ++recreated;
        return !lost;
    }

private:
    Size _size;
    std::unique_ptr<GLContext> _inner;
};

class LostContext : public rendertest::GLTest {
protected:
    LosableContext* context = nullptr;

    // The director's view drawn through a losable context; false when there is no EGL.
    bool start() {
        if (!startGL(Size(64, 64))) return false;
        auto ctx = std::make_unique<LosableContext>(Size(64, 64));
        if (!ctx->ok()) return false;
        context = ctx.get();
        GLView* view = GLView::createWithFrameSize("lost context test", Size(64, 64));
        view->setContext(std::move(ctx));
        Director::getInstance()->setOpenGLView(view);
        return Director::getInstance()->getRenderer() != nullptr;
    }
    static bool same(const Image& a, const Image& b) {
        return a.getDataLength() == b.getDataLength() &&
               std::equal(a.getData(), a.getData() + a.getDataLength(), b.getData());
    }
};

TEST_F(LostContext, EverythingComesBackAsItWasOnceTheContextIsMadeAnew) {
    if (!start()) GTEST_SKIP() << "no EGL surfaceless GL ES 2 context on this machine";
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    Sprite* picture = solid("red.png", kRed, 16, 16); // from its file, through the cache
    picture->setPosition(12, 12);
    scene->addChild(picture);
    Label* label = Label::createWithSystemFont("Hi", "Arial", 20);
    label->setPosition(40, 48);
    scene->addChild(label);
    // A target whose owner draws a green square into it, and draws it again when asked.
    RenderTexture* target = RenderTexture::create(64, 64);
    target->setPosition(32, 32);
    scene->addChild(target);
    Sprite* stamp = solid("green.png", kGreen, 8, 8);
    stamp->retain();
    stamp->setPosition(48, 12);
    auto paint = [stamp](RenderTexture& t) {
        t.begin();
        t.drawNode(stamp);
        t.end();
    };
    paint(*target);
    target->setRedraw(paint);
    auto before = drawFrame();
    ASSERT_TRUE(before);
    ASSERT_TRUE(near(at(*before, 48, 12), kGreen));
    ASSERT_TRUE(near(at(*before, 12, 12), kRed));

    context->lost = true;
    step();
    EXPECT_TRUE(director->isContextLost());
    EXPECT_EQ(director->getRenderer(), nullptr);
    EXPECT_EQ(picture->getTexture()->getName(), 0u);
    step(3); // it cannot be made anew yet: nothing is drawn, the game runs on
    EXPECT_TRUE(director->isContextLost());

    context->canRecreate = true;
    step();
    EXPECT_FALSE(director->isContextLost());
    EXPECT_EQ(context->recreated, 1);
    ASSERT_NE(director->getRenderer(), nullptr);
    auto after = drawFrame();
    ASSERT_TRUE(after);
    EXPECT_TRUE(same(*before, *after));
    stamp->release();
}

TEST_F(LostContext, WhatNothingCanDrawAgainComesBackTransparentWithOneWarning) {
    if (!start()) GTEST_SKIP() << "no EGL surfaceless GL ES 2 context on this machine";
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    // A picture made in memory, and a target without a redraw.
    Image red(16, 16);
    red.fill(kRed);
    Sprite* inMemory = Sprite::createWithTexture(director->getTextureCache()->addImage(red, "made in memory"));
    inMemory->setPosition(12, 12);
    scene->addChild(inMemory);
    RenderTexture* target = RenderTexture::create(32, 32); // over the top right quarter
    target->setPosition(48, 48);
    scene->addChild(target);
    target->clear(0, 1, 0, 1);
    auto before = drawFrame();
    ASSERT_TRUE(near(at(*before, 12, 12), kRed));
    ASSERT_TRUE(near(at(*before, 48, 48), kGreen));

    expectProblem("1 picture(s) made in memory came back transparent");
    director->loseContext();
    ASSERT_TRUE(director->restoreContext()); // the same context, as a browser gives it back
    EXPECT_EQ(logs().count("made in memory came back transparent"), 1u);
    auto after = drawFrame();
    EXPECT_TRUE(near(at(*after, 2, 2), kBlue));
    EXPECT_TRUE(near(at(*after, 12, 12), kBlue));
    EXPECT_TRUE(near(at(*after, 48, 48), kBlue));
    EXPECT_EQ(target->getContentBounds().size.width, 0.f);
    // They take new pixels as before.
    target->clear(0, 1, 0, 1);
    EXPECT_TRUE(near(at(*drawFrame(), 48, 48), kGreen));
}

} // namespace
