// Every label of every scene, the two well-done layers included, in each of the chooser's
// eleven languages: that language's text, every glyph in the fonts, inside the picture it
// lies on and clear of the pictures beside it. With a GL context it also saves, per
// language, the six cleaning instructions and the well-done layer for a person to look at.
#include "GameTest.h"

#include <filesystem>
#include <functional>

#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "app/SceneTable.h"
#include "app/SkeletonCache.h"
#include "engine/base/Value.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "room/LevelFrame.h"

using namespace engine;

namespace {

struct Language {
    const char* code;
    int index;
};
const Language kLanguages[] = {{"en", 13}, {"zh", 54}, {"fr", 19}, {"de", 10}, {"es", 15}, {"ru", 41},
                               {"ko", 29}, {"ja", 26}, {"nl", 34}, {"ar", 2},  {"hi", 21}};

// A scene as the test looks at it: a name, and how to bring it to the state it shows.
struct Screen {
    std::string name;
    std::function<void()> open;
};

class LanguageLabelsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        towerPositions = Dictionary::createWithContentsOfFile("MultiLanguage.plist");
        ASSERT_NE(towerPositions, nullptr);
        towerPositions->retain();
    }
    void TearDown() override {
        Application::setLanguageCodeProvider(nullptr);
        GameTest::TearDown();
    }
    // As in a new process, once the last scene's nodes are gone: no data, no records.
    static void freshSkeletonCache() {
        clearSkeletonCacheForTests();
        resetSkeletonCacheRecords();
    }
    static void speak(const Language& l) {
        std::string code = l.code;
        Application::setLanguageCodeProvider([code] { return code; });
        LanguageID = l.index;
    }
    Node* run(Scene* scene, double seconds) {
        Director::getInstance()->runWithScene(scene);
        stepSeconds(seconds);
        return scene->getChildren().empty() ? nullptr : scene->getChildren().at(0);
    }
    LevelFrame* wellDone(Scene* scene) {
        auto* level = static_cast<LevelFrame*>(run(scene, 0.1));
        level->Create_Layer();
        stepSeconds(0.6); // the layer has sprung open
        return level;
    }
    std::vector<Screen> screens() {
        std::vector<Screen> out;
        for (const SceneEntry& e : sceneTable())
            out.push_back({e.name, [this, create = e.create] { run(create(), 1.5); }});
        out.push_back({"cleaning well-done", [this] { wellDone(CleaningView::createScene()); }});
        out.push_back({"decoration well-done", [this] { wellDone(DecorationView::createScene()); }});
        return out;
    }

    static void labelsUnder(Node* node, std::vector<Label*>& out) {
        if (auto* l = dynamic_cast<Label*>(node)) out.push_back(l);
        for (Node* child : node->getChildren()) labelsUnder(child, out);
    }
    static bool shown(const Node* n) {
        for (; n; n = n->getParent())
            if (!n->isVisible() || n->getScaleX() == 0.f || n->getScaleY() == 0.f) return false;
        return true;
    }
    // The English key whose text this is, in a language that has a text of its own for it.
    static std::string untranslatedKey(const std::string& text, int language) {
        for (const auto& [key, value] : towerPositions->map()) {
            if (key != text || value.getType() != Value::Type::Vector) continue;
            const ValueVector& texts = value.asValueVector();
            if (size_t(language) < texts.size() && texts[size_t(language)].asString() != key) return key;
        }
        return "";
    }

    // The checks on every shown label of the running scene; how many labels there were.
    int checkLabels(const Language& lang, const std::string& screen) {
        std::vector<Label*> labels;
        labelsUnder(Director::getInstance()->getRunningScene(), labels);
        int count = 0;
        for (Label* l : labels) {
            if (!shown(l)) continue;
            ++count;
            const std::string where = screen + " \"" + l->getString() + "\"";
            EXPECT_EQ(l->getMissingGlyphCount(), 0) << where;
            EXPECT_EQ(untranslatedKey(l->getString(), lang.index), "") << where << " is still English";
            auto* panel = dynamic_cast<Sprite*>(l->getParent());
            if (!panel) continue;
            const Rect box = l->getBoundingBox();
            const Rect inside(Vec2::ZERO, panel->getContentSize());
            EXPECT_TRUE(box.getMinX() >= inside.getMinX() - 0.5f && box.getMaxX() <= inside.getMaxX() + 0.5f &&
                        box.getMinY() >= inside.getMinY() - 0.5f && box.getMaxY() <= inside.getMaxY() + 0.5f)
                << where << " " << box.getMinX() << ".." << box.getMaxX() << " x " << box.getMinY() << ".."
                << box.getMaxY() << " leaves its panel of " << inside.size.width << " x " << inside.size.height;
            // The pictures that share its panel (the words of a sentence lie between them).
            for (const Node* other : panel->getChildren()) {
                if (other == l || !dynamic_cast<const Sprite*>(other) || !shown(other)) continue;
                const Rect picture = other->getBoundingBox();
                EXPECT_FALSE(box.intersectsRect(picture))
                    << where << " " << box.getMinX() << ".." << box.getMaxX() << " over a picture at "
                    << picture.getMinX() << ".." << picture.getMaxX() << " x " << picture.getMinY() << ".."
                    << picture.getMaxY();
            }
        }
        return count;
    }

    std::unique_ptr<Image> screenPixels() { return drawRunningScene()->newImage(); }
};

TEST_F(LanguageLabelsTest, EveryLabelOfEveryScreenFitsInEveryLanguage) {
    for (const Language& lang : kLanguages) {
        SCOPED_TRACE(lang.code);
        speak(lang);
        int labels = 0;
        for (const Screen& s : screens()) {
            restartGame(HeadlessHost::Options{});
            freshSkeletonCache();
            s.open();
            EXPECT_EQ(LanguageID, lang.index) << s.name;
            labels += checkLabels(lang, s.name);
        }
        // The first cleaning instruction, the well-done message twice and the quit question.
        EXPECT_GE(labels, 6);
    }
}

// The six instruction panels one under the other, and the cleaning level's well-done layer.
TEST_F(LanguageLabelsTest, PicturesOfEachLanguagesInstructionsAndWellDoneLayer) {
    const std::string dir = picturesDir("language-pictures");
    for (const Language& lang : kLanguages) {
        SCOPED_TRACE(lang.code);
        speak(lang);
        if (!restartDrawing()) GTEST_SKIP() << "no EGL context on this machine: no pictures";
        freshSkeletonCache();
        auto* level = static_cast<CleaningView*>(run(CleaningView::createScene(), 0.1));
        const int strip = 130; // the panel's height with its girl's head
        const int top = 768 - 150;
        Image panels(1024, strip * CleaningView::kTaskCount);
        for (int task = 1; task <= CleaningView::kTaskCount; ++task) {
            for (int t = 1; t <= CleaningView::kTaskCount; ++t)
                if (Sprite* p = level->panel(t).textPanel) p->setScale(t == task ? 1.f : 0.f);
            auto shot = screenPixels();
            ASSERT_NE(shot, nullptr);
            for (int y = 0; y < strip; ++y)
                for (int x = 0; x < 1024; ++x) panels.setPixel(x, (task - 1) * strip + y, shot->pixelAt(x, top + y));
        }
        EXPECT_TRUE(panels.saveToPath(dir + "/cleaning-panels-" + lang.code + ".png", false));
        wellDone(CleaningView::createScene());
        stepSeconds(0.4);
        auto shot = screenPixels();
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(shot->saveToPath(dir + "/well-done-" + lang.code + ".png", false));
    }
}

} // namespace
