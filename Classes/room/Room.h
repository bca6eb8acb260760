// The princess's bedroom that every level builds on its own layer: the room sprites and
// their stacking, the thirteen props, the untidy set (webs, balloons, rubbish), the
// wide-screen adjustment and the decoration variants.
#pragma once

#include <functional>

namespace engine {
class Layer;
class Sprite;
} // namespace engine

enum class RoomLevel { Hidden, Cleaning, Decoration };

struct RoomSprites {
    engine::Sprite* floor = nullptr;
    engine::Sprite* wall = nullptr;
    engine::Sprite* floorLine = nullptr;
    engine::Sprite* carpet = nullptr;
    engine::Sprite* castle = nullptr;
    engine::Sprite* bed = nullptr;
    engine::Sprite* slide = nullptr;
    engine::Sprite* pipe = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* window = nullptr;
    engine::Sprite* curtainStain = nullptr;
    engine::Sprite* curtain = nullptr;
    engine::Sprite* computerTable = nullptr;
    engine::Sprite* laptop = nullptr;
    engine::Sprite* props[14] = {}; // 1 to 13
};

// Called right after the carpet and right after the window are made, so that a level can
// lay its own sprites over them at the same z-order.
struct RoomInserts {
    std::function<void()> afterCarpet;
    std::function<void()> afterWindow;
};

// The room and its props, in their creation order, with the level's z-orders.
RoomSprites buildRoom(engine::Layer* layer, RoomLevel level, const RoomInserts& inserts = {});

struct UntidySprites {
    engine::Sprite* web1 = nullptr;
    engine::Sprite* web2 = nullptr;
    engine::Sprite* balloons[12] = {};    // 1 to 11
    engine::Sprite* balloonPops[12] = {}; // 1 to 11, at scale 0 on their balloons
    engine::Sprite* rubbish[17] = {};     // 1 to 16
};

// The untidy set in two parts, since the hidden-object level puts its own objects between
// the webs and the rest.
void buildSpiderWebs(engine::Layer* layer, UntidySprites& set);
void buildBalloonsAndRubbish(engine::Layer* layer, UntidySprites& set);
inline UntidySprites buildUntidySet(engine::Layer* layer) {
    UntidySprites set;
    buildSpiderWebs(layer, set);
    buildBalloonsAndRubbish(layer, set);
    return set;
}

// Wide screens: the whole layer pressed together towards the middle, the full-screen
// pictures widened again so they still cover the window.
void applyWideScreen(engine::Layer* layer, const RoomSprites& room);

// The decoratable pieces and their six looks.
enum class DecorPiece { Wall, Castle, Floor, Bed, Carpet, Table, Slide, Curtain, ComputerTable };
constexpr int kDecorVariants = 6;
// "Decoration_wall_%d.png" and so on.
const char* decorationPattern(DecorPiece piece);
// Gives the sprite the texture of the variant's picture; position, z-order and scale stay.
void showDecorationVariant(engine::Sprite* sprite, DecorPiece piece, int variant);
engine::Sprite* pieceSprite(const RoomSprites& room, DecorPiece piece);
