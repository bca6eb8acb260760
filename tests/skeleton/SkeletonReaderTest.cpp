// Reading atlases and JSON skeletons: the lists in file order, the scale, and the one
// assertion line (and no data at all) for every kind of broken file.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTest.h"
#include "SkeletonFixture.h"
#include "engine/skeleton/SkeletonData.h"

using namespace engine;
using skeletontest::heroWith;
using skeletontest::kAtlas;
using skeletontest::kJson;

namespace {

// Checks reading at three levels: Atlas::createFromText on text in memory, SkeletonJson on text
// with an atlas at hand, and loadSkeletonData, which takes both files from disk. The plain tests
// compare what was read with numbers worked out from the fixture texts kAtlas and kJson. The
// faulty ones swap a piece of those texts, write the result with writeHero and look at two things
// together, the returned data and the log. writeHero has to run before loadSkeletonData, as it
// also makes the test's folder a search path for the bare file names. The last test feeds in cut
// and altered texts in bulk and accepts either outcome, provided data and log agree.
class SkeletonReaderTest : public enginetest::EngineTest {};

TEST_F(SkeletonReaderTest, AtlasPagesAndRegions) {
    std::string error;
    // kAtlas opens with a line break, so the page name is found after a blank line. The second
    // argument is put in front of the page's name to form its path and leaves the name alone.
    auto atlas = Atlas::createFromText(kAtlas, "chars/", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->getPages().size(), 1u);
    const AtlasPage& page = atlas->getPages()[0];
    EXPECT_EQ(page.name, "hero.png");
    EXPECT_EQ(page.path, "chars/hero.png");
    EXPECT_EQ(page.width, 16);
    EXPECT_EQ(page.height, 16);
    ASSERT_EQ(atlas->getRegions().size(), 3u);
    EXPECT_EQ(atlas->getRegions()[0].name, "body");
    EXPECT_EQ(atlas->getRegions()[2].name, "hat");

    const AtlasRegion* head = atlas->findRegion("head");
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->rotate);
    EXPECT_EQ(head->x, 8);
    EXPECT_EQ(head->y, 0);
    // Width and height are kept as the file gives them, the footprint on the page; only
    // pictureWidth() and pictureHeight() swap them for a turned region.
    EXPECT_EQ(head->width, 8);
    EXPECT_EQ(head->height, 4);
    // Turned for packing: the picture itself stands upright, 4 wide and 8 high.
    EXPECT_EQ(head->pictureWidth(), 4);
    EXPECT_EQ(head->pictureHeight(), 8);
    EXPECT_EQ(atlas->findRegion("Head"), nullptr);
}

TEST_F(SkeletonReaderTest, TwoPagesEachWithItsRegions) {
    // The blank line ends the first page, so "b.png" is taken as a new page and not as a third
    // region.
    auto atlas = Atlas::createFromText("a.png\nsize: 4,4\none\n  xy: 0, 0\n  size: 2, 2\n\n"
                                       "b.png\nsize: 8,8\ntwo\n  xy: 1, 1\n  size: 3, 3\n",
                                       "");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    // A region holds its page as an index into getPages(), counted from 0.
    EXPECT_EQ(atlas->findRegion("one")->page, 0);
    EXPECT_EQ(atlas->findRegion("two")->page, 1);
    EXPECT_EQ(atlas->getPages()[1].path, "b.png");
}

TEST_F(SkeletonReaderTest, ListsKeepFileOrderWithDurations) {
    skeletontest::writeHero(tempDir());
    auto data = loadSkeletonData("hero.json", "hero.atlas", 1.f);
    ASSERT_TRUE(data);
    EXPECT_TRUE(logs().problems().empty());
    EXPECT_EQ(data->getName(), "Hero");

    std::vector<std::string> bones, slots, anims;
    for (auto& b : data->getBones()) bones.push_back(b.name);
    for (auto& s : data->getSlots()) slots.push_back(s.name);
    for (auto& a : data->getAnimations()) anims.push_back(a.getName());
    EXPECT_EQ(bones, (std::vector<std::string>{"root", "hip", "arm"}));
    EXPECT_EQ(slots, (std::vector<std::string>{"body", "head", "hat"}));
    // Not alphabetical: the file's order.
    EXPECT_EQ(anims, (std::vector<std::string>{"Idle", "Tap", "Walk", "Spin"}));

    // The duration is the last key of any timeline (Tap: the translate key at 0.5).
    EXPECT_FLOAT_EQ(data->findAnimation("Idle")->getDuration(), 2.f);
    EXPECT_FLOAT_EQ(data->findAnimation("Tap")->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(data->findAnimation("Walk")->getDuration(), 1.f);
    EXPECT_EQ(data->findAnimation("tap"), nullptr);

    // Missing fields take their setup defaults; a missing size is the region's own.
    const SlotData* hat = data->findSlot("hat");
    ASSERT_TRUE(hat);
    EXPECT_TRUE(hat->attachment.empty());
    // The slot shows nothing at setup, yet its skin still lists one attachment. That entry is an
    // empty object, so its width of 4 comes from the atlas region.
    ASSERT_EQ(hat->attachments.size(), 1u);
    EXPECT_FLOAT_EQ(hat->attachments[0].width, 4.f);
    EXPECT_EQ(data->findBone("arm")->scaleX, 1.f);
    EXPECT_FLOAT_EQ(hat->color.r, 1.f);
    EXPECT_FLOAT_EQ(hat->color.g, 0.f);
    // The colour text is ff000080, and its last byte 0x80 is 128 of 255.
    EXPECT_NEAR(hat->color.a, 128 / 255.f, 1e-6);
    const SlotData* head = data->findSlot("head");
    // The attachment is looked up as "head2", but its "name" field points it at the region "hat".
    // Comparing pointers also shows that it refers into the atlas the data itself holds, not to a
    // copy of the region.
    EXPECT_EQ(head->findAttachment("head2")->region, data->getAtlas()->findRegion("hat"));
}

TEST_F(SkeletonReaderTest, ScaleMultipliesPositionsLengthsAndSizesButNotBoneScales) {
    skeletontest::writeHero(tempDir());
    auto data = loadSkeletonData("hero.json", "hero.atlas", 2.f);
    ASSERT_TRUE(data);
    const BoneData* hip = data->findBone("hip");
    EXPECT_FLOAT_EQ(hip->x, 20.f);
    EXPECT_FLOAT_EQ(hip->y, 40.f);
    EXPECT_FLOAT_EQ(hip->length, 24.f);
    // A bone's scale is a ratio and its rotation an angle, so both stay as in the file, while x
    // goes from 10 to 20 and length from 12 to 24.
    EXPECT_FLOAT_EQ(hip->scaleX, 2.f);
    EXPECT_FLOAT_EQ(hip->rotation, 90.f);
    const RegionAttachment* head2 = data->findSlot("head")->findAttachment("head2");
    EXPECT_FLOAT_EQ(head2->x, 2.f);
    EXPECT_FLOAT_EQ(head2->width, 8.f);
    // Translate keys are positions too.
    const Timeline& tapMove = data->findAnimation("Tap")->getTimelines()[0];
    // Tap has several timelines of different kinds, so the type is made sure of before the values
    // are read as positions.
    ASSERT_EQ(tapMove.type, Timeline::Type::Translate);
    // Key 1, first value: the file's x of 10 times the scale 2.
    EXPECT_FLOAT_EQ(tapMove.values[1][0], 20.f);
}

// The texts are std::string because heroWith returns a new string for each case; what is a literal
// and also becomes the test's name.
struct BadFile {
    const char* what;
    std::string json;
    std::string atlas;
    std::string line; // the single assertion line expected
};
// GoogleTest finds this through the argument's type, so a failure shows the short label instead of
// the raw contents of the case.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

// Built on EngineTest and not on HeroTest, whose SetUp already loads an intact hero.
class SkeletonBadFileTest : public enginetest::EngineTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SkeletonBadFileTest, OneAssertionLineAndNoData) {
    const BadFile& c = GetParam();
    expectProblem(c.line);
    skeletontest::writeHero(tempDir(), c.json, c.atlas);
    auto data = loadSkeletonData("hero.json", "hero.atlas", 1.f);
    EXPECT_EQ(data, nullptr);
    // The whole list is compared, so a second line for the same fault fails too. When heroWith
    // does not find its text it returns a message that is not JSON, which shows up here as a
    // different line in the cases expecting any other fault.
    EXPECT_EQ(logs().problems(), std::vector<std::string>{c.line});
}

// Shared by the atlas cases: the log tells that the atlas was at fault, not where, whereas faults
// within the JSON structure name the bone, slot or key.
const std::string kAtlasError = "A/assert: Error reading atlas file.";

// heroWith replaces the first match only, so the order within kJson matters: "x": 10 stands in the
// hip first and again in Tap's translate keys, and the expected line names the hip. Key numbers in
// the lines count from 0: Idle's times become 0, 1, 0.5, so key 2 is the one going backwards. The
// region outside its page would reach from 2 to 10 on a page 4 wide.
INSTANTIATE_TEST_SUITE_P(
    Files, SkeletonBadFileTest,
    ::testing::Values(
        BadFile{"AtlasEmpty", kJson, "", kAtlasError},
        BadFile{"AtlasRegionWithoutPosition", kJson, "hero.png\nsize: 16,16\nbody\n  size: 8, 8\n", kAtlasError},
        BadFile{"AtlasBadNumber", kJson, "hero.png\nbody\n  xy: 0, zero\n  size: 8, 8\n", kAtlasError},
        BadFile{"AtlasRegionOutsidePage", kJson, "hero.png\nsize: 4,4\nbody\n  xy: 2, 2\n  size: 8, 8\n", kAtlasError},
        BadFile{"AtlasStartsWithProperty", kJson, "size: 4,4\n", kAtlasError},
        BadFile{"NotJson", "{ \"bones\": [ ", kAtlas, "A/assert: hero.json: not valid JSON"},
        BadFile{"NaN", heroWith("\"x\": 10", "\"x\": NaN"), kAtlas, "A/assert: hero.json: not valid JSON"},
        BadFile{"TopLevelArray", "[]", kAtlas, "A/assert: hero.json: the skeleton file must be an object"},
        BadFile{"NoBones", "{}", kAtlas, "A/assert: hero.json: no bones"},
        BadFile{"UnknownParent", heroWith("\"parent\": \"hip\"", "\"parent\": \"Hip\""), kAtlas,
                "A/assert: hero.json: bone 'arm': parent bone not found: Hip"},
        BadFile{"SlotOnUnknownBone", heroWith("\"bone\": \"hip\"", "\"bone\": \"leg\""), kAtlas,
                "A/assert: hero.json: slot 'body': bone not found: leg"},
        BadFile{"WrongType", heroWith("\"x\": 10", "\"x\": \"10\""), kAtlas,
                "A/assert: hero.json: bone 'hip': x must be a number"},
        BadFile{"BoolForNumber", heroWith("\"scaleX\": 2", "\"scaleX\": true"), kAtlas,
                "A/assert: hero.json: bone 'hip': scaleX must be a number"},
        BadFile{"HugeNumber", heroWith("\"x\": 10", "\"x\": 1e300"), kAtlas,
                "A/assert: hero.json: bone 'hip': x is out of range"},
        BadFile{"BonesNotAList", "{ \"bones\": { } }", kAtlas, "A/assert: hero.json: bones must be an array"},
        BadFile{"BadColour", heroWith("\"ff000080\"", "\"red\""), kAtlas,
                "A/assert: hero.json: slot 'hat': colour 'red' is not RRGGBBAA"},
        BadFile{"TimeGoesBackwards", heroWith("{ \"time\": 2, \"angle\": 0 }", "{ \"time\": 0.5, \"angle\": 0 }"),
                kAtlas, "A/assert: hero.json: animation 'Idle' bone 'hip' rotate key 2: time goes backwards"},
        BadFile{"RegionMissingFromAtlas", heroWith("\"name\": \"hat\", \"x\"", "\"name\": \"cap\", \"x\""), kAtlas,
                "A/assert: hero.json: attachment 'head2' of slot 'head': region not found in atlas: cap"},
        BadFile{"UnknownAttachmentKey", heroWith("\"name\": \"head2\"", "\"name\": \"head3\""), kAtlas,
                "A/assert: hero.json: animation 'Tap' slot 'head' attachment key 1: attachment not found in skin: "
                "head3"},
        BadFile{"UnknownTimeline",
                heroWith("\"rotate\": [ { \"time\": 0, \"angle\": 45 }", "\"turn\": [ { \"time\": 0, \"angle\": 45 }"),
                kAtlas, "A/assert: hero.json: animation 'Spin' bone 'hip': unknown timeline 'turn'"},
        BadFile{"AnimatedUnknownBone", heroWith("\"Walk\": { \"bones\": { \"hip\"", "\"Walk\": { \"bones\": { \"leg\""),
                kAtlas, "A/assert: hero.json: animation 'Walk': bone not found: leg"},
        BadFile{"KeysNotAList",
                heroWith("\"translate\": [ { \"time\": 0 }, { \"time\": 1, \"x\": 30 } ]", "\"translate\": 3"), kAtlas,
                "A/assert: hero.json: animation 'Walk' bone 'hip' translate must be an array"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

TEST_F(SkeletonReaderTest, MissingFilesHaveTheirOwnLines) {
    expectProblem("Error reading atlas file.");
    expectProblem("Error reading skeleton data file.");
    skeletontest::writeHero(tempDir());
    // The other file of each pair is present, so each load can fail for one reason only.
    EXPECT_EQ(loadSkeletonData("hero.json", "nobody.atlas", 1.f), nullptr);
    EXPECT_EQ(loadSkeletonData("nobody.json", "hero.atlas", 1.f), nullptr);
    EXPECT_EQ(logs().problems(), (std::vector<std::string>{"A/assert: Error reading atlas file.",
                                                           "A/assert: Error reading skeleton data file."}));
}

TEST_F(SkeletonReaderTest, ReaderRejectsABadScaleAndWorksWithoutFiles) {
    auto atlas = Atlas::createFromText(kAtlas, "");
    ASSERT_TRUE(atlas);
    // The reader gets a plain pointer and the test keeps the atlas. Declared first, the atlas is
    // destroyed last, after the reader and the data whose attachments point into it.
    SkeletonJson reader(atlas.get());
    reader.setScale(0.f);
    EXPECT_EQ(reader.readSkeletonData(kJson), nullptr);
    EXPECT_EQ(reader.getError(), "scale must be above 0");
    // The same reader is used again after its failure: a good read must leave the error empty, not
    // keep the earlier text.
    reader.setScale(0.5f);
    auto data = reader.readSkeletonData(kJson);
    ASSERT_TRUE(data);
    EXPECT_TRUE(reader.getError().empty());
    EXPECT_FLOAT_EQ(data->findBone("hip")->x, 5.f);
    // The reader and the atlas classes report through their results only.
    EXPECT_TRUE(logs().problems().empty());
}

} // namespace

namespace {

// Whatever a damaged file holds, the load gives complete data or nothing and one line.
void expectDataOrOneLine(engine::LogCapture& log, const std::string& dir, const std::string& json,
                         const std::string& atlas, const std::string& what) {
    skeletontest::writeHero(dir, json, atlas);
    // Many loads share one log, so it is emptied right before each load for the count below to
    // cover this one alone.
    log.clear();
    auto data = loadSkeletonData("hero.json", "hero.atlas", 1.f);
    // Damage need not be fatal: a changed letter in the skeleton's name still reads well. Both
    // outcomes are therefore allowed, but loaded data must come without a log line.
    if (data) {
        EXPECT_TRUE(log.problems().empty()) << what;
        // Whatever was read hangs together.
        for (const SlotData& s : data->getSlots()) {
            // The cast turns a negative index into a huge one, so a single comparison covers both
            // ends of the range.
            ASSERT_LT(static_cast<size_t>(s.bone), data->getBones().size()) << what;
            for (const RegionAttachment& a : s.attachments) ASSERT_TRUE(a.region && a.page) << what;
        }
    } else {
        // This has to stop the helper on a mismatch, or the next line would index an empty list.
        // It leaves the helper only; the calling loop goes on with the next damaged text.
        ASSERT_EQ(log.problems().size(), 1u) << what;
        // rfind with position 0 can match at the very start only, which makes this a "begins with"
        // test.
        EXPECT_EQ(log.problems()[0].rfind("A/assert: ", 0), 0u) << what;
    }
}

TEST_F(SkeletonReaderTest, DamagedFilesNeverGivePartialData) {
    // Each failed load is checked above for its single assertion line.
    expectProblem("A/assert: ");
    const std::string json = kJson, atlas = kAtlas;
    // Starts with the empty text and never reaches the whole one, as n stays below the size.
    for (size_t n = 0; n < json.size(); n += 7)
        expectDataOrOneLine(logs(), tempDir(), json.substr(0, n), atlas, "json cut at " + std::to_string(n));
    for (size_t n = 0; n < atlas.size(); n += 3)
        expectDataOrOneLine(logs(), tempDir(), json, atlas.substr(0, n), "atlas cut at " + std::to_string(n));
    // Mostly characters with a meaning in one of the two formats, so a swap tends to upset
    // structure or numbers. The choice follows from the offset, which makes each run the same.
    // With 14 characters and steps of 5 the JSON loop gets round to all of them; the atlas loop,
    // in steps of 2, uses every second one.
    const std::string swaps = "\"9-.e{}[],: x\n";
    for (size_t i = 0; i < json.size(); i += 5) {
        // A fresh copy each round keeps the damage to one byte, so the offset in the message is
        // enough to repeat a failure.
        std::string s = json;
        s[i] = swaps[i % swaps.size()];
        expectDataOrOneLine(logs(), tempDir(), s, atlas, "json byte " + std::to_string(i));
    }
    for (size_t i = 0; i < atlas.size(); i += 2) {
        std::string s = atlas;
        s[i] = swaps[i % swaps.size()];
        expectDataOrOneLine(logs(), tempDir(), json, s, "atlas byte " + std::to_string(i));
    }
}

} // namespace
