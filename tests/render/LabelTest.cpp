// Labels: measuring without GL, shrinking into a box, alignment on screen.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

// These tests need installed fonts but no GL: text is measured when a label is created or changed,
// before anything is drawn.
class Labels : public enginetest::EngineTest {};

TEST_F(Labels, MeasureTheirTextWithoutGL) {
    ASSERT_FALSE(host().hasGL());
    Label* one = Label::createWithSystemFont("Hello", "Arial", 20);
    ASSERT_TRUE(one) << "fonts-liberation2 or fonts-dejavu-core must be installed";
    Label* two = Label::createWithSystemFont("HelloHello", "Arial", 20);
    Size s1 = one->getContentSize(), s2 = two->getContentSize();
    EXPECT_GT(s1.width, 30.f);
    // The width has to follow the text. The tolerance leaves room for rounding, and the heights
    // are compared more tightly because both labels have one line of the same font.
    EXPECT_NEAR(s2.width, 2 * s1.width, 2.f);
    EXPECT_NEAR(s1.height, s2.height, 0.01f);
    EXPECT_GE(s1.height, 20.f);
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));

    Label* boxed = Label::createWithSystemFont("Hi", "Arial", 20, Size(200, 50), TextHAlignment::CENTER);
    // Given dimensions replace the measured ones, so a short text still has the full box as its
    // content size.
    EXPECT_EQ(boxed->getContentSize(), Size(200, 50));
    Label* tall = Label::createWithSystemFont("one\ntwo", "Arial", 20);
    EXPECT_EQ(tall->getStringNumLines(), 2);
    EXPECT_NEAR(tall->getContentSize().height, 2 * s1.height, 1.f);

    one->setString("HelloHello");
    EXPECT_NEAR(one->getContentSize().width, s2.width, 0.01f);
    // Fitting to a width through the font size, as the game does.
    float f = one->getSystemFontSize();
    // Width grows roughly in proportion to font size, so scaling the size by wanted / actual width
    // brings the text near 100. A width of 200 at size 20 would give 10. The cast rounds down, and
    // the limits of 80 and 104 allow for that and for uneven glyph widths.
    int n = int(100.f / one->getContentSize().width * f);
    one->setSystemFontSize(float(n));
    EXPECT_LE(one->getContentSize().width, 104.f);
    EXPECT_GT(one->getContentSize().width, 80.f);
}

TEST_F(Labels, TheFontTableMapsGameNamesToInstalledFonts) {
    std::string arial = Label::systemFontPath("Arial");
    std::string rounded = Label::systemFontPath("Arial Rounded MT Bold");
    ASSERT_FALSE(arial.empty());
    EXPECT_NE(arial, rounded) << "the rounded bold face is a bold font";
    EXPECT_NE(rounded.find("Bold"), std::string::npos);
    // An unknown font name falls back to the same file as Arial, so a label still gets a usable
    // font.
    EXPECT_EQ(Label::systemFontPath("Some Font Nobody Has"), arial);
}

TEST_F(Labels, ShrinkScalesTheTextDownUntilItFits) {
    Label* l = Label::createWithSystemFont("a long line of words that cannot fit", "Arial", 40, Size(120, 50));
    ASSERT_TRUE(l);
    l->setOverflow(Label::Overflow::SHRINK);
    // The box stays as given. Only the size used for rendering goes down, until the text fits in
    // both directions.
    EXPECT_EQ(l->getContentSize(), Size(120, 50));
    EXPECT_LT(l->getRenderingFontSize(), 40.f);
    EXPECT_LE(l->getTextSize().width, 120.f);
    EXPECT_LE(l->getTextSize().height, 50.f);
    EXPECT_FLOAT_EQ(l->getSystemFontSize(), 40.f) << "the size asked for is kept";
    Label* fits = Label::createWithSystemFont("ok", "Arial", 20, Size(120, 50));
    fits->setOverflow(Label::Overflow::SHRINK);
    // SHRINK works one way only: text that already fits keeps its size and is not enlarged to fill
    // the box.
    EXPECT_FLOAT_EQ(fits->getRenderingFontSize(), 20.f);
}

TEST_F(Labels, TrueTypeFilesComeThroughTheSearchPaths) {
    std::string src = Label::systemFontPath("Arial");
    ASSERT_FALSE(src.empty());
    // An installed font is copied under a new name, so loading game.ttf can succeed only through
    // the search path added next.
    enginetest::writeFile(tempDir() + "fonts/game.ttf", enginetest::readFile(src));
    FileUtils::getInstance().addSearchPath(tempDir() + "fonts/");
    Label* l = Label::createWithTTF("Take the", "game.ttf", 25);
    ASSERT_TRUE(l);
    EXPECT_GT(l->getContentSize().width, 0.f);
    expectProblem("cannot load font \"missing.ttf\"");
    expectProblem("broken.ttf\": not a font");
    logs().clear();
    EXPECT_EQ(Label::createWithTTF("x", "missing.ttf", 25), nullptr);
    EXPECT_EQ(logs().count("\"missing.ttf\""), 1u);
    // This file is found but cannot be parsed, a different failure from the missing one. Both must
    // give null and a single log entry.
    enginetest::writeFile(tempDir() + "fonts/broken.ttf", "not a font");
    logs().clear();
    EXPECT_EQ(Label::createWithTTF("x", "broken.ttf", 25), nullptr);
    EXPECT_EQ(logs().count("broken.ttf"), 1u);
}

class LabelPixels : public rendertest::GLTest {};

TEST_F(LabelPixels, AlignmentPlacesTheTextInsideTheBox) {
    GL_TEST_START(Size(128, 64));
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int inkX0, inkX1, inkY0, inkY1; // where ink must be found (frame coordinates, y up)
    };
    // Box of 120 x 60 placed with its lower-left corner at (4, 2).
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 4, 40, 32, 62},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 88, 124, 2, 32},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 46, 82, 17, 47},
    };
    for (const Case& c : cases) {
        // The scene is reused, so the previous label has to go or its ink would be counted as
        // outside.
        scene->removeAllChildren();
        Label* l = Label::createWithSystemFont("MM", "Arial", 20, Size(120, 60), c.h, c.v);
        ASSERT_TRUE(l);
        l->setTextColor(Color4B(255, 255, 0, 255));
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(4, 2);
        scene->addChild(l);
        auto img = drawFrame();
        ASSERT_TRUE(img);
        int inside = 0, outside = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                auto p = at(*img, x, y);
                // Only strong red counts as ink, which leaves out the black background and the
                // faint edges of smoothed glyphs. Yellow has no blue, so any blue in the ink means
                // that the text colour went wrong.
                if (p.r < 128) continue;
                EXPECT_EQ(p.b, 0) << "yellow text";
                bool in = x >= c.inkX0 && x <= c.inkX1 && y >= c.inkY0 && y <= c.inkY1;
                (in ? inside : outside)++;
            }
        // Without a minimum of ink, a label that draws nothing would pass, since it has no pixels
        // outside either.
        EXPECT_GT(inside, 40) << int(c.h) << "," << int(c.v);
        EXPECT_EQ(outside, 0) << int(c.h) << "," << int(c.v);
    }
}

} // namespace
