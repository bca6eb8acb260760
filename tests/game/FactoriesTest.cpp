// The design frame and the node factories.
#include "GameTest.h"

#include "app/Globals.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLView.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "toolkit/Factories.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

// Needs nothing beyond the base fixture; each test sets its own window or layer.
class FactoriesTest : public GameTest {};

TEST_F(FactoriesTest, DesignFactorsFollowTheWindowAtEveryUse) {
    struct Case {
        Size window;
        float x, y;
    };
    // The longer side is measured against 1024 and the shorter against 768, so turning the window
    // keeps the factors: 1536 x 2048 gives 2 and 2, as 2048 x 1536 does. In a square window both
    // sides count as the longer one, giving 1000 / 1024 twice.
    const Case cases[] = {
        {{1024, 768}, 1.f, 1.f},
        {{2048, 1536}, 2.f, 2.f},
        {{768, 1024}, 1.f, 1.f},
        {{1536, 2048}, 2.f, 2.f},
        {{1000, 1000}, 1000.f / 1024, 1000.f / 1024},
        {{1280, 720}, 1.25f, 720.f / 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        window(c.window.width, c.window.height);
        EXPECT_FLOAT_EQ(POSX, c.x);
        EXPECT_FLOAT_EQ(POSY, c.y);
    }
    // Not cached: a new design resolution shows at once.
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1024, 768, ResolutionPolicy::EXACT_FIT);
    // The last row left a width factor of 1.25, so a stored value would still show here.
    EXPECT_FLOAT_EQ(POSX, 1.f);
}

TEST_F(FactoriesTest, SpritesTakeTheWindowScaleOnlyUnderALayer) {
    window(2048, 1536);
    Layer* layer = runLayer();
    Sprite* onLayer = createSprite(layer, "CloseNormal.png", 10, 20, 3);
    ASSERT_NE(onLayer, nullptr);
    EXPECT_FLOAT_EQ(onLayer->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(onLayer->getScaleY(), 2.f);
    EXPECT_EQ(onLayer->getPosition(), Vec2(10, 20));
    EXPECT_EQ(onLayer->getLocalZOrder(), 3);
    // Under another sprite the parent's scale of 2 already applies. Scaling the child as well
    // would draw it at four times its size.
    Sprite* inSprite = createSprite(onLayer, "CloseNormal.png", Vec2(1, 2));
    EXPECT_FLOAT_EQ(inSprite->getScaleX(), 1.f);
    EXPECT_EQ(inSprite->getLocalZOrder(), 0);
    Texture2D* texture = onLayer->getTexture();
    // The variant that takes a ready texture must follow the same rules for scale and depth as the
    // one that takes a file name.
    Sprite* fromTexture = createSprite(layer, texture, 5, 5, 7);
    EXPECT_EQ(fromTexture->getLocalZOrder(), 7);
    EXPECT_FLOAT_EQ(fromTexture->getScaleY(), 2.f);
    EXPECT_EQ(fromTexture->getContentSize(), onLayer->getContentSize());
}

TEST_F(FactoriesTest, BackgroundUsesTheTallPictureUnscaledOnlyWithTheFlag) {
    window(2048, 1536);
    Layer* layer = runLayer();
    // Without a tall picture the plain one is used: scaled by 2 and placed in the middle of the
    // window, at (2048 / 2, 1536 / 2).
    Sprite* plain = createBackground(layer, "MS_bg.png", nullptr);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 2.f);
    EXPECT_EQ(plain->getPosition(), Vec2(1024, 768));
    isIphone5 = true;
    Sprite* tall = createBackground(layer, "MS_bg.png", "Loading_Bgipad.png");
    EXPECT_FLOAT_EQ(tall->getScaleX(), 1.f);
    EXPECT_EQ(tall->getTexture(), Director::getInstance()->getTextureCache()->addImage("Loading_Bgipad.png"));
    isIphone5 = false;
    // A tall picture is offered again, but with the flag off the plain one is taken, which its
    // scale of 2 shows.
    Sprite* notTall = createBackground(layer, "MS_bg.png", "Loading_Bgipad.png");
    EXPECT_FLOAT_EQ(notTall->getScaleX(), 2.f);
}

TEST_F(FactoriesTest, ButtonsReturnTheItemInsideItsOwnMenu) {
    Layer* layer = runLayer();
    int pressed = 0;
    MenuItemImage* item = createButton(
        layer, "setting_next.png", "setting_next.png", [&](Ref*) { ++pressed; }, 300, 200);
    ASSERT_NE(item, nullptr);
    // The menu is made by the factory and carries the given position, while the item sits at the
    // menu's origin. To move the button on screen, a caller may therefore move either of them, but
    // in different coordinates.
    auto* menu = dynamic_cast<Menu*>(item->getParent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), Vec2(300, 200));
    EXPECT_EQ(menu->getParent(), layer);
    host().tap(Vec2(300, 200));
    EXPECT_EQ(pressed, 1);
    // Moving the item moves it inside the menu, away from (300, 200).
    item->setPosition(200, 0);
    host().tap(Vec2(300, 200));
    EXPECT_EQ(pressed, 1);
    // The menu stays at x = 300 and the item is now 200 further inside it, so the button answers
    // at 300 + 200 = 500.
    host().tap(Vec2(500, 200));
    EXPECT_EQ(pressed, 2);
}

TEST_F(FactoriesTest, LabelsAreScaledEvenUnderASprite) {
    window(2048, 1536);
    Layer* layer = runLayer();
    Sprite* panel = createSprite(layer, "Cleaning_Text_panel.png", 100, 100);
    // Unlike a sprite, a label takes the window scale even when its parent has it already, so both
    // kinds must show 2 here.
    Label* ttf = createLabel(panel, "Take the", "decorative-demibold.ttf", 63, 57, 25, Color3B::RED, 1);
    Label* sys = createLabelSystem(panel, "Hello", "Arial Rounded MT Bold", 10, 10, 120, Color3B::RED, 4);
    for (Label* l : {ttf, sys}) {
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->getScaleX(), 2.f);
        EXPECT_FLOAT_EQ(l->getScaleY(), 2.f);
        EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.7f));
        EXPECT_EQ(l->getLocalZOrder(), 1);
        EXPECT_GT(l->getContentSize().width, 0.f);
    }
    // The last argument of the system font factory ends up as the tag; the depth checked in the
    // loop is 1 for both labels.
    EXPECT_EQ(sys->getTag(), 4);
}

TEST_F(FactoriesTest, WrapTextShrinksOnlyLabelsWiderThanTheWidth) {
    Layer* layer = runLayer();
    Label* wide = createLabelSystem(layer, "You did a wonderful job!! You did a wonderful job!!", "Arial", 0, 0, 120,
                                    Color3B::RED, 0);
    float w = wide->getContentSize().width;
    // Makes sure that the text really is too wide; otherwise the shrinking below would not be
    // tried at all.
    ASSERT_GT(w, 250.f);
    wrapText(wide, Size(250, 10));
    // The font size is reduced in the ratio of the widths and rounded down: a text 1000 wide at
    // size 120 would get 250 / 1000 * 120 = 30.
    EXPECT_FLOAT_EQ(wide->getSystemFontSize(), std::floor(250.f / w * 120.f));
    // The few extra units allow for glyph widths that do not shrink exactly in step with the font
    // size.
    EXPECT_LE(wide->getContentSize().width, 255.f);

    Label* narrow = createLabelSystem(layer, "Hi", "Arial", 0, 0, 30, Color3B::RED, 0);
    wrapText(narrow, Size(250, 10));
    EXPECT_FLOAT_EQ(narrow->getSystemFontSize(), 30.f);

    Label* empty = createLabelSystem(layer, "", "Arial", 0, 0, 30, Color3B::RED, 0);
    wrapText(empty, Size(250, 10));
    EXPECT_FLOAT_EQ(empty->getSystemFontSize(), 30.f);
}

TEST_F(FactoriesTest, ObjectIntersectUsesTheScaledBoxOnlyForDirectChildren) {
    Layer* layer = runLayer();
    Sprite* parent = createSprite(layer, "CloseNormal.png", 500, 400); // the layer scales it by 1
    Size s = parent->getContentSize();
    // At scale 2 the half width on screen equals the full content width, so a point 0.9 widths
    // from the centre is inside, although it would be outside the unscaled box.
    parent->setScale(2.f);
    // Direct child of the space: the scaled box.
    EXPECT_TRUE(isObjectIntersect(Vec2(500 + s.width * 0.9f, 400), parent, layer));
    // Edges count.
    EXPECT_TRUE(isObjectIntersect(Vec2(500 + s.width, 400 + s.height), parent, layer));

    Sprite* child = createSprite(parent, "CloseNormal.png", s.width / 2, s.height / 2);
    // Doubled on purpose: the checks below show that neither this scale nor the parent's widens
    // the box of a nested node. It reaches exactly half a content width, and one unit more misses.
    child->setScale(2.f);
    // One level deeper: the unscaled content size around the child's world position.
    Vec2 centre = parent->convertToWorldSpace(child->getPosition());
    EXPECT_TRUE(isObjectIntersect(centre + Vec2(s.width / 2, 0), child, layer));
    EXPECT_FALSE(isObjectIntersect(centre + Vec2(s.width / 2 + 1, 0), child, layer));

    // Put away at scale 0, not even its own position hits it.
    parent->setScale(0.f);
    EXPECT_FALSE(isObjectIntersect(Vec2(500, 400), parent, layer));
}

TEST_F(FactoriesTest, CharactersStartWithIdleOnTrackZero) {
    Layer* layer = runLayer();
    SkeletonNode* girl = createSkeletonAnimation(layer, "Girl_1.json", "Girl_1.atlas", 0.5f, Vec2(100, 50), 4);
    ASSERT_NE(girl, nullptr);
    EXPECT_TRUE(CompareRunningAnimation(girl, "Idle"));
    EXPECT_FLOAT_EQ(girl->getScaleX(), 0.5f);
    EXPECT_EQ(girl->getLocalZOrder(), 4);
    // Builds a second character from the first one's loaded data, so both share the same object.
    // It must start with the same animation as one made from files.
    SkeletonNode* twin = createSkeletonAnimationWithData(layer, girl->getSkeletonData(), 1.f, Vec2(), 1);
    EXPECT_EQ(twin->getSkeletonData(), girl->getSkeletonData());
    EXPECT_TRUE(CompareRunningAnimation(twin, "Idle"));
}

TEST_F(FactoriesTest, FormattedTextAndStoredCounters) {
    EXPECT_STREQ(getFormatedString("%d", 7), "7");
    EXPECT_STREQ(getFormatedString("Decoration_obj_%d.png", 13), "Decoration_obj_13.png");
    // A counter never stored counts as 0, so taking one away leaves -1; values are not held at
    // zero.
    DecrementItem("absent");
    EXPECT_EQ(GetValueForKey("absent"), -1);
    IncrementItem("count");
    IncrementItem("count");
    EXPECT_EQ(GetValueForKey("count"), 2);
    // Reading the store again would lose changes kept only in memory, so the two checks after it
    // show that the counters were saved, the negative one too.
    SettingsStore::getInstance().reload(); // flushed at once
    EXPECT_EQ(GetValueForKey("count"), 2);
    EXPECT_EQ(GetValueForKey("absent"), -1);
}

} // namespace
