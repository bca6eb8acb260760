/*
 * Builds the bedroom out of sprites on a layer the caller supplies, and changes the look of single
 * pieces afterwards. buildRoom lays the furniture first and the props second, with z-orders chosen
 * by level, and returns the sprite pointers in a RoomSprites; the untidy-set builders fill an
 * UntidySprites in the same way. No state is kept between calls, so callers hand those structs
 * back in: pieceSprite picks a sprite out of one, and showDecorationVariant gives it the picture
 * named by decorationPattern. Sprite pointers are tested for null before their methods are called.
 */
#include "room/Room.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {

// z-orders per level: hidden, cleaning, decoration.
struct Piece {
    const char* image;
    float x, y;
    int z[3];
};

// The enumerator order of RoomLevel is the index order of Piece::z: Hidden 0, Cleaning 1,
// Decoration 2. Adding or moving a level means changing every z triple as well.
int levelIndex(RoomLevel level) { return static_cast<int>(level); }

Sprite* make(Layer* layer, const Piece& p, RoomLevel level) {
    return createSprite(layer, p.image, design(p.x, p.y), p.z[levelIndex(level)]);
}

// Indexed by the number in the picture's name, so slot 0 is only a filler. The values are design
// units and pass through design() before use.
const Vec2 kPropPositions[14] = {
    {},         {4, 150},   {79, 155},  {668, 270}, {230, 346}, {366, 217}, {971, 156},
    {926, 150}, {328, 151}, {777, 158}, {521, 179}, {439, 195}, {212, 95},  {42, 287},
};

const Vec2 kBalloonPositions[12] = {
    {},         {888, 579}, {902, 133}, {757, 591}, {973, 563}, {648, 567},
    {326, 456}, {705, 268}, {660, 268}, {578, 565}, {110, 301}, {310, 304},
};

const Vec2 kRubbishPositions[17] = {
    {},         {298, 107}, {541, 561}, {631, 85},  {952, 50}, {951, 179}, {158, 295}, {613, 266}, {415, 123},
    {659, 144}, {810, 57},  {501, 97},  {274, 159}, {95, 109}, {568, 140}, {779, 96},  {713, 89},
};

} // namespace

// Equal z-orders stack in creation order, so the sequence of these calls is part of the picture.
// In Decoration the castle, slide, table and curtain share z 3 with the carpet and lie above it
// only because they are made later.
RoomSprites buildRoom(Layer* layer, RoomLevel level, const RoomInserts& inserts) {
    RoomSprites r;
    r.floor = make(layer, {"Decoration_floor_1.png", 512, 384, {1, 1, 1}}, level);
    r.wall = make(layer, {"Decoration_wall_1.png", 512, 384, {1, 1, 1}}, level);
    r.floorLine = make(layer, {"Decoration_floor-line.png", 547, 203, {1, 1, 1}}, level);
    r.carpet = make(layer, {"Decoration_carpet_1.png", 496, 80, {3, 3, 3}}, level);
    // Calling an empty std::function throws, hence the test. Sprites the insert adds at z 3 land
    // above the carpet and below the window, which is made later at the same z.
    if (inserts.afterCarpet) inserts.afterCarpet();
    r.castle = make(layer, {"Decoration_castle_1.png", 602, 394, {4, 4, 3}}, level);
    // In Decoration the bed drops to z 2, under the carpet; in the other levels both have 3 and
    // the bed, made later, lies above.
    r.bed = make(layer, {"Decoration_bed_1.png", 695, 565, {3, 3, 2}}, level);
    r.slide = make(layer, {"Decoration_slide_1.png", 947, 324, {9, 9, 3}}, level);
    r.pipe = make(layer, {"Decoration_pipe.png", 947, 324, {9, 9, 3}}, level);
    r.table = make(layer, {"Decoration_table_1.png", 662, 198, {9, 9, 3}}, level);
    r.window = make(layer, {"Decoration_window.png", 95, 501, {3, 3, 3}}, level);
    if (inserts.afterWindow) inserts.afterWindow();
    r.curtainStain = make(layer, {"Decoration_curtain_stain.png", 60, 512, {9, 9, 3}}, level);
    r.curtain = make(layer, {"Decoration_curtain_1.png", 60, 512, {9, 9, 3}}, level);
    r.computerTable = make(layer, {"Decoration_computer_table_1.png", 97, 222, {9, 9, 3}}, level);
    r.laptop = make(layer, {"Decoration_laptop.png", 97, 222, {9, 9, 3}}, level);

    // Props share the furniture's z 3 in Decoration; elsewhere 10 lifts them over the highest
    // furniture, which is at 9.
    const int propZ = level == RoomLevel::Decoration ? 3 : 10;
    for (int k = 1; k <= 13; ++k)
        r.props[k] = createSprite(layer, getFormatedString("Decoration_obj_%d.png", k), Vec2::ZERO, propZ);
    // Then each to its place, in prop order.
    for (int k = 1; k <= 13; ++k) {
        if (!r.props[k]) continue;
        Vec2 p = kPropPositions[k];
        // Prop 12 stands 7 units lower in Decoration, at 88 instead of the table's 95.
        if (k == 12 && level == RoomLevel::Decoration) p.y = 88;
        r.props[k]->setPosition(design(p.x, p.y));
        // Shrunk to nothing rather than left out, so the pointer in props[3] is there for a level
        // that wants to scale it up.
        if (k == 3 && level != RoomLevel::Decoration) r.props[k]->setScale(0.f);
        // Replaces propZ in every level: z 2 is above the wall and floor at 1 but under the carpet
        // at 3.
        if (k == 4) r.props[k]->setLocalZOrder(2);
    }
    return r;
}

// In Hidden and Cleaning, z 5 puts the webs over the bed and castle but behind the slide, table
// and curtain at 9.
void buildSpiderWebs(Layer* layer, UntidySprites& set) {
    set.web1 = createSprite(layer, "Cleaning_spider_web_1.png", design(675, 361), 5);
    set.web2 = createSprite(layer, "Cleaning_spider_web_2.png", design(375, 432), 5);
}

// z 12 keeps this part in front of the props, which reach 10.
void buildBalloonsAndRubbish(Layer* layer, UntidySprites& set) {
    for (int k = 1; k <= 11; ++k) {
        Vec2 p = design(kBalloonPositions[k].x, kBalloonPositions[k].y);
        set.balloons[k] = createSprite(layer, getFormatedString("Cleaning_Ballon_%d.png", k), p, 12);
        set.balloonPops[k] = createSprite(layer, getFormatedString("Cleaning_BallonPop_%d.png", k), p, 12);
        if (set.balloonPops[k]) set.balloonPops[k]->setScale(0.f);
    }
    // Every burst waits on its balloon.
    for (int k = 1; k <= 11; ++k)
        if (set.balloonPops[k] && set.balloons[k]) set.balloonPops[k]->setPosition(set.balloons[k]->getPosition());
    for (int k = 1; k <= 16; ++k) {
        Vec2 p = design(kRubbishPositions[k].x, kRubbishPositions[k].y);
        set.rubbish[k] = createSprite(layer, getFormatedString("Cleaning_Trash_%d.png", k), p, 12);
    }
}

void applyWideScreen(Layer* layer, const RoomSprites& room) {
    // The two factors multiply: 0.85 * 1.25 = 1.0625, so the full-screen pictures end a little
    // wider than at scale 1. Both calls set the scale instead of multiplying it, so a second call
    // changes nothing.
    layer->setScaleX(0.85f);
    for (Sprite* s : {room.wall, room.floor, room.floorLine})
        if (s) s->setScaleX(1.25f);
}

const char* decorationPattern(DecorPiece piece) {
    // There is no default case, so a compiler with switch warnings on can point out a new
    // DecorPiece that lacks a pattern.
    switch (piece) {
    case DecorPiece::Wall: return "Decoration_wall_%d.png";
    case DecorPiece::Castle: return "Decoration_castle_%d.png";
    case DecorPiece::Floor: return "Decoration_floor_%d.png";
    case DecorPiece::Bed: return "Decoration_bed_%d.png";
    case DecorPiece::Carpet: return "Decoration_carpet_%d.png";
    case DecorPiece::Table: return "Decoration_table_%d.png";
    case DecorPiece::Slide: return "Decoration_slide_%d.png";
    case DecorPiece::Curtain: return "Decoration_curtain_%d.png";
    case DecorPiece::ComputerTable: return "Decoration_computer_table_%d.png";
    }
    return "";
}

// The variant goes into the pattern as given: Wall with 3 loads "Decoration_wall_3.png". If the
// picture does not load, the sprite keeps its present texture.
void showDecorationVariant(Sprite* sprite, DecorPiece piece, int variant) {
    if (!sprite) return;
    Texture2D* texture =
        Director::getInstance()->getTextureCache()->addImage(getFormatedString(decorationPattern(piece), variant));
    if (texture) sprite->setTexture(texture);
}

// The result is null for a piece whose sprite is missing, which showDecorationVariant accepts and
// ignores.
Sprite* pieceSprite(const RoomSprites& room, DecorPiece piece) {
    switch (piece) {
    case DecorPiece::Wall: return room.wall;
    case DecorPiece::Castle: return room.castle;
    case DecorPiece::Floor: return room.floor;
    case DecorPiece::Bed: return room.bed;
    case DecorPiece::Carpet: return room.carpet;
    case DecorPiece::Table: return room.table;
    case DecorPiece::Slide: return room.slide;
    case DecorPiece::Curtain: return room.curtain;
    case DecorPiece::ComputerTable: return room.computerTable;
    }
    return nullptr;
}
