// The cleaning level, played as a child plays it: touches at design positions through the
// headless host, frames stepped, the recording audio player and the canvas's pixels as
// witnesses.
#include "GameTest.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/Globals.h"
#include "app/SkeletonCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/host/SdlWindow.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Transition.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "scenes/MainScreen.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

using CV = CleaningView;

const Vec2 kHintArea(296, 75);
const Vec2 kOffScreen(100000, 100000);
// The instruction panels' keys and the x of their labels.
const char* const kRubbishKeys[] = {"Take the", "to collect", "and put them into the"};
const char* const kScrubKeys[] = {"Take the", "and clean the"};
const float kRubbishX[] = {63, 205, 395};
const float kScrubX[] = {63, 275};
// Where the finger holds the hand so that a carried item lies on the dustbin.
const Vec2 kOverBin(200, 40);

const char* const kInstructionVoices[] = {
    "PICK THE GLOVES TO COLLECT THE GARBAGE AND THROW THEM INTO THE DUSTBIN .mp3",
    "NOW USE THE BROOM AND CLEAN THE FLOOR .mp3",
    "PICK THE GLASS CLEANER AND CLEAN THE WINDOW .mp3",
    "USE THE QUEEGEE AND MAKE THE GLASS SHINY.mp3",
    "PICK THE WEB DUSTER AND REMOVE THE SPIDER WEBS .mp3",
    "TAP ON THE BALLOONS TO POP THEM .mp3",
};
const char* const kPraise[] = {"AMAZING .mp3", "AWESOME .mp3",   "FANTASTIC .mp3", "IMPRESSIVE .mp3",
                               "LOVELY .mp3",  "MARVELOUS .mp3", "WONDERFUL .mp3"};

Vec2 centre(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }

class CleaningViewTest : public GameTest {
protected:
    CV* level = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        resetSkeletonCacheRecords(); // as launch does: characters of a kind share their data
    }

    void open(bool withGL = false) {
        if (withGL) restartDrawing();
        Scene* scene = CV::createScene();
        Director::getInstance()->runWithScene(scene);
        level = static_cast<CV*>(scene->getChildren().at(0));
        step();
    }
    // Skips the test when this machine cannot draw.
    bool openWithDrawing() {
        open(true);
        return host().hasGL();
    }

    // Touches at design positions, through the headless view or, once window() has made
    // one, through the window's view as the windowed game gets them.
    void begin(const Vec2& p) { touch(0, p); }
    void move(const Vec2& p) { touch(1, p); }
    void end(const Vec2& p) { touch(2, p); }
    void tap(const Vec2& p) { begin(p), end(p); }
    void touch(int phase, const Vec2& p) {
        if (!_window) {
            phase == 0 ? host().touchBegin(p) : phase == 1 ? host().touchMove(p) : host().touchEnd(p);
        } else {
            Director* d = Director::getInstance();
            const Vec2 px = d->getOpenGLView()->convertDesignToView(p);
            phase == 0 ? d->handleTouchBegin(0, px) : phase == 1 ? d->handleTouchMove(0, px) : d->handleTouchEnd(0, px);
        }
        step();
    }
    // An SDL window of that size made the director's view, with the game's design frame;
    // false when this machine has no display for it.
    bool window(const Size& size) {
        if (!std::getenv("DISPLAY")) return false;
        SdlWindow::Options o;
        o.title = "cleaning level test";
        o.size = size;
        o.vsync = false;
        auto w = SdlWindow::create(o);
        if (!w) return false;
        _window = w.get();
        GLView* view = GLView::createWithFrameSize("Brisella", _window->drawableSize());
        view->setContext(std::move(w));
        Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::EXACT_FIT);
        return Director::getInstance()->getRenderer() != nullptr;
    }
    // The next frame as the window shows it.
    std::unique_ptr<Image> windowFrame() {
        Renderer* r = Director::getInstance()->getRenderer();
        r->requestFrameCapture();
        step();
        return r->takeCapturedFrame();
    }
    // A design point's pixel in a frame of the window.
    static Image::Pixel at(const Image& frame, const Vec2& p) {
        return frame.pixelAt(int(p.x * frame.getWidth() / 1024.f), int((768.f - p.y) * frame.getHeight() / 768.f));
    }
    static int distance(const Image::Pixel& a, const Image::Pixel& b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    SdlWindow* _window = nullptr;

    int count(const std::string& file) {
        auto files = effectsPlayed();
        return int(std::count(files.begin(), files.end(), file));
    }
    int praiseCount() {
        int n = 0;
        for (const char* p : kPraise) n += count(p);
        return n;
    }
    std::vector<std::string> instructionVoices() {
        std::vector<std::string> out;
        for (const std::string& f : effectsPlayed())
            for (const char* v : kInstructionVoices)
                if (f == v) out.push_back(f);
        return out;
    }

    // ---- Task 1 ----
    int lowestRubbishLeft() {
        for (int k = 1; k <= 16; ++k)
            if (level->untidy().rubbish[k]->getPosition() != kOffScreen) return k;
        return 0;
    }
    // The finger that puts the hand's tip on item k where it lies.
    Vec2 fingerOnRubbish(int k) { return level->rubbishHome(k) + Vec2(40, -20); }
    // Picks the hand up and bins items, lowest first, in one touch.
    void binRubbish(int items) {
        begin(kHintArea);
        for (int i = 0; i < items && lowestRubbishLeft(); ++i) {
            move(fingerOnRubbish(lowestRubbishLeft()));
            move(kOverBin);
        }
        end(kOverBin);
    }
    void waitForNextTask() { stepSeconds(0.5), step(); }

    // ---- Scrub tasks ----
    std::vector<Rect> targets(int task) {
        switch (task) {
        case CV::kCarpet: return {level->carpetDust()->getBoundingBox()};
        case CV::kSpray:
        case CV::kWipe: return {level->windowDust()->getBoundingBox()};
        default: return {level->untidy().web1->getBoundingBox(), level->untidy().web2->getBoundingBox()};
        }
    }
    Rect checkpoint(int task, int j) {
        const CV::ScrubRules& r = CV::scrubRules(task);
        return Rect(r.checkpointCorners[j - 1], Size(CV::kCheckpointSide, CV::kCheckpointSide));
    }
    // A finger position whose stroke ends with the brush over checkpoint j while the tool
    // tip touches the task's dirt. The brush's box is at least 64 units wide whatever its
    // angle, and the last stamp falls up to 2 units short of the finger.
    Vec2 fingerFor(int task, int j) {
        const CV::ScrubRules& r = CV::scrubRules(task);
        Vec2 c = centre(checkpoint(task, j));
        for (int reach = 0; reach <= 26; ++reach)
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != reach) continue;
                    Vec2 finger = c + Vec2(float(dx), float(dy)) - r.brushOffset;
                    Vec2 tip = finger + r.tipOffset;
                    Rect tipBox(tip.x - 9, tip.y - 9, 18, 18);
                    for (const Rect& t : targets(task))
                        if (t.intersectsRect(tipBox)) return finger;
                }
        ADD_FAILURE() << "no finger position for checkpoint " << j << " of task " << task;
        return c;
    }
    // Picks the task's tool up and visits the checkpoints from..to in one touch.
    void scrub(int task, int from, int to) {
        begin(kHintArea);
        for (int j = from; j <= to; ++j) move(fingerFor(task, j));
        end(fingerFor(task, to));
    }
    void scrubAll(int task) { scrub(task, 1, CV::scrubRules(task).checkpointCount); }
    void popAll() {
        for (int j = 1; j <= 11; ++j)
            if (level->untidy().balloons[j]->getScaleX() > 0) tap(level->untidy().balloons[j]->getPosition());
    }
    // Plays up to the open task `task`, every earlier one done.
    void playUpTo(int task) {
        stepSeconds(1.0);
        if (task > CV::kRubbish) binRubbish(16), waitForNextTask();
        for (int t = CV::kCarpet; t < task && t <= CV::kWebs; ++t) scrubAll(t), waitForNextTask();
    }

    // ---- Pixels ----
    std::unique_ptr<Image> canvasPixels() { return level->canvas()->newImage(); }
    // Canvas alpha at a design point (the canvas is the window, one point per pixel).
    int alphaAt(const Image& img, const Vec2& p) { return img.pixelAt(int(p.x), img.getHeight() - 1 - int(p.y)).a; }
    std::string outputDir() { return picturesDir("cleaning-pictures"); }
    // The whole screen as a person sees it.
    std::unique_ptr<Image> screen() { return drawRunningScene()->newImage(); }
    // Over a rectangle of design points.
    int maxDifference(const Image& a, const Image& b, const Rect& r) {
        int most = 0;
        forEachPixel(a, b, r, [&](const Image::Pixel& p, const Image::Pixel& q) {
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        });
        return most;
    }
    int pixelsDiffering(const Image& a, const Image& b, const Rect& r) {
        int n = 0;
        forEachPixel(a, b, r, [&](const Image::Pixel& p, const Image::Pixel& q) {
            n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 8;
        });
        return n;
    }
    template <class F> void forEachPixel(const Image& a, const Image& b, const Rect& r, F f) {
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y)
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x)
                f(a.pixelAt(x, a.getHeight() - 1 - y), b.pixelAt(x, b.getHeight() - 1 - y));
    }
    void savePicture(const std::string& name) {
        auto img = screen();
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(img->saveToPath(outputDir() + "/" + name, false));
    }
};

// ---- Creation ----------------------------------------------------------------------------

TEST_F(CleaningViewTest, OnlyTheRubbishTaskIsOpenAtTheStart) {
    open();
    for (int task = 1; task <= CV::kTaskCount; ++task) {
        SCOPED_TRACE(task);
        const CV::TaskPanel& p = level->panel(task);
        const float scale = task == CV::kRubbish ? 1.f : 0.f;
        EXPECT_FLOAT_EQ(p.textPanel->getScaleX(), scale);
        if (task == CV::kBalloons) {
            EXPECT_EQ(p.hintIcon, nullptr);
            EXPECT_EQ(p.toolImage, nullptr);
            continue;
        }
        EXPECT_FLOAT_EQ(p.hintPanel->getScaleX(), scale);
        EXPECT_FLOAT_EQ(p.hintIcon->getScaleX(), scale);
        EXPECT_EQ(p.toolImage->getPosition(), kOffScreen);
        EXPECT_EQ(p.toolImage->getLocalZOrder(), 50);
    }
    EXPECT_EQ(level->openTask(), CV::kRubbish);
    EXPECT_EQ(level->panel(CV::kCarpet).hintIcon->getPosition(), Vec2(296, 80));
    EXPECT_EQ(level->currentTool(), 0);
    EXPECT_FALSE(level->canvasReady());
    EXPECT_FALSE(level->isLayerShown());
    // The window copies wait, unseen, for the window tasks.
    EXPECT_FALSE(level->windowCopy()->isVisible());
    EXPECT_FALSE(level->windowDustCopy()->isVisible());
    EXPECT_FALSE(level->foam()->isVisible());
    EXPECT_TRUE(level->windowDust()->isVisible());
    EXPECT_EQ(level->windowDust()->getPosition(), Vec2(85, 501));
    // The tip is only a box; the canvas is the window.
    EXPECT_FALSE(level->toolTip()->isVisible());
    EXPECT_FLOAT_EQ(level->toolTip()->getScaleX(), 0.5f);
    EXPECT_EQ(level->canvas()->getContentSize(), Size(1024, 768));
    EXPECT_EQ(level->canvas()->getPosition(), Vec2(512, 384));
    EXPECT_EQ(level->canvas()->getLocalZOrder(), 5);
    EXPECT_EQ(level->brush()->getBlendFunc(), (BlendFunc{0 /* GL_ZERO */, 0x0305 /* GL_ONE_MINUS_DST_ALPHA */}));
    EXPECT_FLOAT_EQ(level->brush()->getScaleX(), 2.f);
    EXPECT_EQ(level->brush()->getLocalZOrder(), -5);
    EXPECT_FLOAT_EQ(level->sprayParticles()->getScaleX(), -1.f);
    EXPECT_EQ(level->sprayParticles()->getPosition(), kOffScreen);
    EXPECT_EQ(level->getMenuButton()->getPosition(), Vec2(50, 720));
    EXPECT_EQ(level->rubbishHome(16), Vec2(713, 89));
}

TEST_F(CleaningViewTest, TheDirtLiesOverTheCarpetAndWindowAndUnderEverythingInFront) {
    open();
    level->sortAllChildren();
    const auto& kids = level->getChildren();
    auto at = [&](Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_EQ(at(level->carpetDust()), at(level->room().carpet) + 1);
    EXPECT_LT(at(level->carpetDust()), at(level->room().castle));
    EXPECT_GT(at(level->windowDust()), at(level->room().window));
    EXPECT_LT(at(level->foam()), at(level->room().curtain));
    // The canvas covers the room up to z 4 and lies under the curtain, the rubbish and the panels.
    EXPECT_GT(at(level->canvas()), at(level->room().castle));
    EXPECT_GT(at(level->canvas()), at(level->untidy().web1));
    EXPECT_LT(at(level->canvas()), at(level->room().curtain));
    EXPECT_LT(at(level->canvas()), at(level->untidy().rubbish[1]));
}

TEST_F(CleaningViewTest, PanelCharactersFollowTheRandomOrderAndTheLastOfEachKindTalks) {
    RandomCharacter[1] = 2, RandomCharacter[2] = 3, RandomCharacter[3] = 1;
    open();
    SkeletonNode* c1 = level->panel(3).character;
    SkeletonNode* c2 = level->panel(1).character;
    SkeletonNode* g3 = level->panel(2).character;
    ASSERT_TRUE(c1 && c2 && g3);
    // Tasks 1 to 6 show C2, Girl_3, C1, C2, Girl_3, C1.
    const SkeletonNode* expected[7] = {nullptr, c2, g3, c1, c2, g3, c1};
    for (int task = 1; task <= 6; ++task) {
        SkeletonNode* c = level->panel(task).character;
        EXPECT_EQ(c->getSkeletonData(), expected[task]->getSkeletonData()) << task;
        EXPECT_EQ(c->getParent(), level->panel(task).textPanel);
        EXPECT_EQ(c->getPosition(), c->getSkeletonData() == g3->getSkeletonData() ? Vec2(581, -105) : Vec2(581, -9));
        ASSERT_NE(c->getCurrent(1), nullptr);
        EXPECT_EQ(c->getCurrent(1)->getName(), "Speech");
    }
    EXPECT_NE(c1->getSkeletonData(), c2->getSkeletonData());
    EXPECT_EQ(level->talkingC2(), level->panel(4).character);
    EXPECT_EQ(level->talkingGirl3(), level->panel(5).character);
    EXPECT_EQ(level->talkingC1(), level->panel(6).character);
    // Four speeches, then the idle loop.
    SkeletonNode* c = level->panel(1).character;
    float speech = GetAnimationDuration(c, "Speech");
    ASSERT_GT(speech, 0.f);
    stepSeconds(4 * speech - 0.1);
    EXPECT_EQ(c->getCurrent(1)->getName(), "Speech");
    stepSeconds(0.2);
    EXPECT_EQ(c->getCurrent(1)->getName(), "Idle_EB");
    EXPECT_TRUE(c->getCurrent(1)->isLoop());
}

TEST_F(CleaningViewTest, InstructionLabelsInEnglishAndInOtherLanguages) {
    struct Case {
        bool english;
        float rubbishSizes[3];
        float scrubSize;
    };
    for (const Case& c : {Case{true, {25, 25, 20}, 30}, Case{false, {25, 25, 25}, 25}}) {
        SCOPED_TRACE(c.english);
        SettingsStore::getInstance().setBoolForKey("IsLocalAppLanguage", !c.english);
        SettingsStore::getInstance().setIntegerForKey("MyMultiLanguageID", 19);
        open();
        for (int task = 1; task <= 6; ++task) {
            const CV::TaskPanel& p = level->panel(task);
            const int parts = task == 1 ? 3 : 2;
            for (int i = 0; i < 3; ++i) {
                Label* l = p.labels[i];
                if (i >= parts) {
                    EXPECT_EQ(l, nullptr);
                    continue;
                }
                ASSERT_NE(l, nullptr);
                EXPECT_EQ(l->getParent(), p.textPanel);
                EXPECT_EQ(l->getColor(), Color3B::RED);
                EXPECT_EQ(l->getPositionY(), 57.f);
                if (c.english) {
                    EXPECT_NE(l->getFontPath().find("decorative-demibold.ttf"), std::string::npos);
                } else {
                    EXPECT_EQ(l->getFontPath(), Label::systemFontPath("Arial"));
                }
                // Shrunk, if need be, to fit its room.
                const float fit = task == 1 && i == 2 ? 500.f : 200.f;
                EXPECT_LE(l->getContentSize().width, fit + 1.f) << task << "/" << i;
                const float size = task == 1 ? c.rubbishSizes[i] : c.scrubSize;
                EXPECT_LE(l->getSystemFontSize(), size);
                EXPECT_GT(l->getSystemFontSize(), size / 2);
                EXPECT_NE(p.textImages[i], nullptr);
            }
        }
        EXPECT_EQ(level->panel(1).labels[2]->getString(), "and put them into the");
        EXPECT_EQ(level->panel(6).labels[1]->getString(), "and clean the");
        EXPECT_EQ(level->panel(1).textImages[2]->getPosition(), Vec2(507, 57));
        EXPECT_EQ(level->panel(4).textImages[1]->getPosition(), Vec2(447, 57));
    }
}

// Every label of every panel, in English and in each language of the chooser: its own
// language's text, every glyph in the fonts, inside its panel and clear of the panel's
// pictures; boxes in the panel's own space.
TEST_F(CleaningViewTest, InstructionLabelsKeepClearOfThePictures) {
    const int kLanguages[] = {13, 2, 10, 15, 19, 21, 26, 29, 34, 41, 54};
    // The pack's strings table, as launch loads it.
    towerPositions = Dictionary::createWithContentsOfFile("MultiLanguage.plist");
    ASSERT_NE(towerPositions, nullptr);
    towerPositions->retain();
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        LanguageID = language;
        SettingsStore::getInstance().setBoolForKey("IsLocalAppLanguage", true);
        SettingsStore::getInstance().setIntegerForKey("MyMultiLanguageID", language);
        open();
        for (int task = 1; task <= 6; ++task) {
            const CV::TaskPanel& p = level->panel(task);
            const Rect panel(Vec2::ZERO, p.textPanel->getContentSize());
            const char* const* keys = task == 1 ? kRubbishKeys : kScrubKeys;
            for (int i = 0; i < 3; ++i) {
                Label* l = p.labels[i];
                if (!l) continue;
                const std::string expected =
                    towerPositions->objectForKey(keys[i])->asValueVector()[size_t(language)].asString();
                EXPECT_EQ(l->getString(), expected);
                EXPECT_EQ(l->getMissingGlyphCount(), 0) << l->getString();
                const Rect text = l->getBoundingBox();
                EXPECT_TRUE(panel.containsPoint(text.origin) && panel.containsPoint({text.getMaxX(), text.getMaxY()}))
                    << "task " << task << " \"" << l->getString() << "\" leaves the panel";
                for (Sprite* picture : p.textImages) {
                    if (!picture) continue;
                    const Rect box = picture->getBoundingBox();
                    EXPECT_FALSE(text.intersectsRect(box))
                        << "task " << task << " \"" << l->getString() << "\" " << text.getMinX() << ".."
                        << text.getMaxX() << " over a picture at " << box.getMinX() << ".." << box.getMaxX();
                }
                // Kept where the English words are, and shrunk only as far as its room asks.
                EXPECT_FLOAT_EQ(l->getPositionX(), task == 1 ? kRubbishX[i] : kScrubX[i]);
                EXPECT_GE(l->getSystemFontSize(), 16.f) << l->getString() << " is too small to read";
            }
        }
    }
}

// ---- Tools and the task sequence ---------------------------------------------------------

TEST_F(CleaningViewTest, TheStartVoiceComesAfterASecondAndTheHandSilencesIt) {
    open();
    stepSeconds(0.9);
    EXPECT_TRUE(instructionVoices().empty());
    stepSeconds(0.2);
    ASSERT_EQ(instructionVoices(), (std::vector<std::string>{kInstructionVoices[0]}));
    const unsigned voice = level->voiceId();
    EXPECT_TRUE(audio().isEffectPlaying(voice));
    begin(kHintArea);
    EXPECT_FALSE(audio().isEffectActive(voice));
    EXPECT_EQ(level->currentTool(), CV::kRubbish);
    EXPECT_EQ(count("Other button.mp3"), 1);
    EXPECT_FALSE(level->getMenuButton()->isVisible());
    const CV::TaskPanel& p = level->panel(CV::kRubbish);
    EXPECT_FLOAT_EQ(p.hintIcon->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(p.textPanel->getScaleX(), 0.f);
    EXPECT_EQ(p.toolImage->getPosition(), kHintArea + Vec2(0, 50));
    EXPECT_EQ(level->toolTip()->getPosition(), kHintArea + Vec2(-40, 40));
    stepSeconds(0.3);
    EXPECT_EQ(level->dustbinCover()->getPosition(), Vec2(123, 92)); // the lid opens
    logs().clear();
    end(Vec2(500, 400));
    EXPECT_EQ(level->currentTool(), 0);
    EXPECT_TRUE(level->getMenuButton()->isVisible());
    EXPECT_FLOAT_EQ(p.hintIcon->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(p.hintPanel->getScaleX(), 1.f);
    EXPECT_EQ(p.toolImage->getPosition(), kOffScreen);
    EXPECT_EQ(level->toolTip()->getPosition(), kOffScreen);
    EXPECT_EQ(logs().count("Vec2(POSX*500,POSY*400)"), 1u);
    stepSeconds(0.3);
    EXPECT_EQ(level->dustbinCover()->getPosition(), Vec2(123, 72));
}

TEST_F(CleaningViewTest, RubbishIsPickedLowestFirstAndFliesHomeWhenDropped) {
    open();
    begin(kHintArea);
    // Items 9 (659, 144) and 16 (713, 89) are far apart; item 3 (631, 85) lies near 9.
    // Between items 3 and 9 the tip touches both: the lower number is taken.
    const Vec2 between = (level->rubbishHome(3) + level->rubbishHome(9)) * 0.5f;
    move(between + Vec2(40, -20));
    EXPECT_EQ(level->heldRubbish(), 3);
    EXPECT_EQ(level->untidy().rubbish[3]->getLocalZOrder(), 21);
    EXPECT_EQ(count("garbage tap.mp3"), 1);
    // Carried over item 16, which stays where it is.
    move(fingerOnRubbish(16));
    EXPECT_EQ(level->heldRubbish(), 3);
    EXPECT_EQ(level->untidy().rubbish[16]->getPosition(), level->rubbishHome(16));
    EXPECT_EQ(level->untidy().rubbish[3]->getPosition(), level->toolTip()->getPosition());
    end(fingerOnRubbish(16));
    EXPECT_EQ(level->heldRubbish(), 0);
    EXPECT_EQ(level->untidy().rubbish[3]->getLocalZOrder(), 12);
    stepSeconds(0.25);
    EXPECT_EQ(level->untidy().rubbish[3]->getPosition(), level->rubbishHome(3));
    EXPECT_EQ(level->binnedCount(), 0);
}

TEST_F(CleaningViewTest, AnItemCaughtOnItsWayHomeStaysInTheBin) {
    open();
    begin(kHintArea);
    move(fingerOnRubbish(16));
    move(Vec2(600, 400));
    end(Vec2(600, 400));
    ASSERT_EQ(level->untidy().rubbish[16]->getNumberOfRunningActions(), 1u);
    // Caught again halfway home and binned.
    begin(kHintArea);
    move(level->untidy().rubbish[16]->getPosition() + Vec2(40, -20));
    ASSERT_EQ(level->heldRubbish(), 16);
    move(kOverBin);
    end(kOverBin);
    stepSeconds(0.5);
    EXPECT_EQ(level->binnedCount(), 1);
    EXPECT_EQ(level->untidy().rubbish[16]->getPosition(), kOffScreen);
}

TEST_F(CleaningViewTest, AnItemIsBinnedBeforeTheFingerLiftsAndPraiseComesAtMostEveryTwoSeconds) {
    open();
    begin(kHintArea);
    for (int i = 0; i < 3; ++i) {
        move(fingerOnRubbish(lowestRubbishLeft()));
        move(kOverBin);
    }
    // Still holding the hand.
    EXPECT_EQ(level->binnedCount(), 3);
    EXPECT_EQ(level->currentTool(), CV::kRubbish);
    EXPECT_EQ(level->heldRubbish(), 0);
    EXPECT_EQ(level->untidy().rubbish[1]->getPosition(), kOffScreen);
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(level->particleLayer()->getBurstPosition(), level->dustbinIndication()->getPosition());
    stepSeconds(0.3);
    EXPECT_EQ(level->dustbinCover()->getPosition(), Vec2(123, 72)); // shut after the item
    stepSeconds(2.0);
    move(fingerOnRubbish(lowestRubbishLeft()));
    move(kOverBin);
    EXPECT_EQ(level->binnedCount(), 4);
    EXPECT_EQ(praiseCount(), 2);
    end(kOverBin);
}

TEST_F(CleaningViewTest, TheSixteenthItemHandsOverToTheBroomHalfASecondLater) {
    open();
    stepSeconds(1.0);
    binRubbish(15);
    begin(kHintArea);
    move(fingerOnRubbish(lowestRubbishLeft()));
    EXPECT_FALSE(level->getMenuButton()->isVisible());
    move(kOverBin);
    // Handed over while the finger is still down: the menu is back, the hand is gone.
    EXPECT_EQ(level->binnedCount(), 16);
    EXPECT_EQ(level->currentTool(), 0);
    EXPECT_TRUE(level->getMenuButton()->isVisible());
    end(kOverBin);
    for (Sprite* s : {level->dustbinCover(), level->dustbinIndication(), level->panel(1).hintIcon,
                      level->panel(1).textPanel, level->panel(1).toolImage, level->toolTip()})
        EXPECT_EQ(s->getPosition(), kOffScreen);
    EXPECT_EQ(instructionVoices().back(), kInstructionVoices[1]);
    ASSERT_TRUE(audio().effect(level->voiceId()).has_value());
    EXPECT_EQ(audio().effect(level->voiceId())->file, kInstructionVoices[1]);
    // Every panel character talks again.
    for (SkeletonNode* c : {level->talkingC1(), level->talkingC2(), level->talkingGirl3()})
        if (c) { EXPECT_EQ(c->getCurrent(1)->getName(), "Speech"); }
    // The hint area answers nothing until the broom panels are up.
    stepSeconds(0.4);
    begin(kHintArea);
    EXPECT_EQ(level->currentTool(), 0);
    end(kHintArea);
    EXPECT_FLOAT_EQ(level->panel(CV::kCarpet).hintIcon->getScaleX(), 0.f);
    step(3);
    EXPECT_FLOAT_EQ(level->panel(CV::kCarpet).hintIcon->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(level->panel(CV::kCarpet).textPanel->getScaleX(), 1.f);
    EXPECT_EQ(level->openTask(), CV::kCarpet);
    begin(kHintArea);
    EXPECT_EQ(level->currentTool(), CV::kCarpet);
    EXPECT_TRUE(level->canvasReady());
    end(kHintArea);
}

TEST_F(CleaningViewTest, AtEachHandOverC1SpeaksFiveTimesAndTheOthersFour) {
    RandomCharacter[1] = 1, RandomCharacter[2] = 2, RandomCharacter[3] = 3;
    open();
    stepSeconds(1.0);
    binRubbish(16);
    ASSERT_EQ(level->binnedCount(), 16);
    struct Talker {
        SkeletonNode* node;
        int speeches;
    };
    for (const Talker& t :
         {Talker{level->talkingC1(), 5}, Talker{level->talkingC2(), 4}, Talker{level->talkingGirl3(), 4}}) {
        ASSERT_NE(t.node, nullptr);
        EXPECT_EQ(t.node->getCurrent(1)->getName(), "Speech");
        EXPECT_GT(GetAnimationDuration(t.node, "Speech"), 0.f);
    }
    // Frame by frame until each has gone on to its idle loop.
    const Talker talkers[] = {{level->talkingC1(), 5}, {level->talkingC2(), 4}, {level->talkingGirl3(), 4}};
    int switchedAt[3] = {-1, -1, -1};
    for (int frame = 1; frame <= 1200 && std::count(switchedAt, switchedAt + 3, -1); ++frame) {
        step();
        for (int i = 0; i < 3; ++i)
            if (switchedAt[i] < 0 && talkers[i].node->getCurrent(1)->getName() == "Idle_EB") switchedAt[i] = frame;
    }
    for (int i = 0; i < 3; ++i) {
        const double expected = talkers[i].speeches * GetAnimationDuration(talkers[i].node, "Speech") * 60;
        EXPECT_NEAR(switchedAt[i], expected, 3.0) << talkers[i].speeches;
    }
}

TEST_F(CleaningViewTest, ThePickUpOfTheBroomLetsTheVoiceFinishAndTheCarpetDustGoesBehindTheRoom) {
    open();
    playUpTo(CV::kCarpet);
    const unsigned voice = level->voiceId();
    ASSERT_TRUE(audio().isEffectPlaying(voice));
    begin(kHintArea);
    EXPECT_TRUE(audio().isEffectPlaying(voice));
    EXPECT_EQ(level->carpetDust()->getLocalZOrder(), -50);
    EXPECT_EQ(level->toolTip()->getPosition(), kHintArea + Vec2(-20, 70));
    end(kHintArea);
}

TEST_F(CleaningViewTest, ProgressSurvivesLiftingTheFinger) {
    open();
    playUpTo(CV::kCarpet);
    scrub(CV::kCarpet, 1, 9);
    for (int j = 1; j <= 9; ++j) EXPECT_TRUE(level->checkpointHit(j)) << j;
    EXPECT_FALSE(level->checkpointHit(10));
    EXPECT_TRUE(level->canvasReady());
    EXPECT_EQ(level->openTask(), CV::kCarpet);
    scrub(CV::kCarpet, 10, 18);
    EXPECT_EQ(level->openTask(), 0);
    EXPECT_FALSE(level->canvasReady());
    for (int j = 1; j <= 18; ++j) EXPECT_FALSE(level->checkpointHit(j)) << j;
    EXPECT_EQ(level->particleLayer()->getBurstPosition(), level->room().carpet->getPosition());
    EXPECT_EQ(level->brush()->getPosition(), kOffScreen);
}

TEST_F(CleaningViewTest, ToolsActAtTheirOffsetsFromTheFinger) {
    struct Case {
        int task;
        Vec2 image, tip, brush;
    };
    // Each finger is put where the tip touches the task's dirt.
    const Case cases[] = {
        {CV::kCarpet, {0, 0}, {0, -100}, {0, -50}},
        {CV::kSpray, {0, 0}, {-50, 50}, {-40, 30}},
        {CV::kWipe, {0, 0}, {0, 50}, {0, 50}},
        {CV::kWebs, {0, 100}, {50, 200}, {50, 200}},
    };
    open();
    playUpTo(CV::kCarpet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        const Vec2 finger = fingerFor(c.task, 2);
        begin(kHintArea);
        move(finger);
        EXPECT_EQ(level->panel(c.task).toolImage->getPosition(), finger + c.image);
        EXPECT_EQ(level->toolTip()->getPosition(), finger + c.tip);
        // The last stamp lies on the stroke, between 1 and 2 units short of its end.
        const float shortBy = level->brush()->getPosition().distance(finger + c.brush);
        EXPECT_GE(shortBy, 1.f - 1e-3f);
        EXPECT_LT(shortBy, 2.f);
        if (c.task == CV::kSpray) { EXPECT_EQ(level->sprayParticles()->getPosition(), finger + Vec2(-20, 65)); }
        end(finger);
        EXPECT_EQ(level->panel(c.task).toolImage->getPosition(), kOffScreen);
        scrubAll(c.task);
        waitForNextTask();
    }
    EXPECT_EQ(level->balloonStage(), 1);
}

TEST_F(CleaningViewTest, TheWiperGoesHigherOnWideScreens) {
    open();
    I5_Width = 44;
    playUpTo(CV::kWipe);
    begin(kHintArea);
    EXPECT_EQ(level->panel(CV::kWipe).toolImage->getPosition(), kHintArea + Vec2(0, 94));
    EXPECT_EQ(level->toolTip()->getPosition(), kHintArea + Vec2(0, 84));
    end(kHintArea);
}

TEST_F(CleaningViewTest, TheToolSoundGateIsSharedAndTimed) {
    open();
    playUpTo(CV::kCarpet);
    begin(kHintArea);
    // Sweeping back and forth for two seconds: a broom sound at 0, 0.68 and 1.36 s... at most.
    for (int i = 0; i < 120; ++i) move(fingerFor(CV::kCarpet, 1 + (i % 2)));
    EXPECT_EQ(count("broom.mp3"), 3);
    end(fingerFor(CV::kCarpet, 1));
    // Finish with a move that plays the sound, then take up the spray at once.
    scrub(CV::kCarpet, 1, 16);
    stepSeconds(1.0);
    const int broom = count("broom.mp3");
    scrub(CV::kCarpet, 17, 18);
    ASSERT_EQ(level->openTask(), 0);
    EXPECT_EQ(count("broom.mp3"), broom + 1);
    waitForNextTask();
    begin(kHintArea);
    move(fingerFor(CV::kSpray, 1));
    EXPECT_EQ(count("spray bottle.mp3"), 0); // the broom's gate still holds
    stepSeconds(0.2);
    move(fingerFor(CV::kSpray, 2));
    EXPECT_EQ(count("spray bottle.mp3"), 1);
    stepSeconds(0.4);
    move(fingerFor(CV::kSpray, 3));
    EXPECT_EQ(count("spray bottle.mp3"), 1); // 0.47 s between spray sounds
    step(5);
    move(fingerFor(CV::kSpray, 4));
    EXPECT_EQ(count("spray bottle.mp3"), 2);
    end(fingerFor(CV::kSpray, 4));
}

TEST_F(CleaningViewTest, TheSpraysVisitsDoNotCountForTheWiper) {
    open();
    playUpTo(CV::kSpray);
    scrubAll(CV::kSpray);
    EXPECT_EQ(instructionVoices().back(), kInstructionVoices[3]);
    EXPECT_FALSE(level->checkpointHit(1));
    waitForNextTask();
    scrub(CV::kWipe, 1, 1);
    EXPECT_TRUE(level->checkpointHit(1));
    EXPECT_FALSE(level->checkpointHit(12));
    EXPECT_EQ(level->openTask(), CV::kWipe);
    scrubAll(CV::kWipe);
    EXPECT_EQ(instructionVoices().back(), kInstructionVoices[4]);
    EXPECT_EQ(level->particleLayer()->getBurstPosition(), level->room().window->getPosition());
}

TEST_F(CleaningViewTest, BothWebsAreNeeded) {
    open();
    playUpTo(CV::kWebs);
    scrub(CV::kWebs, 7, 14); // the big web only
    EXPECT_EQ(level->openTask(), CV::kWebs);
    EXPECT_EQ(level->balloonStage(), 0);
    scrub(CV::kWebs, 1, 6);
    EXPECT_EQ(level->balloonStage(), 1);
    EXPECT_EQ(level->particleLayer()->getBurstPosition(), level->untidy().web1->getPosition() + Vec2(100, 0));
    EXPECT_EQ(level->untidy().web1->getLocalZOrder(), -50);
    EXPECT_EQ(instructionVoices().back(), kInstructionVoices[5]);
    // No hint icon answers any more.
    begin(kHintArea);
    EXPECT_EQ(level->currentTool(), 0);
    end(kHintArea);
}

TEST_F(CleaningViewTest, AMoveOfOneUnitOrLessStampsNothingButStillVisitsWhereTheBrushIs) {
    open();
    playUpTo(CV::kCarpet);
    begin(kHintArea);
    const Vec2 finger = fingerFor(CV::kCarpet, 5);
    move(finger);
    ASSERT_TRUE(level->checkpointHit(5));
    const Vec2 brushAt = level->brush()->getPosition();
    move(finger + Vec2(0.6f, 0.6f)); // 0.85 units
    EXPECT_EQ(level->brush()->getPosition(), brushAt);
    EXPECT_TRUE(level->checkpointHit(5));
    end(finger);
}

TEST_F(CleaningViewTest, AFastStrokeAcrossACheckpointDoesNotVisitIt) {
    open();
    playUpTo(CV::kCarpet);
    // Checkpoint 8 (509, 125) lies halfway between 7 (427, 122) and 13 (594, 130).
    begin(kHintArea);
    move(fingerFor(CV::kCarpet, 7));
    move(fingerFor(CV::kCarpet, 13));
    end(fingerFor(CV::kCarpet, 13));
    EXPECT_TRUE(level->checkpointHit(7));
    EXPECT_TRUE(level->checkpointHit(13));
    EXPECT_FALSE(level->checkpointHit(8));
}

TEST_F(CleaningViewTest, ATipOffTheDirtDoesNothing) {
    open();
    playUpTo(CV::kCarpet);
    const size_t before = effectsPlayed().size();
    begin(kHintArea);
    move(Vec2(500, 600)); // the tip 100 units lower, on the bed
    move(Vec2(520, 620));
    EXPECT_EQ(level->brush()->getPosition(), kOffScreen);
    for (int j = 1; j <= 18; ++j) EXPECT_FALSE(level->checkpointHit(j));
    end(Vec2(520, 620));
    EXPECT_EQ(effectsPlayed().size(), before + 1); // the pick-up's tap sound only
}

// ---- Balloons and the ways out -----------------------------------------------------------

TEST_F(CleaningViewTest, BalloonsWaitForTheWebsThenPopTogetherAndTheEleventhEndsTheLevel) {
    open();
    const Vec2 b1 = level->untidy().balloons[1]->getPosition();
    tap(b1);
    EXPECT_EQ(level->poppedCount(), 0);
    EXPECT_GT(level->untidy().balloons[1]->getScaleX(), 0.f);
    playUpTo(CV::kBalloons);
    ASSERT_EQ(level->openTask(), CV::kBalloons);
    EXPECT_FLOAT_EQ(level->panel(CV::kBalloons).textPanel->getScaleX(), 1.f);
    tap(b1);
    EXPECT_EQ(level->poppedCount(), 1);
    EXPECT_FLOAT_EQ(level->panel(CV::kBalloons).textPanel->getScaleX(), 0.f);
    EXPECT_EQ(count("balloon pop.mp3"), 1);
    step(3);
    EXPECT_GT(level->untidy().balloonPops[1]->getScaleX(), 0.f); // the burst flashes
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(level->untidy().balloonPops[1]->getScaleX(), 0.f);
    // A popped balloon takes no more touches, even right at its middle.
    tap(b1);
    EXPECT_EQ(level->poppedCount(), 1);
    // Balloons 7 (705, 268) and 8 (660, 268) overlap: one touch pops both.
    tap(Vec2(682, 268));
    EXPECT_EQ(level->poppedCount(), 3);
    EXPECT_EQ(count("balloon pop.mp3"), 3);
    for (int j = 2; j <= 10; ++j)
        if (j != 7 && j != 8) tap(level->untidy().balloons[j]->getPosition());
    EXPECT_EQ(level->poppedCount(), 10);
    EXPECT_FALSE(level->isLayerShown());
    tap(level->untidy().balloons[11]->getPosition());
    EXPECT_EQ(level->poppedCount(), 12);
    EXPECT_TRUE(level->isLayerShown());
    EXPECT_EQ(count("YOU DID A WONDERFUL JOB .mp3"), 1);
}

TEST_F(CleaningViewTest, TheMenuCutsOnlyTheInstructionVoiceAndLeavesForTheMainScreen) {
    open();
    stepSeconds(1.0);
    begin(kHintArea);
    move(fingerOnRubbish(1));
    move(kOverBin);
    end(kOverBin);
    ASSERT_EQ(praiseCount(), 1);
    unsigned praise = audio().callsTo("playEffect").back().id;
    // Started again, so there is an instruction voice to cut.
    level->Start_Vocal();
    const unsigned voice = level->voiceId();
    tap(level->getMenuButton()->getPosition());
    EXPECT_FALSE(audio().isEffectActive(voice));
    EXPECT_TRUE(audio().isEffectPlaying(praise));
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    stepSeconds(1.2);
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<MainScreen*>(running->getChildren()[0]), nullptr);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(CleaningViewTest, TheBackKeyAnswersFromTheFirstSecondOnAndOnTheWellDoneLayer) {
    open();
    host().keyTap(KeyCode::KEY_BACK);
    stepSeconds(0.5);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), level->getParent());
    playUpTo(CV::kBalloons);
    popAll();
    ASSERT_TRUE(level->isLayerShown());
    host().keyTap(KeyCode::KEY_BACK);
    EXPECT_TRUE(audio().playingEffectFiles().empty());
    stepSeconds(1.2);
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<MainScreen*>(running->getChildren()[0]), nullptr);
}

// ---- The canvas --------------------------------------------------------------------------

// A stroke through a scrub task's dirt: the finger first comes to `approach`, where the tool's
// tip touches nothing, then goes on along `fingers`; from the approach on, every move stamps.
struct StrokeCase {
    int task;
    Vec2 approach;
    std::vector<Vec2> fingers;
    Rect area; // design points that the dirt covers in part, looked at pixel by pixel
};
const StrokeCase kStrokes[] = {
    // The brush, 50 below the finger, runs down to the carpet and along y = 100.
    {CV::kCarpet, {300, 400}, {{300, 150}, {700, 150}}, Rect(218, 14, 560, 132)},
    // 40 left of and 30 above the finger, down the window's left panes.
    {CV::kSpray, {100, 700}, {{100, 570}, {100, 400}}, Rect(20, 350, 150, 300)},
    // 50 above the finger, down the left panes and across the top ones.
    {CV::kWipe, {60, 700}, {{60, 540}, {130, 540}}, Rect(29, 360, 132, 282)},
    // 50 right of and 200 above the finger, into the big web and across it.
    {CV::kWebs, {560, 300}, {{575, 150}, {655, 150}}, Rect(600, 286, 150, 150)},
};

float distanceToPolyline(const Vec2& p, const std::vector<Vec2>& line) {
    float best = 1e9f;
    for (size_t i = 1; i < line.size(); ++i) {
        const Vec2 a = line[i - 1], ab = line[i] - a;
        const float t = std::clamp((p - a).dot(ab) / ab.dot(ab), 0.f, 1.f);
        best = std::min(best, p.distance(a + ab * t));
    }
    return best;
}

// The brush leaves each covered pixel times (1 - its alpha), so the dirt is opaque but for
// its antialiased rim: under the stamps it is gone, to alpha 0, and beside them untouched.
// A rim pixel fades stamp after stamp towards alpha 11 of 255, where a * (1 - a) rounds
// back to a in eight bits.
TEST_F(CleaningViewTest, AStrokeErasesTheDirtUnderItsStampsToNothingAndNothingBeside) {
    if (!openWithDrawing()) GTEST_SKIP() << "no EGL context on this machine";
    playUpTo(CV::kCarpet);
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(c.task);
        ASSERT_EQ(level->openTask(), c.task);
        EXPECT_EQ(alphaAt(*canvasPixels(), centre(c.area)), 0); // empty before the tool
        begin(kHintArea);
        auto painted = canvasPixels();
        end(kHintArea);
        EXPECT_EQ(alphaAt(*painted, Vec2(496, 300)), 0); // nothing but the dirt in the canvas

        begin(kHintArea);
        move(c.approach);
        for (const Vec2& f : c.fingers) move(f);
        end(c.fingers.back());
        auto after = canvasPixels();

        // Stamps fall from the approach on; the turning brush covers at least 32 units around
        // each and at most 46.
        const Vec2 offset = CV::scrubRules(c.task).brushOffset;
        std::vector<Vec2> brush{c.approach + offset};
        for (const Vec2& f : c.fingers) brush.push_back(f + offset);
        int opaque = 0, erased = 0, rim = 0, beside = 0, wrong = 0;
        std::string firstWrong;
        auto check = [&](bool ok, int x, int y, int now) {
            if (ok) return;
            if (!wrong++) firstWrong = std::to_string(x) + ", " + std::to_string(y) + ": alpha " + std::to_string(now);
        };
        for (int y = int(c.area.getMinY()); y < int(c.area.getMaxY()); ++y)
            for (int x = int(c.area.getMinX()); x < int(c.area.getMaxX()); ++x) {
                const Vec2 p{float(x), float(y)};
                const int before = alphaAt(*painted, p), now = alphaAt(*after, p);
                if (before == 0) continue;
                opaque += before == 255;
                const float d = distanceToPolyline(p, brush);
                if (d <= 30.f && before == 255) {
                    check(now == 0, x, y, now);
                    ++erased;
                } else if (d <= 30.f) {
                    // The rim only fades, down to the rest that eight bits cannot take further.
                    check(now < before || now <= 11, x, y, now);
                    ++rim;
                } else if (d >= 48.f) {
                    check(after->pixelAt(x, 767 - y) == painted->pixelAt(x, 767 - y), x, y, now);
                    ++beside;
                }
            }
        EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
        // The dirt is opaque: its rim is a small part of it, also under the brush.
        EXPECT_GT(opaque, 3000);
        EXPECT_GT(erased, 1000);
        EXPECT_LT(rim, erased);
        EXPECT_GT(beside, 500);

        scrubAll(c.task);
        waitForNextTask();
    }
}

TEST_F(CleaningViewTest, WhatTheChildSeesInEachScrubTask) {
    if (!openWithDrawing()) GTEST_SKIP() << "no EGL context on this machine";
    // The parts of the carpet, the window and the big web that no panel hides.
    const Rect carpet(362, 132, 424, 22), window(20, 350, 150, 300), web(600, 286, 150, 150);
    // Taking the tool up and putting it down again paints the dirt into the canvas: the
    // screen looks just as before.
    auto paintDirt = [&](const Rect& area) {
        stepSeconds(1.5); // the last task's sparkles die away
        auto before = screen();
        begin(kHintArea);
        end(kHintArea);
        EXPECT_LE(maxDifference(*before, *screen(), area), 3);
        return before;
    };
    playUpTo(CV::kCarpet);
    auto dusty = paintDirt(carpet);
    scrubAll(CV::kCarpet);
    waitForNextTask();
    EXPECT_GT(pixelsDiffering(*dusty, *screen(), carpet), 2000); // the dust over a clean carpet is gone

    // The canvas holds the dusty window over the real one with its foam: spraying
    // uncovers the foam.
    auto dustyWindow = paintDirt(window);
    scrubAll(CV::kSpray);
    waitForNextTask();
    auto foamed = screen();
    EXPECT_GT(pixelsDiffering(*dustyWindow, *foamed, window), 5000);
    // Then dust and foam over the clean glass: wiping shows the glass.
    paintDirt(window);
    scrubAll(CV::kWipe);
    waitForNextTask();
    auto wiped = screen();
    EXPECT_GT(pixelsDiffering(*foamed, *wiped, window), 5000);
    EXPECT_GT(pixelsDiffering(*dustyWindow, *wiped, window), 5000);

    auto webbed = paintDirt(web);
    scrubAll(CV::kWebs);
    EXPECT_GT(pixelsDiffering(*webbed, *screen(), web), 2000);
}

TEST_F(CleaningViewTest, TheCanvasKeepsItsProgressThroughAWindowResize) {
    if (!restartDrawing()) GTEST_SKIP() << "no EGL context on this machine";
    // As at launch: the design frame laid over the window, stretched to fit.
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1024, 768, ResolutionPolicy::EXACT_FIT);
    open();
    playUpTo(CV::kCarpet);
    scrub(CV::kCarpet, 1, 6);
    auto before = canvasPixels();
    Director::getInstance()->getOpenGLView()->setFrameSize(Size(1280, 720));
    step(2);
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
    auto after = canvasPixels();
    ASSERT_EQ(after->getDataLength(), before->getDataLength());
    EXPECT_TRUE(std::equal(after->getData(), after->getData() + after->getDataLength(), before->getData()));
    // The finger lands where it did: the rest of the task plays on to its end.
    scrub(CV::kCarpet, 7, 18);
    EXPECT_EQ(level->openTask(), 0);
    EXPECT_EQ(instructionVoices().back(), kInstructionVoices[2]);
}

// A lost GL context (a reclaimed GPU, a lost surface) takes every texture and the canvas
// with it. On a new context, as a host makes one, the room's pictures come back from their
// files, the labels are drawn again and the canvas is drawn again from its dirt and the
// brush's stamps: the screen is the same pixel for pixel, and the task plays on.
TEST_F(CleaningViewTest, ALostGLContextComesBackPixelForPixelWithTheProgressKept) {
    if (!openWithDrawing()) GTEST_SKIP() << "no EGL context on this machine";
    playUpTo(CV::kCarpet);
    scrub(CV::kCarpet, 1, 9);
    Director* director = Director::getInstance();
    director->pause(); // nothing moves between the pictures
    step();
    auto canvasBefore = canvasPixels();
    auto screenBefore = screen();

    director->loseContext();
    EXPECT_TRUE(director->isContextLost());
    EXPECT_EQ(director->getRenderer(), nullptr);
    GLView* view = director->getOpenGLView();
    auto fresh = createHeadlessContext(view->getFrameSize());
    ASSERT_NE(fresh, nullptr);
    view->setContext(std::move(fresh)); // the old context and all its objects are gone
    step();                             // the director finds the view's context working and rebuilds on it
    EXPECT_FALSE(director->isContextLost());

    auto canvasAfter = canvasPixels();
    ASSERT_NE(canvasAfter, nullptr);
    ASSERT_EQ(canvasAfter->getDataLength(), canvasBefore->getDataLength());
    EXPECT_TRUE(std::equal(canvasAfter->getData(), canvasAfter->getData() + canvasAfter->getDataLength(),
                           canvasBefore->getData()));
    auto screenAfter = screen();
    EXPECT_EQ(maxDifference(*screenBefore, *screenAfter, Rect(0, 0, 1024, 768)), 0);
    for (int j = 1; j <= 9; ++j) EXPECT_TRUE(level->checkpointHit(j)) << j;

    director->resume();
    scrub(CV::kCarpet, 10, 18);
    EXPECT_EQ(level->openTask(), 0);
    EXPECT_EQ(instructionVoices().back(), kInstructionVoices[2]);
}

// The windowed game: the erase shows in the window, survives the window being resized,
// and the level plays on to its end there.
TEST_F(CleaningViewTest, InTheWindowTheEraseShowsAndSurvivesAResize) {
    if (!window(Size(800, 600))) GTEST_SKIP() << "no DISPLAY (run under xvfb-run) or no GL ES 2 window";
    open();
    playUpTo(CV::kCarpet);
    // Held, so that no panel hides the carpet.
    begin(kHintArea);
    move(Vec2(500, 400));
    auto dusty = windowFrame();
    end(Vec2(500, 400));
    scrub(CV::kCarpet, 1, 9); // the left half of the carpet
    begin(kHintArea);
    move(Vec2(500, 400));
    auto swept = windowFrame();
    ASSERT_EQ(swept->getWidth(), 800);
    // Points of the left half that the dust covered, and that the brush went over (clear of
    // the rocking horse, which stands on the carpet).
    const Vec2 points[] = {{260, 60}, {310, 70}, {420, 40}, {380, 90}};
    for (const Vec2& p : points) EXPECT_GT(distance(at(*dusty, p), at(*swept, p)), 8) << p.x << "," << p.y;

    SDL_SetWindowSize(_window->sdlWindow(), 1000, 700);
    _window->pumpEvents();
    step(2);
    ASSERT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), Size(1000, 700));
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
    auto resized = windowFrame();
    ASSERT_EQ(resized->getWidth(), 1000);
    EXPECT_TRUE(resized->saveToPath(outputDir() + "/cleaning-window-resized.png", false));
    for (const Vec2& p : points) {
        EXPECT_LE(distance(at(*resized, p), at(*swept, p)), 40) << p.x << "," << p.y; // still swept
        EXPECT_GT(distance(at(*resized, p), at(*dusty, p)), 8) << p.x << "," << p.y;
    }
    end(Vec2(500, 400));
    scrub(CV::kCarpet, 10, 18);
    waitForNextTask();
    for (int task = CV::kSpray; task <= CV::kWebs; ++task) scrubAll(task), waitForNextTask();
    popAll();
    EXPECT_TRUE(level->isLayerShown());
}

// ---- The whole level ---------------------------------------------------------------------

TEST_F(CleaningViewTest, AFullPlaythroughWithPicturesHalfWay) {
    const bool drawing = openWithDrawing();
    RandomCharacter[1] = 1, RandomCharacter[2] = 2, RandomCharacter[3] = 3;
    // Opened again so that the characters follow the order above.
    Scene* scene = CV::createScene();
    Director::getInstance()->replaceScene(scene);
    step();
    level = static_cast<CV*>(scene->getChildren().at(0));

    stepSeconds(1.0);
    binRubbish(16);
    ASSERT_EQ(level->binnedCount(), 16);
    waitForNextTask();
    struct Scrub {
        int task;
        const char* picture;
    };
    for (const Scrub& s : {Scrub{CV::kCarpet, "cleaning-carpet.png"}, Scrub{CV::kSpray, "cleaning-spray.png"},
                           Scrub{CV::kWipe, "cleaning-wipe.png"}, Scrub{CV::kWebs, "cleaning-webs.png"}}) {
        SCOPED_TRACE(s.task);
        ASSERT_EQ(level->openTask(), s.task);
        const int half = CV::scrubRules(s.task).checkpointCount / 2;
        scrub(s.task, 1, half);
        if (drawing) {
            // Half cleaned, with the tool in the hand.
            begin(kHintArea);
            move(fingerFor(s.task, half + 1));
            savePicture(s.picture);
            end(fingerFor(s.task, half + 1));
        }
        scrub(s.task, half + 1, CV::scrubRules(s.task).checkpointCount);
        ASSERT_NE(level->openTask(), s.task);
        // The talking characters of tasks 4 (C1), 5 (C2) and 6 (Girl_3).
        EXPECT_EQ(level->talkingC1()->getCurrent(1)->getName(), "Speech");
        EXPECT_EQ(level->talkingC2()->getCurrent(1)->getName(), "Speech");
        EXPECT_EQ(level->talkingGirl3()->getCurrent(1)->getName(), "Speech");
        waitForNextTask();
    }
    ASSERT_EQ(level->openTask(), CV::kBalloons);
    popAll();
    ASSERT_TRUE(level->isLayerShown());
    EXPECT_EQ(instructionVoices(),
              std::vector<std::string>(std::begin(kInstructionVoices), std::end(kInstructionVoices)));
    EXPECT_EQ(count("YOU DID A WONDERFUL JOB .mp3"), 1);
    // The well-done layer in its cleaning form.
    EXPECT_EQ(level->getC1()->getPosition(), Vec2(467, 60));
    EXPECT_EQ(level->getGirl_3()->getPosition(), Vec2(575, 9));
    EXPECT_EQ(level->getPopupButton()->getPosition(), Vec2(835, 150));
    stepSeconds(1.0);
    if (drawing) savePicture("cleaning-well-done.png");
    // A girl tapped on the layer answers.
    tap(level->getC2()->getParent()->convertToWorldSpace(level->getC2()->getPosition() + Vec2(0, 60)));
    EXPECT_EQ(level->getC2()->getCurrent(1)->getName(), "Tap");
    EXPECT_EQ(count("Girl_1_Tap.mp3"), 1);

    // The menu button no longer answers; the next button leads on.
    tap(Vec2(50, 720));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    ASSERT_NE(level->getPopupButton(), nullptr);
    tap(level->getPopupButton()->getPosition());
    stepSeconds(1.2);
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<DecorationView*>(running->getChildren()[0]), nullptr);
}

} // namespace
