// The round-fade scene change: the picture's scales, the swap moment, input off throughout.
#include "GameTest.h"

#include "app/TransitionRoundFade.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

using namespace engine;

namespace {

class TransitionRoundFadeTest : public GameTest {};

TEST_F(TransitionRoundFadeTest, ClosesInSwapsAtScaleOneAndOpensOut) {
    Scene* outgoing = Scene::create();
    Director::getInstance()->runWithScene(outgoing);
    Scene* incoming = Scene::create();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(false); // the leaving scene locked input itself

    RefPtr<TransitionRoundFade> fade(TransitionRoundFade::create(1.0f, incoming));
    ASSERT_NE(fade.get(), nullptr);
    Director::getInstance()->replaceScene(fade.get());
    step(1);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), fade.get());
    // Kept so that its last scale can be read once the transition has let it go.
    RefPtr<Sprite> picture(dynamic_cast<Sprite*>(fade->getChildByTag(TransitionRoundFade::kPictureTag)));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(picture->getLocalZOrder(), 2);
    EXPECT_EQ(picture->getPosition(), Vec2(512, 384));
    EXPECT_GT(picture->getScale(), 16.f);
    EXPECT_FALSE(incoming->isVisible());
    EXPECT_FALSE(dispatcher->isEnabled());

    step(30);                                     // half a second in
    EXPECT_NEAR(picture->getScale(), 1.0f, 1e-4); // the opening-out has just begun
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_FALSE(outgoing->isVisible());
    EXPECT_FALSE(dispatcher->isEnabled());

    step(30);
    EXPECT_FLOAT_EQ(picture->getScale(), TransitionRoundFade::kLargeScale);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), incoming);
    EXPECT_TRUE(dispatcher->isEnabled());
    EXPECT_EQ(fade->getChildByTag(TransitionRoundFade::kPictureTag), nullptr);
}

// The leaving scene locked input and scheduled its Touch_Enable for 0.3 s later, then
// changed scene: a child tapping all through the fade reaches nothing until it ends.
TEST_F(TransitionRoundFadeTest, ATouchEnableOfTheLeavingSceneDoesNotOpenTheFade) {
    Scene* outgoing = Scene::create();
    Director::getInstance()->runWithScene(outgoing);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(false);
    outgoing->scheduleOnce([dispatcher](float) { dispatcher->setEnabled(true); }, 0.3f, "Touch_Enable");
    Scene* incoming = Scene::create();
    int taps = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&taps](Touch*, Event*) { return ++taps, true; };
    dispatcher->addEventListenerWithSceneGraphPriority(l, incoming);

    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, incoming));
    for (int i = 0; i < 30; ++i) host().tap(Vec2(512, 384)); // 60 frames
    EXPECT_NE(Director::getInstance()->getRunningScene(), incoming);
    EXPECT_FALSE(dispatcher->isEnabled());
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), incoming);
    EXPECT_EQ(taps, 0);
    host().tap(Vec2(512, 384));
    EXPECT_EQ(taps, 1);
}

TEST_F(TransitionRoundFadeTest, TheColourIsKeptButNotDrawn) {
    Director::getInstance()->runWithScene(Scene::create());
    auto* plain = TransitionRoundFade::create(1.0f, Scene::create());
    EXPECT_EQ(plain->getColor(), Color4B(0, 0, 0, 0));
    auto* red = TransitionRoundFade::create(1.0f, Scene::create(), Color3B::RED);
    EXPECT_EQ(red->getColor(), Color4B(255, 0, 0, 0));
}

TEST_F(TransitionRoundFadeTest, WithoutItsPictureTheChangeKeepsItsTiming) {
    expectProblem("cannot load \"FxTransitionRoundFade.png\"");
    FileUtils::getInstance().setSearchPaths({tempDir()});
    Director::getInstance()->runWithScene(Scene::create());
    Scene* incoming = Scene::create();
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, incoming));
    step(60); // entered at the first frame, then a second of ticks
    EXPECT_NE(Director::getInstance()->getRunningScene(), incoming);
    step(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), incoming);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

} // namespace
