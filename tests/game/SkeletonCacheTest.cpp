// The skeleton data cache: files parsed once per atlas name and process, the stored
// bookkeeping, and what happens past the table's end.
#include "GameTest.h"

#include <filesystem>

#include "app/Globals.h"
#include "app/SkeletonCache.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "toolkit/Factories.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Loads skeletons through the game's helpers and checks which data each node ends up with and what
// gets recorded about it. An atlas name met for the first time takes the next index: its parsed
// data goes into mydata at that index, and the settings store gets a flag, the index and a
// numbered entry holding the name. A later load under a registered name is answered from mydata.
// The numbered entries tell the reset which names to clear, so the tests follow both counters as
// well as the data pointers.
class SkeletonCacheTest : public GameTest {
protected:
    // The reset puts SpineIndex back to 1. The indices expected in the tests count from there, so
    // a record left over from an earlier load would shift them.
    void SetUp() override {
        GameTest::SetUp();
        resetSkeletonCacheRecords(); // as launch leaves the records
    }
    SettingsStore& store() { return SettingsStore::getInstance(); }
};

TEST_F(SkeletonCacheTest, TheFirstNodeParsesAndRegistersItsAtlas) {
    Layer* layer = runLayer();
    SkeletonNode* girl = createSkeletonAnimation(layer, "Girl_1.json", "Girl_1.atlas", 1.f, Vec2(), 0);
    ASSERT_NE(girl, nullptr);
    ASSERT_TRUE(girl->hasSkeletonData());
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_Girl_1.atlas"));
    EXPECT_EQ(store().getIntegerForKey("SpineDataIndexNumber_Girl_1.atlas"), 1);
    // SpineIndex is the next free index, not the number of entries: one registration moves it from
    // 1 to 2.
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 2);
    // Names are listed under number keys from 1000 up, and SpineResetData holds the next free key.
    // Index n is listed under 999 + n, so the first name is at 1000 and the counter reads 1001.
    EXPECT_EQ(store().getStringForKey("1000"), "Girl_1.atlas");
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1001);
    EXPECT_EQ(mydata[1], girl->getSkeletonData());
    EXPECT_EQ(logs().count("Created From Cache Animations"), 0u);
}

TEST_F(SkeletonCacheTest, LaterNodesShareTheDataWithoutReadingFiles) {
    // The first load reads from a copy of the character that is then taken away.
    std::string copy = tempDir() + "copy/";
    fs::create_directories(copy);
    for (const char* f : {"Girl_1.json", "Girl_1.atlas", "Girl_1.png"}) fs::copy_file(assetsDir() + "/" + f, copy + f);
    // This replaces the whole search list, so the files come from the copy. Once that is deleted a
    // second parse would find nothing, and the second node can get its data only from the cache.
    FileUtils::getInstance().setSearchPaths({copy});
    Layer* layer = runLayer();
    SkeletonNode* first = createSkeletonAnimation(layer, "Girl_1.json", "Girl_1.atlas", 1.f, Vec2(), 0);
    fs::remove_all(copy);

    SkeletonNode* second = createSkeletonAnimation(layer, "Girl_1.json", "Girl_1.atlas", 1.f, Vec2(), 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getSkeletonData(), first->getSkeletonData());
    EXPECT_TRUE(logs().contains("D/engine: Girl_1.atlas Created From Cache Animations "));
    // A cache hit takes no index, so the counter stays where the first load left it.
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 2);

    // After a scene change the data is still there for the next node.
    Director::getInstance()->replaceScene(Scene::create());
    // The change of scene needs frames to happen. The first two nodes leave with their scene, so
    // the data has to outlive the nodes that used it.
    step(2);
    SkeletonNode* third = createCachedSkeleton("Girl_1.json", "Girl_1.atlas", 1.f);
    EXPECT_EQ(third->getSkeletonData(), mydata[1]);
}

TEST_F(SkeletonCacheTest, TheAtlasNameAloneIsTheKey) {
    SkeletonNode* c1 = createCachedSkeleton("C1.json", "C1.atlas", 1.f);
    // The lookup ignores the json name and the scale: "C1.atlas" is already registered, so this
    // node gets C1's data. Two different skeletons therefore need different atlas names.
    SkeletonNode* other = createCachedSkeleton("C2.json", "C1.atlas", 2.f); // another skeleton, same atlas
    EXPECT_EQ(other->getSkeletonData(), c1->getSkeletonData());
    EXPECT_EQ(other->getSkeletonData()->getName(), c1->getSkeletonData()->getName());
}

TEST_F(SkeletonCacheTest, TheFiveCharactersTakeIndicesOneToFive) {
    const char* names[] = {"Girl_1", "Girl_2", "Girl_3", "C1", "C2"};
    // The second round repeats the names, so ten loads leave five records: SpineIndex is 1 + 5 =
    // 6, SpineResetData is 1000 + 5 = 1005, and the last name sits at 1004.
    for (int round = 0; round < 2; ++round)
        for (const char* n : names) createCachedSkeleton(std::string(n) + ".json", std::string(n) + ".atlas", 1.f);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 6);
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1005);
    for (int i = 1; i <= 5; ++i) EXPECT_NE(mydata[i], nullptr) << i;
    EXPECT_EQ(mydata[6], nullptr);
    EXPECT_EQ(store().getStringForKey("1004"), "C2.atlas");
}

TEST_F(SkeletonCacheTest, UnreadableFilesGiveAnEmptyNodeAndNoRecord) {
    expectProblem("Error reading atlas file.");
    expectProblem("Broken.json: not valid JSON");
    SkeletonNode* node = createCachedSkeleton("nothing.json", "nothing.atlas", 1.f);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->hasSkeletonData());
    EXPECT_TRUE(logs().contains("A/assert: Error reading atlas file."));
    // A failed load returns a node without data rather than null, sets no flag and uses up no
    // index.
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_nothing.atlas"));
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    EXPECT_FLOAT_EQ(GetAnimationDuration(node, "Idle"), 0.f);

    enginetest::writeFile(tempDir() + "bad/Broken.json", "{ not json");
    // The atlas is a good one, so the failure comes from the JSON alone.
    fs::copy_file(assetsDir() + "/C1.atlas", tempDir() + "bad/Broken.atlas");
    FileUtils::getInstance().addSearchPath(tempDir() + "bad");
    // Drops the entries of the missing atlas, so that the one problem counted below belongs to the
    // broken JSON.
    logs().clear();
    SkeletonNode* broken = createCachedSkeleton("Broken.json", "Broken.atlas", 1.f);
    EXPECT_FALSE(broken->hasSkeletonData());
    EXPECT_EQ(logs().problems().size(), 1u);
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_Broken.atlas"));
}

TEST_F(SkeletonCacheTest, PastTheTableNamesAreParsedEachTimeAndNotRegistered) {
    std::string dir = tempDir() + "many/";
    fs::create_directories(dir);
    fs::copy_file(assetsDir() + "/C1.json", dir + "C1.json");
    fs::copy_file(assetsDir() + "/C1.png", dir + "C1.png");
    FileUtils::getInstance().addSearchPath(dir);
    for (int i = 0; i < 201; ++i) fs::copy_file(assetsDir() + "/C1.atlas", dir + "a" + std::to_string(i) + ".atlas");

    // The same json serves for all of them, since the atlas name alone makes an entry. Names a0 to
    // a198 take indices 1 to 199 and keys 1000 to 1198.
    for (int i = 0; i < 199; ++i) createCachedSkeleton("C1.json", "a" + std::to_string(i) + ".atlas", 1.f);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 200);
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1199);
    EXPECT_NE(mydata[199], nullptr);

    // This is the 200th name, with the table full. The node still gets its data, but no flag is
    // set and neither counter moves.
    SkeletonNode* extra = createCachedSkeleton("C1.json", "a199.atlas", 1.f);
    ASSERT_TRUE(extra->hasSkeletonData());
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_a199.atlas"));
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 200);
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1199);
    SkeletonNode* again = createCachedSkeleton("C1.json", "a199.atlas", 1.f);
    EXPECT_NE(again->getSkeletonData(), extra->getSkeletonData()); // parsed afresh

    // The next launch clears every listed name and stops there.
    resetSkeletonCacheRecords();
    // These are the first and last listed names, at keys 1000 and 1198, so both ends of the list
    // are seen to be cleared.
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_a0.atlas"));
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_a198.atlas"));
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
}

} // namespace
