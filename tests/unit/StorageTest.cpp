// Files, property lists and the settings store: resolution, malformed input, persistence
// and what a crash in the middle of a flush leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <limits>
#include <thread>

#include "EngineTest.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Value.h"
#include "engine/storage/SettingsStore.h"

using namespace engine;
using enginetest::readFile;
using enginetest::writeFile;

namespace {

class StorageTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets = tempDir() + "assets/";
        FileUtils::getInstance().setSearchPaths({assets});
    }
    std::string assets;
};

TEST_F(StorageTest, NamesResolveThroughSearchPathsInOrder) {
    writeFile(assets + "a.txt", "first");
    writeFile(tempDir() + "more/a.txt", "second");
    writeFile(tempDir() + "more/b.txt", "only here");
    FileUtils::getInstance().addSearchPath(tempDir() + "more");
    EXPECT_EQ(*FileUtils::getInstance().getStringFromFile("a.txt"), "first");
    EXPECT_EQ(*FileUtils::getInstance().getStringFromFile("b.txt"), "only here");
    EXPECT_FALSE(FileUtils::getInstance().getStringFromFile("c.txt").has_value());
}

TEST_F(StorageTest, NoPathOutsideTheSearchPathsIsFormed) {
    writeFile(tempDir() + "secret.txt", "nope");
    writeFile(assets + "ok.txt", "yes");
    auto& files = FileUtils::getInstance();
    EXPECT_EQ(files.fullPathForFilename("../secret.txt"), "");
    EXPECT_EQ(files.fullPathForFilename("sub/../../secret.txt"), "");
    EXPECT_EQ(files.fullPathForFilename(tempDir() + "secret.txt"), "");
    EXPECT_EQ(files.fullPathForFilename(assets + "ok.txt"), assets + "ok.txt");
    EXPECT_EQ(files.writablePathFor("../x"), "");
    EXPECT_EQ(files.writablePathFor("dir/x"), "");
    expectProblem("not writing \"../escape.txt\"");
    EXPECT_FALSE(files.writeFileAtomically("../escape.txt", "x", 1));
    EXPECT_FALSE(std::filesystem::exists(tempDir() + "escape.txt"));
}

TEST_F(StorageTest, PropertyListsReadEveryValueType) {
    writeFile(assets + "all.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>Brisella</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.25</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>blob</key><data>aGk=</data>
  <key>when</key><date>2026-12-22T00:00:00Z</date>
  <key>list</key><array><string>a</string><integer>2</integer><dict><key>k</key><string>v</string></dict></array>
</dict></plist>)");
    ValueMap m = FileUtils::getInstance().getValueMapFromFile("all.plist");
    EXPECT_EQ(m["name"].asString(), "Brisella");
    EXPECT_EQ(m["count"].asInt(), -42);
    EXPECT_DOUBLE_EQ(m["ratio"].asDouble(), 0.25);
    EXPECT_TRUE(m["yes"].asBool());
    EXPECT_FALSE(m["no"].asBool());
    EXPECT_EQ(m["blob"].asData(), (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(m["when"].getType(), Value::Type::Date);
    ASSERT_EQ(m["list"].asValueVector().size(), 3u);
    EXPECT_EQ(m["list"].asValueVector()[2].asValueMap().at("k").asString(), "v");
    EXPECT_TRUE(logs().problems().empty());

    // And they come back the same after writing.
    Value again;
    std::string error;
    ASSERT_TRUE(parsePropertyList(writePropertyList(Value(m)), again, error)) << error;
    EXPECT_EQ(again.asValueMap(), m);
}

TEST_F(StorageTest, MalformedPropertyListsGiveNothingAndOneLineNamingTheFile) {
    expectProblem("property list \"bad.plist\": ");
    expectProblem("property list \"missing.plist\": ");
    struct Case {
        const char* what;
        std::string text;
    };
    std::string deep;
    for (int i = 0; i < 400; ++i) deep += "<array>";
    const Case cases[] = {
        {"unclosed element", "<plist><dict><key>a</key><string>x</dict></plist>"},
        {"key without a value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without a key", "<plist><dict><string>x</string></dict></plist>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>"},
        {"integer out of range", "<plist><dict><key>a</key><integer>99999999999999999999999</integer></dict></plist>"},
        {"no plist element", "<dict><key>a</key><string>x</string></dict>"},
        {"an array where a dictionary is wanted", "<plist><array/></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"binary garbage", std::string("\x00\xff\x13garbage", 10)},
        {"empty file", ""},
        {"nested without end", "<plist>" + deep + "</plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logs().clear();
        writeFile(assets + "bad.plist", c.text);
        ValueMap m = FileUtils::getInstance().getValueMapFromFile("bad.plist");
        EXPECT_TRUE(m.empty());
        ASSERT_EQ(logs().problems().size(), 1u);
        EXPECT_NE(logs().problems()[0].find("\"bad.plist\""), std::string::npos) << logs().problems()[0];
    }
    logs().clear();
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("missing.plist").empty());
    ASSERT_EQ(logs().problems().size(), 1u);
    EXPECT_NE(logs().problems()[0].find("\"missing.plist\""), std::string::npos);
}

TEST_F(StorageTest, KeysNeverWrittenReadAsDefaults) {
    auto& s = SettingsStore::getInstance();
    EXPECT_FALSE(s.getBoolForKey("nothing"));
    EXPECT_EQ(s.getIntegerForKey("nothing"), 0);
    EXPECT_EQ(s.getFloatForKey("nothing"), 0.f);
    EXPECT_EQ(s.getStringForKey("nothing"), "");
}

TEST_F(StorageTest, FlushedValuesSurviveARestartWithTheirTypes) {
    auto& s = SettingsStore::getInstance();
    s.setBoolForKey("IsLocalAppLanguage", true);
    s.setIntegerForKey("SpineResetData", 1003);
    s.setFloatForKey("Scale_Ratio", 0.9f);
    s.setStringForKey("1000", "Girl_1.atlas");
    s.setStringForKey("odd \"name\"", "caf\xc3\xa9");
    ASSERT_TRUE(s.flush());
    s.reload();
    EXPECT_TRUE(s.getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(s.getIntegerForKey("SpineResetData"), 1003);
    EXPECT_FLOAT_EQ(s.getFloatForKey("Scale_Ratio"), 0.9f);
    EXPECT_EQ(s.getStringForKey("1000"), "Girl_1.atlas");
    EXPECT_EQ(s.getStringForKey("odd \"name\""), "caf\xc3\xa9");
}

TEST_F(StorageTest, NumbersThatCannotBeWrittenAreRefusedAndNothingElseIsLost) {
    expectProblem("\"Scale_Ratio\" not stored: ");
    auto& s = SettingsStore::getInstance();
    s.setFloatForKey("Scale_Ratio", 0.9f);
    s.setIntegerForKey("SpineIndex", 3);
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
        s.setFloatForKey("Scale_Ratio", bad);
    EXPECT_EQ(logs().problems().size(), 3u);
    ASSERT_TRUE(s.flush());
    s.reload();
    EXPECT_FLOAT_EQ(s.getFloatForKey("Scale_Ratio"), 0.9f);
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 3);
}

TEST_F(StorageTest, UnflushedValuesAreLostAndOnlyTheLastFlushCounts) {
    auto& s = SettingsStore::getInstance();
    s.setIntegerForKey("a", 1);
    s.flush();
    s.setIntegerForKey("a", 2); // never flushed: a crash now keeps 1
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("a"), 1);
}

TEST_F(StorageTest, AFlushInterruptedBeforeItsRenameLeavesTheOldContents) {
    auto& s = SettingsStore::getInstance();
    s.setIntegerForKey("a", 1);
    s.flush();
    // What a crash between writing aside and renaming leaves: a half-written file aside.
    std::string dir = FileUtils::getInstance().getWritablePath();
    writeFile(dir + "settings.json.tmp-Ab12Cd", "{\"a\": {\"type\": \"int\", \"val");
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("a"), 1);
    EXPECT_TRUE(logs().problems().empty());
    // The next flush replaces the leftover cleanly.
    s.setIntegerForKey("a", 2);
    ASSERT_TRUE(s.flush());
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("a"), 2);
}

TEST_F(StorageTest, TwoWritersAtOnceNeverBreakTheFile) {
    // Two processes of the game (or a game and its Java side) flushing at the same time.
    const std::string a(5000, 'a'), b(7000, 'b');
    std::atomic<int> failures{0};
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 200; ++i)
            if (!FileUtils::getInstance().writeFileAtomically("shared.txt", text.data(), text.size())) ++failures;
    };
    std::thread one(writer, a), two(writer, b);
    one.join();
    two.join();
    EXPECT_EQ(failures, 0);
    std::string now = readFile(FileUtils::getInstance().getWritablePath() + "shared.txt");
    EXPECT_TRUE(now == a || now == b);
    size_t leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(FileUtils::getInstance().getWritablePath()))
        if (e.path().filename().string().find(".tmp") != std::string::npos) ++leftovers;
    EXPECT_EQ(leftovers, 0u);
}

TEST_F(StorageTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    expectProblem("kept aside as \"settings.json.corrupt\"");
    const std::string bad[] = {"not json at all", "[1, 2, 3]", "{\"a\": 5}", "{\"a\": {\"type\": \"int\", \"value\": \"x\"}}",
                               std::string("\x00\x01\x02", 3)};
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        logs().clear();
        std::string dir = FileUtils::getInstance().getWritablePath();
        writeFile(dir + "settings.json", text);
        SettingsStore::getInstance().reload();
        EXPECT_EQ(SettingsStore::getInstance().size(), 0u);
        EXPECT_EQ(readFile(dir + "settings.json.corrupt"), text);
        EXPECT_EQ(logs().problems().size(), 1u);
        // Starting empty does not write over anything until the game writes.
        SettingsStore::getInstance().setIntegerForKey("fresh", 3);
        ASSERT_TRUE(SettingsStore::getInstance().flush());
        SettingsStore::getInstance().reload();
        EXPECT_EQ(SettingsStore::getInstance().getIntegerForKey("fresh"), 3);
        std::filesystem::remove(dir + "settings.json");
    }
}

} // namespace
