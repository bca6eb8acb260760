// The asset pack fits the layout: full-screen pictures, panels wide enough for their slots
// and buttons, and everything a child touches at least 60 design units across.
#include "GameTest.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "room/Room.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {

// Checks the numbers in manifest.json against the distances and limits the game's layout needs.
// SetUp parses the manifest afresh for each test, and size() looks up a picture's recorded width
// and height without opening the image, so four of the tests judge the manifest alone. The room
// test also builds the real room sprites and compares their positions with the manifest's.
class AssetLayoutTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto text = FileUtils::getInstance().getStringFromFile("manifest.json");
        ASSERT_TRUE(text.has_value());
        // With exceptions turned off, bad JSON gives a discarded value, which the next line turns
        // into a fatal failure; the test body is then not run.
        manifest = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(manifest.is_discarded());
    }
    // An unknown picture fails the test but does not stop it, so one run can report several
    // missing names. The zero size returned would pass an "at most" check; the failure recorded
    // here still counts.
    Size size(const std::string& picture) {
        const auto& p = manifest["pictures"];
        if (!p.contains(picture)) {
            ADD_FAILURE() << picture << " is not in the manifest";
            return Size::ZERO;
        }
        return Size(p[picture]["width"].get<float>(), p[picture]["height"].get<float>());
    }
    nlohmann::json manifest;
};

// The floor and the wall are full-screen pictures in every look, and one picture each.
TEST_F(AssetLayoutTest, TheFloorAndTheWallFillTheScreenInEveryLook) {
    for (int v = 1; v <= 6; ++v) {
        EXPECT_EQ(size(getFormatedString("Decoration_floor_%d.png", v)), Size(1024, 768));
        EXPECT_EQ(size(getFormatedString("Decoration_wall_%d.png", v)), Size(1024, 768));
        // Asks contains() directly, because absence is the passing case here and size() would
        // record it as a failure.
        EXPECT_FALSE(manifest["pictures"].contains(getFormatedString("Decoration_wall_foot_%d.png", v)));
    }
}

// Every room sprite of every level sits where the pack's pictures are drawn for it (the
// generator's layout in the manifest), but for the one difference a level makes on purpose:
// prop 12 is 7 units lower in the decoration level.
TEST_F(AssetLayoutTest, TheRoomSitsWhereItsPicturesAreDrawnForIt) {
    const auto& layout = manifest["room"];
    ASSERT_TRUE(layout.is_object());
    std::map<std::string, Vec2> drawnAt;
    // Flattens the five groups into one map by file name, so a name listed twice keeps its later
    // position. The layout is const and indexing cannot add a missing group: all five must be
    // there.
    for (const char* group : {"pieces", "props", "webs", "balloons", "rubbish"})
        for (const auto& [file, xy] : layout[group].items())
            drawnAt[file] = Vec2(xy[0].get<float>(), xy[1].get<float>());
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (RoomLevel level : {RoomLevel::Hidden, RoomLevel::Cleaning, RoomLevel::Decoration}) {
        SCOPED_TRACE(int(level));
        Layer* layer = Layer::create();
        RoomSprites room = buildRoom(layer, level);
        std::vector<Sprite*> sprites = {room.floor,        room.wall,    room.floorLine,     room.carpet, room.castle,
                                        room.bed,          room.slide,   room.pipe,          room.table,  room.window,
                                        room.curtainStain, room.curtain, room.computerTable, room.laptop};
        // Props are numbered from 1, so slot 0 is skipped and the end pointer is one past prop 13.
        // The balloons (1 to 11) and rubbish (1 to 16) below follow the same rule.
        sprites.insert(sprites.end(), room.props + 1, room.props + 14);
        if (level != RoomLevel::Decoration) {
            UntidySprites set = buildUntidySet(layer);
            sprites.insert(sprites.end(), {set.web1, set.web2});
            sprites.insert(sprites.end(), set.balloons + 1, set.balloons + 12);
            sprites.insert(sprites.end(), set.rubbish + 1, set.rubbish + 17);
        }
        for (Sprite* s : sprites) {
            ASSERT_TRUE(s);
            const std::string key = cache->getKeyForTexture(s->getTexture());
            // Keeps what follows the last slash: "a/b.png" gives "b.png". Without a slash, npos +
            // 1 wraps to 0 and the whole key stays.
            const std::string file = key.substr(key.find_last_of('/') + 1);
            // Must come before the lookup below, where operator[] would quietly add an unknown
            // file at the default position.
            ASSERT_TRUE(drawnAt.count(file)) << file << " is not in the manifest's room";
            Vec2 want = drawnAt[file];
            // Changes a copy, so the map keeps the drawn position.
            if (file == "Decoration_obj_12.png" && level == RoomLevel::Decoration) want.y -= 7;
            EXPECT_EQ(s->getPosition(), design(want.x, want.y)) << file;
        }
    }
}

TEST_F(AssetLayoutTest, EverythingAChildTouchesIsAtLeastSixtyUnitsAcross) {
    std::vector<std::string> touched = {"setting_menu.png", "setting_next.png",  "MS_play.png",
                                        "MS_setting.png",   "MS_share.png",      "setting_sound_on.png",
                                        "MS_vocal-on.png",  "play_portrait.png", "EP_NO.png",
                                        "EP_YES.png",       "PopUp_Close.png"};
    for (int k = 1; k <= 7; ++k) touched.push_back(getFormatedString("HiddenObject_%d.png", k));
    for (int k = 1; k <= 11; ++k) touched.push_back(getFormatedString("Cleaning_Ballon_%d.png", k));
    for (int k = 1; k <= 16; ++k) touched.push_back(getFormatedString("Cleaning_Trash_%d.png", k));
    for (int k = 1; k <= 9; ++k) touched.push_back(getFormatedString("Decoration_Panel_%d.png", k));
    for (int k = 0; k <= 10; ++k) touched.push_back(getFormatedString("Language_%d.png", k));
    for (const char* h : {"Cleaning_Hint_Hand.png", "Cleaning_Hint_Broom.png", "Cleaning_Hint_Spray.png",
                          "Cleaning_Hint_wiper.png", "Cleaning_Hint_dusting.png"})
        touched.push_back(h);
    for (const auto& name : touched) {
        Size s = size(name);
        // The shorter side decides: a 200 by 59 picture fails.
        EXPECT_GE(std::min(s.width, s.height), 60.f) << name;
    }
}

TEST_F(AssetLayoutTest, PanelsHoldTheirSlotsAndButtonsAtTheirSpacings) {
    // Hidden-object slots at x 150 ... 900 in the panel, 70 to 200 apart.
    Size panel = size("HiddenObject_Panel.png");
    float slotWidth = 0;
    for (int k = 1; k <= 7; ++k)
        slotWidth = std::max(slotWidth, size(getFormatedString("HiddenObject_Panel_shadow_%d.png", k)).width);
    // The last slot is centred at x 900, so half its width must still fit: a slot 70 wide needs a
    // panel of at least 935.
    EXPECT_GE(panel.width, 900 + slotWidth / 2);
    // Slots 70 apart at their closest reach 35 to each side before they overlap.
    EXPECT_LE(slotWidth, 70.f);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(size(getFormatedString("HiddenObject_Panel_shadow_%d.png", k)),
                  size(getFormatedString("HiddenObject_Panel_%d.png", k)));

    // Decoration buttons at x 70 ... 950, 110 apart.
    Size deco = size("Decoration_panel.png");
    float buttonWidth = 0;
    for (int k = 1; k <= 9; ++k)
        buttonWidth = std::max(buttonWidth, size(getFormatedString("Decoration_Panel_%d.png", k)).width);
    // As above: a button 110 wide, centred at 950, needs a panel of at least 1005.
    EXPECT_GE(deco.width, 950 + buttonWidth / 2);
    EXPECT_LE(buttonWidth, 110.f);
}

TEST_F(AssetLayoutTest, TheSixLooksOfAPieceShareItsSize) {
    for (const char* piece : {"castle", "bed", "carpet", "table", "slide", "curtain", "computer_table"}) {
        // Look 1 is the yardstick; if it is missing, its zero size makes the other five fail too.
        Size first = size(std::string("Decoration_") + piece + "_1.png");
        for (int v = 2; v <= 6; ++v)
            EXPECT_EQ(size(getFormatedString((std::string("Decoration_") + piece + "_%d.png").c_str(), v)), first)
                << piece << " " << v;
    }
}

} // namespace
