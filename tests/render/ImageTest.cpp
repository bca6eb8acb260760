// Pictures without any GL: PNG round trips, sizes from files, and bad files.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using rendertest::Pixel;

namespace {

// Checks how pictures are encoded, decoded and measured when there is no GL context, from Image up
// through TextureCache, Sprite and Animate. The fixture puts the temporary directory on the search
// paths, so a test writes a file there by full path and loads it back by bare name. Results are
// judged by pixels, by content size and by the log. Tests that provoke a failure name the expected
// message before the call, and where they count log lines they clear the log just before the step
// being counted. The premultiplying test needs no files and runs without the fixture.
class ImageFiles : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // tempDir() ends with a separator, as the tests join names straight onto it.
        FileUtils::getInstance().addSearchPath(tempDir());
    }
    // The bytes stay in memory so that a test can cut or patch them before writing them out.
    std::vector<uint8_t> validPng(int w, int h) {
        Image img(w, h);
        img.fill({10, 20, 30, 255});
        return img.encodePng(true);
    }
    // Copying by iterators keeps zero bytes, which a C string would end at; an empty vector gives
    // an empty file.
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        enginetest::writeFile(tempDir() + name, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(ImageFiles, RoundTripKeepsPixelsWithAndWithoutAlpha) {
    Image img(3, 2);
    img.setPixel(0, 0, {255, 0, 0, 255});
    // Colour at partial alpha: the two saves below must treat this pixel differently. Pixels not
    // set here stay (0, 0, 0, 0).
    img.setPixel(2, 1, {0, 0, 255, 128});
    ASSERT_TRUE(img.saveToPath(tempDir() + "rgba.png", true));
    ASSERT_TRUE(img.saveToPath(tempDir() + "rgb.png", false));

    auto rgba = Image::loadFromFile("rgba.png");
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->getWidth(), 3);
    EXPECT_EQ(rgba->getHeight(), 2);
    EXPECT_EQ(rgba->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(rgba->pixelAt(2, 1), (Pixel{0, 0, 255, 128}));
    EXPECT_EQ(rgba->pixelAt(1, 0), (Pixel{0, 0, 0, 0}));

    auto rgb = Image::loadFromFile("rgb.png");
    ASSERT_TRUE(rgb);
    // Alpha 128 is dropped, not multiplied in: blue stays 255 instead of falling to 128.
    EXPECT_EQ(rgb->pixelAt(2, 1), (Pixel{0, 0, 255, 255})) << "RGB files read back opaque";
    EXPECT_EQ(rgb->pixelAt(1, 0), (Pixel{0, 0, 0, 255}));
}

TEST_F(ImageFiles, SaveToFileGoesToTheWritableDirectory) {
    Image img(2, 2);
    img.fill({1, 2, 3, 255});
    ASSERT_TRUE(img.saveToFile("Saved.png", false));
    std::string path = FileUtils::getInstance().writablePathFor("Saved.png");
    auto back = Image::loadFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelAt(1, 1), (Pixel{1, 2, 3, 255}));
    // A name that climbs out of the writable directory is refused with a log line and a false
    // result.
    expectProblem("not writing \"../outside.png\"");
    EXPECT_FALSE(img.saveToFile("../outside.png", true));
}

TEST_F(ImageFiles, BadFilesGiveNullAndOneLogLineNamingTheFile) {
    std::vector<uint8_t> good = validPng(4, 4);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> huge = good;
    // Width and height in the header: 100000 x 100000.
    for (int off : {16, 20}) {
        // PNG stores numbers high byte first, and 100000 is 0x000186A0. The width starts at offset
        // 16, after 8 signature bytes, 4 length bytes and 4 type bytes; the height follows at 20.
        huge[size_t(off)] = 0, huge[size_t(off + 1)] = 0x01, huge[size_t(off + 2)] = 0x86, huge[size_t(off + 3)] = 0xA0;
    }
    std::vector<uint8_t> tooBigForItsBytes = good; // 8000 x 8000 claimed in a few bytes
    for (int off : {16, 20}) {
        tooBigForItsBytes[size_t(off)] = 0, tooBigForItsBytes[size_t(off + 1)] = 0;
        // 0x1F40 is 8000. At four bytes a pixel that claims 256,000,000 bytes of picture from a
        // file of a few dozen.
        tooBigForItsBytes[size_t(off + 2)] = 0x1F, tooBigForItsBytes[size_t(off + 3)] = 0x40;
    }
    std::vector<uint8_t> badCrc = good;
    badCrc[40] ^= 0xFF;
    std::string garbage = "this is not a picture at all, just words";

    writeBytes("truncated.png", truncated);
    writeBytes("huge.png", huge);
    writeBytes("claims8000.png", tooBigForItsBytes);
    writeBytes("garbage.png", std::vector<uint8_t>(garbage.begin(), garbage.end()));
    writeBytes("empty.png", {});
    // Twenty bytes end right after the width, so the height is already missing.
    writeBytes("header_only.png", std::vector<uint8_t>(good.begin(), good.begin() + 20));

    for (const char* name : {"missing.png", "truncated.png", "huge.png", "claims8000.png", "garbage.png", "empty.png",
                             "header_only.png"}) {
        SCOPED_TRACE(name);
        expectProblem(std::string("Image: cannot load \"") + name + "\"");
        logs().clear();
        EXPECT_EQ(Image::loadFromFile(name), nullptr);
        std::string quoted = std::string("\"") + name + "\"";
        // An assert, because the next checks index the first line and need it to exist.
        ASSERT_EQ(logs().lines().size(), 1u);
        EXPECT_NE(logs().lines()[0].find(quoted), std::string::npos) << logs().lines()[0];
        // rfind from position 0 can match only at the very start, so this is a "begins with" test.
        EXPECT_EQ(logs().lines()[0].rfind("E/", 0), 0u);

        // Cleared again so that the count covers the sprite's own attempt: it too must fail with
        // null and name the file exactly once.
        logs().clear();
        EXPECT_EQ(Sprite::create(name), nullptr);
        EXPECT_EQ(logs().count(quoted), 1u);
    }
}

TEST_F(ImageFiles, SpritesTakeTheirSizeFromTheFileWithoutGL) {
    ASSERT_FALSE(host().hasGL());
    rendertest::writeSolidPng(tempDir(), "a.png", 30, 20, {255, 255, 255, 255});
    rendertest::writeSolidPng(tempDir(), "b.png", 7, 9, {255, 255, 255, 255});
    Sprite* s = Sprite::create("a.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Name 0 means no GL texture object exists, although the size is already known from the file.
    EXPECT_EQ(s->getTexture()->getName(), 0u);
    s->setPosition(100, 100);
    s->setScale(2.f);
    // 30 x 20 scaled by 2 is 60 x 40. The anchor is the middle, so the corner lies at 100 - 30 =
    // 70 and 100 - 20 = 80.
    EXPECT_EQ(s->getBoundingBox(), Rect(70, 80, 60, 40));

    s->setTexture("b.png");
    EXPECT_EQ(s->getContentSize(), Size(7, 9));
    expectProblem("cannot load \"nothing.png\"");
    s->setTexture("nothing.png");
    EXPECT_EQ(s->getContentSize(), Size(7, 9)) << "a failed change keeps the old picture";
    // The content size follows the chosen part of the picture, not the 7 x 9 file.
    s->setTextureRect(Rect(1, 1, 3, 4));
    EXPECT_EQ(s->getContentSize(), Size(3, 4));

    Sprite* framed = Sprite::createWithSpriteFrame(SpriteFrame::create("a.png", Rect(0, 0, 10, 5)));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->getContentSize(), Size(10, 5));
    // Drawing a scene with no renderer is skipped without harm.
    Scene* scene = Scene::create();
    scene->addChild(s);
    scene->addChild(LayerColor::create(Color4B(1, 2, 3, 4)));
    Director::getInstance()->runWithScene(scene);
    step(2);
}

TEST_F(ImageFiles, TheCacheKeepsOneTexturePerResolvedPath) {
    rendertest::writeSolidPng(tempDir(), "one.png", 4, 4, {255, 0, 0, 255});
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* a = cache->addImage("one.png");
    ASSERT_TRUE(a);
    // The full path and the bare name lead to the same file, so they must share one cache entry.
    EXPECT_EQ(cache->addImage(tempDir() + "one.png"), a);
    EXPECT_EQ(cache->getTextureForKey("one.png"), a);
    EXPECT_EQ(Sprite::create("one.png")->getTexture(), a);
    cache->removeTextureForKey("one.png");
    EXPECT_EQ(cache->getTextureForKey("one.png"), nullptr);
    Texture2D* b = cache->addImage("one.png");
    ASSERT_TRUE(b);
    cache->removeTexture(b);
    // Zero shows that neither way of removing, by key or by pointer, left an entry behind under
    // another spelling.
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(ImageFiles, APictureThePackListsButCannotGiveStandsInAtItsListedSize) {
    // The pack lists its pictures with their sizes; a level lays out, hits and finishes
    // by those sizes, so a lost picture must keep its place.
    enginetest::writeFile(tempDir() + "manifest.json", R"({"pictures": {
        "gone.png": {"width": 40, "height": 24}, "cut.png": {"width": 8, "height": 6},
        "huge.png": {"width": 100000, "height": 2}, "odd.png": {"width": "wide", "height": 2}}})");
    const std::vector<uint8_t> png = validPng(8, 6);
    writeBytes("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    struct Case {
        const char* file;
        bool standsIn;
        // Compared only where standsIn is true.
        Size size;
    };
    const Case cases[] = {
        {"gone.png", true, Size(40, 24)}, // missing
        {"cut.png", true, Size(8, 6)},    // cut short
        {"unlisted.png", false, Size()},  // not the pack's: nothing to go by
        {"huge.png", false, Size()},      // a listed size no picture may have
        {"odd.png", false, Size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        expectProblem(std::string("cannot load \"") + c.file + "\"");
        logs().clear();
        Sprite* s = Sprite::create(c.file);
        ASSERT_EQ(s != nullptr, c.standsIn);
        if (c.standsIn) {
            EXPECT_EQ(s->getContentSize(), c.size);
            // Asked for again, it is the same stand-in, with no second line.
            EXPECT_EQ(Sprite::create(c.file)->getTexture(), s->getTexture());
        }
        // One problem in total, even for the rows that ask for the picture twice.
        EXPECT_EQ(logs().problems().size(), 1u);
    }
}

TEST_F(ImageFiles, AnimateShowsEachFrameInTurnAndTheLastStays) {
    // The three files differ in size, so the sprite's content size tells which frame is showing
    // without drawing anything.
    rendertest::writeSolidPng(tempDir(), "f1.png", 2, 2, {255, 0, 0, 255});
    rendertest::writeSolidPng(tempDir(), "f2.png", 4, 4, {0, 255, 0, 255});
    rendertest::writeSolidPng(tempDir(), "f3.png", 6, 6, {0, 0, 255, 255});
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("f1.png");
    scene->addChild(s);
    Director::getInstance()->runWithScene(scene);
    Animation* anim = Animation::create();
    anim->addSpriteFrameWithFile("f2.png");
    anim->addSpriteFrameWithFile("f3.png");
    anim->setDelayPerUnit(0.5f);
    // Two frames at 0.5 seconds each. The sprite's own first picture is not part of the animation.
    EXPECT_FLOAT_EQ(anim->getDuration(), 1.f);
    s->runAction(Animate::create(anim));
    // The first frame shows as soon as the action starts, not after its delay has passed.
    step(2);
    EXPECT_EQ(s->getContentSize(), Size(4, 4));
    stepSeconds(0.5);
    EXPECT_EQ(s->getContentSize(), Size(6, 6));
    // Runs well past the one-second end: the action must be gone and the sprite must not return to
    // f1.png.
    stepSeconds(1.0);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getContentSize(), Size(6, 6));
}

TEST(ImagePixels, PremultiplyingRoundsEveryValueAtEveryAlpha) {
    // All 256 x 256 pairs of a colour value and an alpha, one pixel each.
    Image img(256, 256);
    // Column is the value and row is the alpha. Green runs backwards as 255 - v, so a mix-up
    // between green and the other channels shows.
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) img.setPixel(v, a, {uint8_t(v), uint8_t(255 - v), uint8_t(v), uint8_t(a)});
    img.premultiplyAlpha();
    EXPECT_TRUE(img.isPremultiplied());
    int wrong = 0;
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            Image::Pixel p = img.pixelAt(v, a);
            // Adding 127 before dividing rounds to the nearest value. At alpha 1, 127 gives 254 /
            // 255 = 0 and 128 gives 255 / 255 = 1.
            auto want = [a](int c) { return uint8_t((c * a + 127) / 255); };
            // Mismatches are counted, so a broken formula gives one failure with a total instead
            // of up to 65536 messages.
            if (p.r != want(v) || p.g != want(255 - v) || p.b != want(v) || p.a != a) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
