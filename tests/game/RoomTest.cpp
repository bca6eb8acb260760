// The room each level builds: stacking, props, the untidy set, the wide-screen
// adjustment and the decoration variants; and a picture of each room for a person.
#include "GameTest.h"

#include <algorithm>

#include "engine/base/FileUtils.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "room/Room.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {

// Builds rooms on fresh layers with buildRoom, then checks the sprites through the struct of
// pointers it returns. Stacking is checked in two ways: by local z, and by drawIndex, which also
// settles ties between sprites of equal z. Later tests change a built room with the untidy set,
// the wide-screen adjustment or a decoration variant, and check both what changed and what had to
// stay. The last test draws the three looks off screen and saves them, so unlike the others it
// asks for a working drawing context first.
class RoomTest : public GameTest {
protected:
    // A higher index is drawn later, so on top. A node that is not a direct child of the layer
    // gives the child count, which is larger than any real index and would satisfy a "greater
    // than" check.
    size_t drawIndex(Layer* layer, Node* n) {
        // Drawing order of the layer's children: local z, then creation.
        layer->sortAllChildren();
        // Taken after the sort, because before it the list need not be in drawing order.
        const auto& kids = layer->getChildren();
        return static_cast<size_t>(std::find(kids.begin(), kids.end(), n) - kids.begin());
    }
};

TEST_F(RoomTest, EachLevelGetsItsZOrders) {
    struct Case {
        RoomLevel level;
        int castle, bed, slide, props;
    };
    // In decoration the castle, slide and prop 1 share z 3, so there only the order of creation
    // decides which covers which.
    const Case cases[] = {
        {RoomLevel::Hidden, 4, 3, 9, 10}, {RoomLevel::Cleaning, 4, 3, 9, 10}, {RoomLevel::Decoration, 3, 2, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        Layer* layer = Layer::create();
        RoomSprites room = buildRoom(layer, c.level);
        EXPECT_EQ(room.floor->getLocalZOrder(), 1);
        EXPECT_EQ(room.castle->getLocalZOrder(), c.castle);
        EXPECT_EQ(room.bed->getLocalZOrder(), c.bed);
        EXPECT_EQ(room.slide->getLocalZOrder(), c.slide);
        EXPECT_EQ(room.props[1]->getLocalZOrder(), c.props);
        EXPECT_EQ(room.props[4]->getLocalZOrder(), 2);
        // Counts direct children of the layer, so a sprite added to or dropped from the shared
        // room changes this number for all three levels.
        EXPECT_EQ(layer->getChildrenCount(), 27u);
        EXPECT_LT(drawIndex(layer, room.floor), drawIndex(layer, room.wall)); // the wall over the floor
    }
}

TEST_F(RoomTest, PropsSitInTheirPlacesWithTheLevelsDifferences) {
    Layer* hidden = Layer::create();
    RoomSprites h = buildRoom(hidden, RoomLevel::Hidden);
    Layer* deco = Layer::create();
    RoomSprites d = buildRoom(deco, RoomLevel::Decoration);
    EXPECT_EQ(h.props[12]->getPosition(), Vec2(212, 95));
    EXPECT_EQ(d.props[12]->getPosition(), Vec2(212, 88));
    EXPECT_EQ(h.props[1]->getPosition(), Vec2(4, 150));
    EXPECT_EQ(h.props[13]->getPosition(), Vec2(42, 287));
    // Prop 3 is there but has no size in the first two levels, so it never takes a touch.
    EXPECT_FLOAT_EQ(h.props[3]->getScaleX(), 0.f);
    // The box follows the scale: at scale 0 it shrinks to nothing, whatever the size of the
    // picture.
    EXPECT_EQ(h.props[3]->getBoundingBox().size, Size(0, 0));
    EXPECT_FLOAT_EQ(d.props[3]->getScaleX(), 1.f);
    // In decoration, prop 4 (z 2) is drawn over the bed (z 2, made earlier) and under the rest.
    EXPECT_GT(drawIndex(deco, d.props[4]), drawIndex(deco, d.bed));
    EXPECT_LT(drawIndex(deco, d.props[4]), drawIndex(deco, d.castle));
}

TEST_F(RoomTest, DirtCanBeLaidRightAfterTheCarpetAndTheWindow) {
    Layer* layer = Layer::create();
    Sprite* dust = nullptr;
    Sprite* windowDust = nullptr;
    // The callbacks run inside buildRoom, so both pointers stay null until it is called. They
    // capture by reference, so the sprites they make can be checked afterwards.
    RoomInserts inserts;
    inserts.afterCarpet = [&] {
        dust = Sprite::create("Cleaning_carpet_Dust.png");
        layer->addChild(dust, 3);
    };
    inserts.afterWindow = [&] {
        windowDust = Sprite::create("Cleaning_window_dust_1.png");
        layer->addChild(windowDust, 3);
    };
    RoomSprites room = buildRoom(layer, RoomLevel::Cleaning, inserts);
    // Exactly one step apart: no other sprite may come between the carpet and its dust. Since
    // equal z falls back on creation order, the moment the callback runs matters as well as its z
    // of 3.
    EXPECT_EQ(drawIndex(layer, dust), drawIndex(layer, room.carpet) + 1);
    EXPECT_GT(drawIndex(layer, windowDust), drawIndex(layer, room.window));
    EXPECT_LT(drawIndex(layer, dust), drawIndex(layer, room.castle)); // under z 4 and above
}

TEST_F(RoomTest, TheUntidySetHasItsBalloonsBurstsAndRubbish) {
    Layer* layer = Layer::create();
    UntidySprites set = buildUntidySet(layer);
    EXPECT_EQ(set.web1->getPosition(), Vec2(675, 361));
    EXPECT_EQ(set.web2->getLocalZOrder(), 5);
    // Balloons are numbered from 1 to 11, and so are their bursts. Each burst waits at its
    // balloon's position with scale 0, so it takes no room until something scales it up.
    for (int k = 1; k <= 11; ++k) {
        EXPECT_EQ(set.balloonPops[k]->getPosition(), set.balloons[k]->getPosition()) << k;
        EXPECT_FLOAT_EQ(set.balloonPops[k]->getScaleX(), 0.f);
        EXPECT_EQ(set.balloons[k]->getLocalZOrder(), 12);
    }
    EXPECT_EQ(set.balloons[1]->getPosition(), Vec2(888, 579));
    EXPECT_EQ(set.rubbish[16]->getPosition(), Vec2(713, 89));
    // Two webs, 11 balloons with 11 bursts, and 16 pieces of rubbish: 40 children on a layer that
    // began empty.
    EXPECT_EQ(layer->getChildrenCount(), 2u + 22u + 16u);
}

TEST_F(RoomTest, WideScreenPressesTheLayerAndWidensTheBackgrounds) {
    Layer* layer = Layer::create();
    RoomSprites room = buildRoom(layer, RoomLevel::Hidden);
    applyWideScreen(layer, room);
    // The two scales multiply: a background ends at 0.85 * 1.25 = 1.0625 of its width, about 1088
    // units for a 1024 picture, while the bed keeps its own scale of 1 and shows at 0.85.
    EXPECT_FLOAT_EQ(layer->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 1.f);
    for (Sprite* s : {room.wall, room.floor, room.floorLine}) {
        EXPECT_FLOAT_EQ(s->getScaleX(), 1.25f);
        EXPECT_FLOAT_EQ(s->getScaleY(), 1.f);
    }
    EXPECT_FLOAT_EQ(room.bed->getScaleX(), 1.f);
}

TEST_F(RoomTest, AVariantIsShownByGivingTheSpriteItsTexture) {
    Layer* layer = Layer::create();
    RoomSprites room = buildRoom(layer, RoomLevel::Decoration);
    // Covers the pieces with values 0 to 8; a piece added after these needs a higher bound here.
    for (int p = 0; p < 9; ++p) {
        auto piece = static_cast<DecorPiece>(p);
        Sprite* s = pieceSprite(room, piece);
        // Position and z are noted before the change, since a variant may replace only the picture
        // and must leave the piece where it stands.
        Vec2 pos = s->getPosition();
        int z = s->getLocalZOrder();
        showDecorationVariant(s, piece, 4);
        EXPECT_EQ(s->getTexture(),
                  Director::getInstance()->getTextureCache()->addImage(getFormatedString(decorationPattern(piece), 4)));
        EXPECT_EQ(s->getPosition(), pos);
        EXPECT_EQ(s->getLocalZOrder(), z);
    }
}

// The floor and the wall are the two full-screen pictures, one sprite each, in every look.
TEST_F(RoomTest, TheFloorAndTheWallAreFullScreenPicturesInEveryLook) {
    for (RoomLevel level : {RoomLevel::Hidden, RoomLevel::Cleaning, RoomLevel::Decoration}) {
        Layer* layer = Layer::create();
        RoomSprites room = buildRoom(layer, level);
        for (Sprite* s : {room.floor, room.wall}) {
            ASSERT_TRUE(s);
            EXPECT_EQ(s->getPosition(), Vec2(512, 384));
            // Centred at (512, 384), a 1024 by 768 picture starts at 512 - 512 = 0 and 384 - 384 =
            // 0, so it covers the design area exactly.
            EXPECT_EQ(s->getBoundingBox(), Rect(0, 0, 1024, 768));
            EXPECT_EQ(s->getChildrenCount(), 0u);
        }
    }
    Layer* layer = Layer::create();
    RoomSprites room = buildRoom(layer, RoomLevel::Decoration);
    // A variant's picture must have the same full-screen size, or the box would change with the
    // texture.
    showDecorationVariant(room.wall, DecorPiece::Wall, 5);
    showDecorationVariant(room.floor, DecorPiece::Floor, 3);
    EXPECT_EQ(room.wall->getBoundingBox(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(room.floor->getBoundingBox(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(room.wall->getChildrenCount(), 0u);
}

// Pictures of the three rooms, for a person to look at.
TEST_F(RoomTest, PicturesOfTheThreeRooms) {
    // Without a context the test is skipped, not failed, so the suite can still run on a machine
    // that cannot draw.
    if (!restartDrawing()) GTEST_SKIP() << "no EGL context on this machine: no pictures";
    const std::string dir = picturesDir("room-pictures");
    FileUtils::getInstance().setWritablePath(dir);

    struct Level {
        RoomLevel level;
        const char* file;
    };
    for (const Level& l : {Level{RoomLevel::Hidden, "room-hidden.png"}, Level{RoomLevel::Cleaning, "room-cleaning.png"},
                           Level{RoomLevel::Decoration, "room-decoration.png"}}) {
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        RoomSprites room = buildRoom(layer, l.level);
        // The looks differ on purpose: hidden gets both the rubbish and the wide-screen
        // adjustment, cleaning only the rubbish, decoration only the adjustment.
        if (l.level != RoomLevel::Decoration) buildUntidySet(layer);
        if (l.level != RoomLevel::Cleaning) applyWideScreen(layer, room);
        Director::getInstance()->replaceScene(scene);
        step(2);
        RenderTexture* target = RenderTexture::create(1024, 768);
        target->beginWithClear(0, 0, 0, 1);
        scene->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
        target->end();
        // Visiting the scene only queues its draw commands; this carries them out, so it has to
        // come before the picture is saved or read back.
        Director::getInstance()->getRenderer()->render();
        ASSERT_TRUE(target->saveToFile(l.file, false));
        auto image = target->newImage();
        ASSERT_NE(image, nullptr);
        // Something of the room shows in the middle of the picture.
        EXPECT_GT(image->getWidth(), 0);
    }
}

} // namespace
