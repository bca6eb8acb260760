// Labels: measuring without GL, shrinking into a box, alignment on screen, every language of
// the strings table (shaping, fallback faces, right-to-left runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

// Checks labels in two ways: by the sizes, fonts and glyph order they report without GL, and by
// the ink found in drawn frames. The plain tests use fonts installed on the machine, so they
// compare widths with each other or within a margin instead of expecting exact figures. The
// language tests add the asset pack to the search paths and take their sentences from
// wellDoneTexts, whose results stand in the same order as kLanguages. A shared index therefore
// gives both a language's name and its text, and the pack must be built first.
class Labels : public enginetest::EngineTest {};

TEST_F(Labels, MeasureTheirTextWithoutGL) {
    ASSERT_FALSE(host().hasGL());
    Label* one = Label::createWithSystemFont("Hello", "Arial", 20);
    ASSERT_TRUE(one) << "fonts-liberation2 or fonts-dejavu-core must be installed";
    Label* two = Label::createWithSystemFont("HelloHello", "Arial", 20);
    Size s1 = one->getContentSize(), s2 = two->getContentSize();
    EXPECT_GT(s1.width, 30.f);
    // The margin of 2 leaves room for rounding and for spacing where the two words meet.
    EXPECT_NEAR(s2.width, 2 * s1.width, 2.f);
    EXPECT_NEAR(s1.height, s2.height, 0.01f);
    EXPECT_GE(s1.height, 20.f);
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));

    Label* boxed = Label::createWithSystemFont("Hi", "Arial", 20, Size(200, 50), TextHAlignment::CENTER);
    // Given dimensions replace the measured size, however short the text is.
    EXPECT_EQ(boxed->getContentSize(), Size(200, 50));
    Label* tall = Label::createWithSystemFont("one\ntwo", "Arial", 20);
    EXPECT_EQ(tall->getStringNumLines(), 2);
    EXPECT_NEAR(tall->getContentSize().height, 2 * s1.height, 1.f);

    // Changing the string measures the label again at once, with no frame in between.
    one->setString("HelloHello");
    EXPECT_NEAR(one->getContentSize().width, s2.width, 0.01f);
    // Fitting to a width through the font size, as the game does.
    float f = one->getSystemFontSize();
    // Scales the font size by wanted width over present width and cuts the fraction off. A width
    // of 110 at size 20 gives 18.18, so 18. Rounding up could overshoot the target.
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
    // An unknown name falls back to the font used for Arial instead of giving an empty path.
    EXPECT_EQ(Label::systemFontPath("Some Font Nobody Has"), arial);
}

TEST_F(Labels, ShrinkScalesTheTextDownUntilItFits) {
    Label* l = Label::createWithSystemFont("a long line of words that cannot fit", "Arial", 40, Size(120, 50));
    ASSERT_TRUE(l);
    l->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(l->getContentSize(), Size(120, 50));
    // Shrinking lowers only the size used for rendering. The box keeps its dimensions, and the
    // size asked for is unchanged below.
    EXPECT_LT(l->getRenderingFontSize(), 40.f);
    EXPECT_LE(l->getTextSize().width, 120.f);
    EXPECT_LE(l->getTextSize().height, 50.f);
    EXPECT_FLOAT_EQ(l->getSystemFontSize(), 40.f) << "the size asked for is kept";
    Label* fits = Label::createWithSystemFont("ok", "Arial", 20, Size(120, 50));
    fits->setOverflow(Label::Overflow::SHRINK);
    // Text that already fits keeps its size; it is not enlarged to fill the box.
    EXPECT_FLOAT_EQ(fits->getRenderingFontSize(), 20.f);
}

TEST_F(Labels, TrueTypeFilesComeThroughTheSearchPaths) {
    std::string src = Label::systemFontPath("Arial");
    ASSERT_FALSE(src.empty());
    // Copies a real font under a name that exists only here, so finding it proves that the search
    // paths were used.
    enginetest::writeFile(tempDir() + "fonts/game.ttf", enginetest::readFile(src));
    FileUtils::getInstance().addSearchPath(tempDir() + "fonts/");
    Label* l = Label::createWithTTF("Take the", "game.ttf", 25);
    ASSERT_TRUE(l);
    EXPECT_GT(l->getContentSize().width, 0.f);
    expectProblem("cannot load font \"missing.ttf\"");
    expectProblem("broken.ttf\": not a font");
    // The expected messages are named first, then the log is cleared so that the counts below
    // start from zero.
    logs().clear();
    EXPECT_EQ(Label::createWithTTF("x", "missing.ttf", 25), nullptr);
    EXPECT_EQ(logs().count("\"missing.ttf\""), 1u);
    enginetest::writeFile(tempDir() + "fonts/broken.ttf", "not a font");
    logs().clear();
    EXPECT_EQ(Label::createWithTTF("x", "broken.ttf", 25), nullptr);
    EXPECT_EQ(logs().count("broken.ttf"), 1u);
    // Cut in half, a font still opens in FreeType and then draws nothing: refused.
    expectProblem("half.ttf\": cut short or damaged");
    const std::string whole = enginetest::readFile(src);
    enginetest::writeFile(tempDir() + "fonts/half.ttf", whole.substr(0, whole.size() / 2));
    logs().clear();
    EXPECT_EQ(Label::createWithTTF("x", "half.ttf", 25), nullptr);
    // The second request for the same damaged file must fail as well, but without another log
    // line.
    EXPECT_EQ(Label::createWithTTF("x", "half.ttf", 25), nullptr);
    EXPECT_EQ(logs().count("half.ttf"), 1u);
    // Asked for again and again, a missing one is reported once.
    logs().clear();
    // Its one report came from the first request above. Clearing the log does not make it report
    // again, so the failure is remembered apart from the log.
    EXPECT_EQ(Label::createWithTTF("x", "missing.ttf", 25), nullptr);
    EXPECT_EQ(logs().count("missing.ttf"), 0u);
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
        // Ink left from the previous alignment would count as stray.
        scene->removeAllChildren();
        Label* l = Label::createWithSystemFont("MM", "Arial", 20, Size(120, 60), c.h, c.v);
        ASSERT_TRUE(l);
        l->setTextColor(Color4B(255, 255, 0, 255));
        // With the anchor at the corner, the position is the lower-left corner of the box, which
        // the ranges in the table rely on.
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(4, 2);
        scene->addChild(l);
        auto img = drawFrame();
        ASSERT_TRUE(img);
        int inside = 0, outside = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                auto p = at(*img, x, y);
                // Only strongly red pixels count as ink, so the background and faint smoothed
                // edges are passed over.
                if (p.r < 128) continue;
                EXPECT_EQ(p.b, 0) << "yellow text";
                bool in = x >= c.inkX0 && x <= c.inkX1 && y >= c.inkY0 && y <= c.inkY1;
                (in ? inside : outside)++;
            }
        // The minimum inside matters as much as the zero outside: a label that drew nothing would
        // pass the second check alone.
        EXPECT_GT(inside, 40) << int(c.h) << "," << int(c.v);
        EXPECT_EQ(outside, 0) << int(c.h) << "," << int(c.v);
    }
}

// ---- Every language of the strings table ----

struct Language {
    const char* name;
    // Position of the language within the list of translations stored under a sentence.
    int index; // in "MultiLanguage.plist"
};
// The order matters: tests below take text 0 as Chinese and text 8 as Arabic, and treat table
// index 13 as English.
const Language kLanguages[] = {{"zh", 54}, {"fr", 19}, {"de", 10}, {"es", 15}, {"ru", 41}, {"ko", 29},
                               {"ja", 26}, {"nl", 34}, {"ar", 2},  {"hi", 21}, {"en", 13}};

// The well-done text in each language, read from the pack's strings table.
std::vector<std::string> wellDoneTexts() {
    ValueMap table = FileUtils::getInstance().getValueMapFromFile("MultiLanguage.plist");
    std::vector<std::string> out;
    // The English sentence is the key, and its value is the list of translations.
    auto it = table.find("You did a wonderful job!!");
    // Without the entry the result is empty; callers that need the texts assert on that.
    if (it == table.end()) return out;
    const ValueVector& texts = it->second.asValueVector();
    // A list too short for an index yields an empty text instead of skipping it, so later texts
    // keep their places beside kLanguages.
    for (const Language& l : kLanguages)
        out.push_back(size_t(l.index) < texts.size() ? texts[size_t(l.index)].asString() : "");
    return out;
}

class LabelLanguages : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both the strings table and the packed fallback faces are found through this path.
        FileUtils::getInstance().addSearchPath(enginetest::assetsDir());
    }
};

TEST_F(LabelLanguages, EveryLanguageOfTheTableHasAllItsGlyphsFromThePack) {
    std::vector<std::string> texts = wellDoneTexts();
    ASSERT_EQ(texts.size(), std::size(kLanguages)) << "build the 'assets' target first";
    const std::string pack = enginetest::assetsDir();
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(kLanguages[i].name);
        // Index 13 is English, where text and key are the same. Any other language still showing
        // the English sentence was not translated.
        if (kLanguages[i].index != 13) { EXPECT_NE(texts[i], "You did a wonderful job!!") << "a translation"; }
        Label* l = Label::createWithSystemFont(texts[i], "Arial", 120);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getMissingGlyphCount(), 0) << texts[i];
        // A glyph the system font lacks comes from a face the pack carries.
        for (const std::string& font : l->getGlyphFonts(0))
            if (font != l->getFontPath()) { EXPECT_EQ(font.rfind(pack, 0), 0u) << font; }
    }
    // Without the fallback chain a Chinese text would show boxes: the chain does the work.
    Label* zh = Label::createWithSystemFont(texts[0], "Arial", 40);
    std::vector<std::string> fonts = zh->getGlyphFonts(0);
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const std::string& f) {
        // An "ends with" test: the file name with its slash is 26 characters. The length is
        // checked first because subtracting 26 from a shorter size would wrap around.
        return f.size() > 26 && f.compare(f.size() - 26, 26, "/NotoSansCJKsc-Regular.otf") == 0;
    }));
}

TEST_F(LabelLanguages, FittingToAWidthHoldsInEveryLanguage) {
    // The well-done label: "Arial" at 120, then its size cut by the ratio of 250 to its width.
    for (const std::string& text : wellDoneTexts()) {
        SCOPED_TRACE(text);
        Label* l = Label::createWithSystemFont(text, "Arial", 120);
        ASSERT_TRUE(l);
        // Both values are read before the font size changes, since setting it measures the label
        // again.
        float f = l->getSystemFontSize(), w = l->getContentSize().width;
        // The text must start out too wide, or the step below would enlarge it instead of
        // shrinking it.
        ASSERT_GT(w, 250.f);
        // A text 1000 wide at size 120 becomes 250 / 1000 * 120 = 30. Cutting to a whole size can
        // leave it narrower than 250, hence the looser lower limit below.
        l->setSystemFontSize(float(int(250.f / w * f)));
        EXPECT_LE(l->getContentSize().width, 252.f);
        EXPECT_GT(l->getContentSize().width, 200.f);
    }
}

TEST_F(LabelLanguages, RightToLeftRunsAreLaidOutRightToLeft) {
    // Characters by index, left to right on screen.
    struct Case {
        const char* text;
        // Indexes count characters, not UTF-8 bytes, in which each of these Arabic letters takes
        // two.
        std::vector<int> onScreen;
    };
    // The first strong letter sets the direction of the line. In the first text "ab " keeps 0, 1,
    // 2 and only the Arabic run 3 to 5 is reversed. In the second the line runs from the right, so
    // the English pair 4, 5 comes first on the left but still reads left to right.
    const Case cases[] = {
        {"ab \u0628\u062a\u062b", {0, 1, 2, 5, 4, 3}}, // Arabic inside a left-to-right line
        {"\u0628\u062a\u062b ab", {4, 5, 3, 2, 1, 0}}, // English inside a right-to-left line
        {"\u0628\u062a\u062b!!", {4, 3, 2, 1, 0}},     // the marks end the sentence, on its left
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithSystemFont(c.text, "Arial", 30);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getGlyphCharacters(0), c.onScreen) << c.text;
    }
    // The Arabic well-done sentence: first character on the right, its "!!" on the left.
    std::vector<std::string> texts = wellDoneTexts();
    ASSERT_FALSE(texts.empty());
    // Text 8 belongs to the "ar" entry of kLanguages.
    Label* ar = Label::createWithSystemFont(texts[8], "Arial", 30);
    std::vector<int> order = ar->getGlyphCharacters(0);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), 0);
    // Walking back from the right edge, the indexes must not decrease. Equal neighbours are
    // allowed, as when one character gives several glyphs.
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend())) << "one run, right to left";
    // The stored string keeps its reading order, marks last; only the glyphs are placed the other
    // way round.
    EXPECT_EQ(ar->getString().substr(ar->getString().size() - 2), "!!");
}

TEST_F(LabelLanguages, ShapingKernsAndJoins) {
    // Kerning pulls "AV" together; Arabic letters take their joined forms.
    Label* a = Label::createWithSystemFont("A", "Arial", 60);
    Label* v = Label::createWithSystemFont("V", "Arial", 60);
    Label* av = Label::createWithSystemFont("AV", "Arial", 60);
    // Must be more than 2 units narrower than the two letters measured alone, so a rounding
    // difference cannot pass for kerning.
    EXPECT_LT(av->getTextSize().width, a->getTextSize().width + v->getTextSize().width - 2.f);
    Label* alone = Label::createWithSystemFont("\u0628", "Arial", 40);
    // The same letter three times takes its beginning, middle and end forms, so any saving in
    // width comes from joining and not from different letters.
    Label* joined = Label::createWithSystemFont("\u0628\u0628\u0628", "Arial", 40);
    EXPECT_LT(joined->getTextSize().width, 3.f * alone->getTextSize().width - 4.f)
        << "joined forms are narrower than three lone letters";
}

TEST_F(LabelLanguages, ABrokenPackedFaceGivesWayToDebians) {
    // A search path ahead of the pack holds a damaged Arabic face.
    enginetest::writeFile(tempDir() + "bad/NotoSansArabic-Regular.ttf", "not a font");
    // The true puts this directory in front of the paths already there, so the damaged file hides
    // the pack's face of the same name.
    FileUtils::getInstance().addSearchPath(tempDir() + "bad/", true);
    std::vector<std::string> chain = Label::fallbackFontPaths();
    ASSERT_FALSE(chain.empty());
    // The chain lists the damaged file because it goes by name through the search paths; the
    // damage comes to light only when the face is opened.
    EXPECT_EQ(chain.front(), tempDir() + "bad/NotoSansArabic-Regular.ttf");
    expectProblem("NotoSansArabic-Regular.ttf\": not a font");
    Label* l = Label::createWithSystemFont("\u0644\u0642\u062f", "Arial", 30);
    ASSERT_TRUE(l);
    // The label still finds its glyphs, so one face that cannot be opened does not end the search
    // through the chain.
    EXPECT_EQ(l->getMissingGlyphCount(), 0) << "drawn from the installed face";
    std::vector<std::string> fonts = l->getGlyphFonts(0);
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.front().rfind("/usr/share/fonts/", 0), 0u) << fonts.front();
    // A second Arabic label would meet the same face again; the count below shows that it is not
    // reported anew.
    Label::createWithSystemFont("\u0628", "Arial", 30);
    EXPECT_EQ(logs().count("not a font"), 1u) << "reported once";
}

class LabelLanguagePixels : public rendertest::GLTest {};

TEST_F(LabelLanguagePixels, EveryLanguageDrawsItsText) {
    GL_TEST_START(Size(720, 90));
    // This fixture does not share the set-up of LabelLanguages, so the pack has to be added here
    // before the texts are read.
    FileUtils::getInstance().addSearchPath(enginetest::assetsDir());
    std::vector<std::string> texts = wellDoneTexts();
    ASSERT_EQ(texts.size(), std::size(kLanguages));
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // Beside the pack in the build tree, for a person to look at.
    std::filesystem::path out =
        std::filesystem::weakly_canonical(enginetest::assetsDir()).parent_path() / "test-output";
    // Succeeds as well when the directory is left over from an earlier run.
    std::filesystem::create_directories(out);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(kLanguages[i].name);
        scene->removeAllChildren();
        Label* l = Label::createWithSystemFont(texts[i], "Arial", 34);
        ASSERT_TRUE(l);
        l->setTextColor(Color4B(255, 255, 0, 255));
        // The middle of the 720 x 90 window, which leaves room on every side for ink outside the
        // label's box to be seen.
        l->setPosition(360, 45);
        scene->addChild(l);
        auto img = drawFrame();
        ASSERT_TRUE(img);
        // The result is not checked: the picture is for viewing and does not decide the test.
        img->saveToPath((out / (std::string("label-") + kLanguages[i].name + ".png")).string(), false);
        // Ink over most of the label's width, and none outside its box.
        int inkColumns = 0, stray = 0;
        Rect box = l->getBoundingBox();
        for (int x = 0; x < 720; ++x) {
            bool ink = false;
            for (int y = 0; y < 90; ++y) {
                if (at(*img, x, y).r < 128) continue;
                // Tests the centre of the pixel, so one that straddles the edge of the box belongs
                // to the side holding its centre.
                if (box.containsPoint(Vec2(float(x) + 0.5f, float(y) + 0.5f))) ink = true;
                else ++stray;
            }
            // A column counts once however many of its pixels hold ink, so the total compares
            // directly with a width.
            inkColumns += ink ? 1 : 0;
        }
        EXPECT_EQ(stray, 0);
        // Half the width leaves room for spaces and thin strokes but catches a label with most of
        // its glyphs missing. A box 400 wide needs more than 200 inked columns.
        EXPECT_GT(inkColumns, int(box.size.width * 0.5f));
    }
}

} // namespace
