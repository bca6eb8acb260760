/*
 * Runs a level of six tasks in fixed order: sixteen pieces of rubbish go into a bin, four
 * scrubbing tasks rub dirt off one shared canvas, and eleven balloons are popped. init builds the
 * room, panels, canvas and checkpoints; after that touches drive everything. A press on the open
 * task's hint icon picks up its tool, moves go to moveHand or stroke, and lifting the finger puts
 * an unfinished tool back. handOver closes a finished task, resets the canvas state and opens the
 * next panels. A hint icon at horizontal scale exactly 1 is what marks a tool task as open.
 */
#include "levels/CleaningView.h"

#include <GLES2/gl2.h>

#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/text/Label.h"
#include "levels/DecorationView.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// Parked: finished parts and tools between uses.
const Vec2 kOffScreen(100000, 100000);

AudioPlayer* audio() { return AudioPlayer::getInstance(); }

bool boxesMeet(const Node* a, const Node* b) {
    // A missing sprite meets nothing, so code that runs after a true result may use both nodes
    // without testing them again.
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

// ---- The tasks as data ------------------------------------------------------------------

struct TaskLook {
    const char* hintIcon;  // null for the balloons
    const char* toolImage; // null for the balloons
    const char* textImages[3];
    int characterSlot; // index into RandomCharacter
    const char* doneVoice;
};

// Indexed by task number, with entry 0 left empty. Each doneVoice is already the instruction for
// the following task: finishing task 1 plays the broom line, which belongs to task 2. The balloons
// come last and so have none.
const TaskLook kTasks[CleaningView::kTaskCount + 1] = {
    {},
    {"Cleaning_Hint_Hand.png",
     "Cleaning_Use_hand.png",
     {"Cleaning_Text_hand.png", "Cleaning_Text_rubbish.png", "Cleaning_Text_Dustbin.png"},
     1,
     "NOW USE THE BROOM AND CLEAN THE FLOOR .mp3"},
    {"Cleaning_Hint_Broom.png",
     "Cleaning_Use_broom.png",
     {"Cleaning_Text_Broom.png", "Cleaning_Text_carpet.png"},
     2,
     "PICK THE GLASS CLEANER AND CLEAN THE WINDOW .mp3"},
    {"Cleaning_Hint_Spray.png",
     "Cleaning_Use_spray.png",
     {"Cleaning_Text_spray.png", "Cleaning_Text_window-dust.png"},
     3,
     "USE THE QUEEGEE AND MAKE THE GLASS SHINY.mp3"},
    {"Cleaning_Hint_wiper.png",
     "Cleaning_Use_wiper.png",
     {"Cleaning_Text_wiper.png", "Cleaning_Text_window-spray.png"},
     1,
     "PICK THE WEB DUSTER AND REMOVE THE SPIDER WEBS .mp3"},
    {"Cleaning_Hint_dusting.png",
     "Cleaning_Use_dusting.png",
     {"Cleaning_Text_dusting.png", "Cleaning_Text_spider_web.png"},
     2,
     "TAP ON THE BALLOONS TO POP THEM .mp3"},
    {nullptr, nullptr, {"Cleaning_Text_pop_hand.png", "Cleaning_Text_Baloon.png"}, 3, nullptr},
};

// The instruction for task 1, which has no earlier task whose doneVoice could hold it.
const char* const kStartVoice = "PICK THE GLOVES TO COLLECT THE GARBAGE AND THROW THEM INTO THE DUSTBIN .mp3";

// Where a tool goes when it is picked up, from the finger.
struct PickUpPlace {
    Vec2 image, tip;
};
// Has entries for the tasks with a tool and none for the balloons, so it must not be indexed with
// kBalloons.
const PickUpPlace kPickUp[CleaningView::kTaskCount] = {
    {}, {{0, 50}, {-40, 40}}, {{0, 50}, {-20, 70}}, {{0, 50}, {-40, 40}}, {{0, 50}, {0, 40}}, {{0, 50}, {-40, 40}},
};

// The words of the instruction panels: task 1 has three labels, the others two.
struct PanelWords {
    const char* text;
    float x;
    float size; // English font size
    float fitWidth;
};
const PanelWords kRubbishWords[3] = {
    {"Take the", 63, 25, 200}, {"to collect", 205, 25, 200}, {"and put them into the", 395, 20, 500}};
const PanelWords kScrubWords[2] = {{"Take the", 63, 30, 200}, {"and clean the", 275, 30, 200}};
// Picture i follows label i in reading order: "Take the" at 63, its picture at 153, "to collect"
// at 205, its picture at 281. Moving a picture also changes the room of the label after it.
const Vec2 kRubbishPictures[3] = {{133, 51}, {281, 57}, {507, 57}};
const Vec2 kScrubPictures[2] = {{153, 51}, {447, 57}};
// Units kept free between an instruction's words and its pictures.
constexpr float kLabelGap = 3.f;

// Corners of the squares that the brush must visit before the task counts as done. The array
// length is repeated in kScrub, and the two have to change together.
const Vec2 kCarpetCorners[18] = {{229, 42},  {231, 97},  {326, 103}, {323, 43}, {376, 27}, {413, 73},
                                 {427, 122}, {509, 125}, {488, 69},  {488, 28}, {590, 28}, {597, 79},
                                 {594, 130}, {673, 120}, {680, 71},  {672, 26}, {746, 86}, {744, 48}};
const Vec2 kWindowCorners[12] = {{37, 354}, {33, 409}, {97, 365}, {96, 408}, {96, 461},  {96, 513},
                                 {31, 467}, {36, 509}, {39, 584}, {39, 630}, {101, 578}, {100, 615}};
// The first six around the small web, the other eight around the big one.
const Vec2 kWebCorners[14] = {{328, 397}, {384, 383}, {356, 433}, {405, 445}, {419, 485}, {422, 404}, {601, 292},
                              {642, 288}, {611, 341}, {645, 350}, {621, 402}, {669, 402}, {708, 374}, {678, 337}};

// The rows follow the task order from kCarpet to kWebs, because scrubRules finds a row by
// subtracting kCarpet. Spraying and wiping share the window's twelve corners.
const CleaningView::ScrubRules kScrub[4] = {
    {CleaningView::kCarpet, "broom.mp3", 0.68f, {0, 0}, {0, -100}, {0, -50}, kCarpetCorners, 18},
    {CleaningView::kSpray, "spray bottle.mp3", 0.47f, {0, 0}, {-50, 50}, {-40, 30}, kWindowCorners, 12},
    {CleaningView::kWipe, "wiper.mp3", 0.68f, {0, 0}, {0, 50}, {0, 50}, kWindowCorners, 12},
    {CleaningView::kWebs, "web duster.mp3", 0.68f, {0, 100}, {50, 200}, {50, 200}, kWebCorners, 14},
};

// Relies on the four scrub tasks having consecutive numbers, as do the loops that run from kCarpet
// to kWebs.
bool isScrubTask(int task) { return task >= CleaningView::kCarpet && task <= CleaningView::kWebs; }

// "Speech" once and `more` times again on track 1, then "Idle_EB" for good.
void talk(SkeletonNode* character, int more) {
    // Null is an expected argument: handOver addresses all three kinds of character, though
    // perhaps not every kind was drawn for this level.
    if (!character) return;
    // Starts at once in place of what track 1 was playing, while the calls after it queue up. With
    // more = 3 the character speaks four times before it idles.
    character->setAnimation(1, "Speech", false);
    for (int i = 0; i < more; ++i) character->addAnimation(1, "Speech", false);
    character->addAnimation(1, "Idle_EB", true);
}

} // namespace

const CleaningView::ScrubRules& CleaningView::scrubRules(int task) {
    // Any other task gets row 0, so the returned reference is valid for every argument.
    return kScrub[isScrubTask(task) ? task - kCarpet : 0];
}

Scene* CleaningView::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

CleaningView* CleaningView::create() { return createAutoreleased<CleaningView>(); }

void CleaningView::update(float) {}

// ---- Creation ----------------------------------------------------------------------------

CleaningView::~CleaningView() {
    // The redraw callback holds a pointer to this view, so it is cut before the view goes; a
    // canvas kept alive elsewhere would otherwise call into a dead object.
    if (_canvas) _canvas->setRedraw(nullptr);
}

bool CleaningView::init() {
    if (!initLevel()) return false;
    scheduleOnce(&LevelFrame::Start_Vocal, 1.0f);

    _particleLayer = ParticleSetup::create();
    addChild(_particleLayer, 1100);

    // The dirt lies right over the carpet and the window, under everything standing in front.
    RoomInserts inserts;
    inserts.afterCarpet = [this] { _carpetDust = createSprite(this, "Cleaning_carpet_Dust.png", design(496, 80), 3); };
    inserts.afterWindow = [this] {
        // Dust and dust copy share one position, so the copy painted on the canvas for the spray
        // task covers the real dust exactly. The copies and the foam stay hidden until
        // prepareCanvas needs them.
        _windowDust = createSprite(this, "Cleaning_window_dust_1.png", design(85, 501), 3);
        _windowCopy = createSprite(this, "Decoration_window.png", design(95, 501), 3);
        _windowDustCopy = createSprite(this, "Cleaning_window_dust_1.png", design(85, 501), 3);
        _foam = createSprite(this, "FoamDirt.png", design(95, 501), 3);
        for (Sprite* s : {_windowCopy, _windowDustCopy, _foam})
            if (s) s->setVisible(false);
    };
    _room = buildRoom(this, RoomLevel::Cleaning, inserts);
    _untidy = buildUntidySet(this);
    // Rubbish is numbered from 1. These places are taken before anything moves, since release
    // sends a dropped piece back to them.
    for (int k = 1; k <= 16; ++k)
        if (_untidy.rubbish[k]) _rubbishHome[k] = _untidy.rubbish[k]->getPosition();

    _dustbin.back = createSprite(this, "Cleaning_Dustbin_Back.png", design(130, -30), 20);
    _dustbin.front = createSprite(this, "Cleaning_Dustbin_Front.png", design(130, -30), 20);
    // The lid rests at height 72; opening it is a move to 92, made in pickUp and moveHand.
    _dustbin.cover = createSprite(this, "Cleaning_Dustbin_Cover.png", design(123, 72), 20);
    _dustbin.indication = createSprite(this, "Cleaning_Dustbin_Indication.png", design(127, 72), 20);

    buildPanels();

    // The eraser: wherever it is drawn into the canvas, the canvas becomes transparent.
    _brush = Sprite::create("White_Dot.png");
    if (_brush) {
        _brush->setPosition(kOffScreen);
        _brush->setScale(2.f * designScale());
        addChild(_brush, -5);
        _brush->runAction(RepeatForever::create(RotateBy::create(0.1, 360.f)));
        // The result is the canvas value times one minus its own alpha, and the brush's pixels add
        // nothing. An opaque spot (alpha 1) becomes 0, and a spot already at 0 stays 0, so passing
        // over it again does no harm.
        _brush->setBlendFunc(BlendFunc{GL_ZERO, GL_ONE_MINUS_DST_ALPHA});
    }

    Size win = Director::getInstance()->getWinSize();
    _canvas = RenderTexture::create(int(win.width), int(win.height));
    if (_canvas) {
        // Layer 5 puts the painted dirt over the real dirt at layer 3 and under the panels at 20
        // and the tools at 50.
        addChild(_canvas, 5);
        _canvas->setPosition(win.width / 2, win.height / 2);
        _canvas->setRedraw([this](RenderTexture&) { redrawCanvas(); });
    }

    // The squares are worked out once, in list order; square j of a task is tracked by
    // _checkpointHit[j + 1].
    for (int task = kCarpet; task <= kWebs; ++task) {
        const ScrubRules& rules = scrubRules(task);
        for (int j = 0; j < rules.checkpointCount; ++j)
            _checkpoints[task].push_back(
                Rect(design(rules.checkpointCorners[j]), Size(POSX * kCheckpointSide, POSY * kCheckpointSide)));
    }

    // Only its box is used: where the tool acts.
    _toolTip = createSprite(this, "CloseNormal.png", kOffScreen, 20);
    if (_toolTip) {
        _toolTip->setScale(0.5f);
        _toolTip->setVisible(false);
    }

    createMenuButton();
    scheduleOnce(&LevelFrame::EnabledKeyBack, 1.0f);
    listenToTouches();
    startHelpingHand();
    return true;
}

void CleaningView::buildPanels() {
    for (int task = 1; task <= kTaskCount; ++task) {
        buildPanel(task);
        if (task == kSpray) {
            _sprayParticles = ParticleSystemQuad::create("spray.plist");
            if (_sprayParticles) {
                _sprayParticles->setScale(-1.f, 1.f);
                addChild(_sprayParticles, 20);
                _sprayParticles->setPosition(kOffScreen);
            }
        }
    }
    // Only the first task is open at the start.
    for (int task = 2; task <= kTaskCount; ++task)
        for (Sprite* s : {_panels[task].hintPanel, _panels[task].hintIcon, _panels[task].textPanel})
            if (s) s->setScale(0.f);
    if (isIphone5) {
        // With the vertical scale still 0 the icon stays unseen, and 0.85 is not the exact 1 that
        // openTask looks for, so the carpet task remains closed.
        if (_panels[kCarpet].hintIcon) _panels[kCarpet].hintIcon->setScaleX(0.85f);
        if (_panels[kCarpet].textImages[1]) _panels[kCarpet].textImages[1]->setScaleX(0.85f);
    }
}

void CleaningView::buildPanel(int task) {
    const TaskLook& look = kTasks[task];
    TaskPanel& p = _panels[task];
    if (look.hintIcon) {
        p.hintPanel = createSprite(this, "Cleaning_Hint_panel.png", design(296, 70), 20);
        p.hintIcon = createSprite(this, look.hintIcon, design(296, task == kCarpet ? 80 : 70), 20);
    }
    p.textPanel = createSprite(this, "Cleaning_Text_panel.png", design(658, 75), 20);
    if (p.textPanel) {
        const bool rubbish = task == kRubbish;
        const PanelWords* words = rubbish ? kRubbishWords : kScrubWords;
        const Vec2* pictures = rubbish ? kRubbishPictures : kScrubPictures;
        const int parts = rubbish ? 3 : 2;
        for (int i = 0; i < parts; ++i) {
            const char* text = KivMultiLanguageString(words[i].text);
            Label* label = nullptr;
            // English uses the bundled font with a size for each label; every other language gets
            // a system font at size 25.
            if (LanguageID == 13) {
                label = createLabel(p.textPanel, text, "decorative-demibold.ttf", words[i].x, 57, words[i].size,
                                    Color3B::RED, 1);
            } else {
                label = Label::createWithSystemFont(text, "Arial", 25);
                if (label) {
                    p.textPanel->addChild(label, 1);
                    label->setPosition(words[i].x, 57);
                }
            }
            if (label) {
                label->setColor(Color3B::RED);
                wrapText(label, Size(words[i].fitWidth, 0));
            }
            p.labels[i] = label;
            p.textImages[i] = createSprite(p.textPanel, look.textImages[i], pictures[i], 20);
        }
        // Runs after the loop because a label's room ends at the picture that follows it, and that
        // picture is created after the label.
        keepLabelsBetweenPictures(p, parts);
        // The character is a child of the text panel, so shrinking the panel to 0 hides it too.
        makeCharacter(task);
    }
    if (look.toolImage) p.toolImage = createSprite(this, look.toolImage, kOffScreen, 50);
}

// A translation longer than the English words may be wider than the room that its fit width
// leaves: each label then shrinks into the room between the picture before it (or the panel's
// edge) and the picture after it, so that no word runs under a picture.
void CleaningView::keepLabelsBetweenPictures(TaskPanel& p, int parts) {
    const float panelWidth = p.textPanel->getContentSize().width;
    for (int i = 0; i < parts; ++i) {
        // The first label has no picture before it and starts from the panel's edge at 0. A
        // picture that failed to load gives way to the panel's edges in the same manner.
        const float left = i > 0 && p.textImages[i - 1] ? p.textImages[i - 1]->getBoundingBox().getMaxX() : 0.f;
        const float right = p.textImages[i] ? p.textImages[i]->getBoundingBox().getMinX() : panelWidth;
        fitBetween(p.labels[i], left, right, kLabelGap);
    }
}

void CleaningView::makeCharacter(int task) {
    TaskPanel& p = _panels[task];
    const int kind = RandomCharacter[kTasks[task].characterSlot];
    // Any kind other than 1 or 2 gets the third figure. It is placed lower in the panel, at -105
    // instead of -9, and its shadow offset differs to match.
    const bool tall = kind != 1 && kind != 2;
    const char* json = kind == 1 ? "C1.json" : kind == 2 ? "C2.json" : "Girl_3.json";
    const char* atlas = kind == 1 ? "C1.atlas" : kind == 2 ? "C2.atlas" : "Girl_3.atlas";
    SkeletonNode* c = createSkeletonAnimation(p.textPanel, json, atlas, 1.0f, Vec2(581, tall ? -105 : -9), 1);
    if (!c) return;
    // The panel keeps its own character for good, whereas _talkers holds one per kind: when two
    // panels draw the same kind, the one built later replaces the earlier there.
    p.character = c;
    Size size = c->getContentSize();
    _talkers.shadow = createSprite(c, "common_shadow.png", Vec2(size.width / 2, size.height + (tall ? 108 : 40)), -1);
    talk(c, 3);
    (kind == 1 ? _talkers.c1 : kind == 2 ? _talkers.c2 : _talkers.girl3) = c;
}

// ---- Touches -----------------------------------------------------------------------------

int CleaningView::openTask() const {
    // While a tool is held its icon is at scale 0, so no task counts as open until release
    // restores the panels or handOver opens the next ones. The balloons have no icon and are
    // judged by their stage, and not while the end layer is up.
    for (int task = kRubbish; task <= kWebs; ++task)
        if (_panels[task].hintIcon && _panels[task].hintIcon->getScaleX() == 1.0f) return task;
    if (_balloonStage == 1 && !layerShown) return kBalloons;
    return kNoTask;
}

// One hand at a time: while a finger holds a tool, other fingers are not taken, and the
// moves and ends of fingers that were down before it are left alone, so a second hand
// neither takes the tool over nor drops it.
bool CleaningView::isOtherFinger(const Touch* touch) const {
    return _currentTool != kNoTask && touch && touch->getID() != _toolTouch;
}

bool CleaningView::onTouchBegan(Touch* touch, Event*) {
    if (_currentTool != kNoTask) return false;
    updateTouchPoint(touch);
    // Tested before the layerShown check, which ends the handling while the end layer is up;
    // placed after it, the button could not be pressed then.
    if (hits(getPopupButton())) pressNext();
    tapGirls();
    if (layerShown) return true;
    if (hits(menuButton)) pressMenu();
    for (int task = kRubbish; task <= kWebs; ++task) {
        Sprite* icon = _panels[task].hintIcon;
        if (icon && icon->getScaleX() == 1.0f && hits(icon)) {
            // pickUp sets _currentTool, and the finger's id stored next ties the tool to that
            // finger, so both are needed before isOtherFinger can tell hands apart.
            pickUp(task);
            _toolTouch = touch ? touch->getID() : 0;
            break;
        }
    }
    if (_balloonStage == 1) popBalloons();
    tapPanelGirl();
    return true;
}

void CleaningView::onTouchMoved(Touch* touch, Event*) {
    if (isOtherFinger(touch)) return;
    updateTouchPoint(touch);
    // Without a tool neither branch applies, and the move just updates the touch point.
    if (_currentTool == kRubbish) moveHand();
    else if (isScrubTask(_currentTool)) stroke(touch);
}

void CleaningView::onTouchEnded(Touch* touch, Event*) {
    if (isOtherFinger(touch)) return;
    updateTouchPoint(touch);
    if (menuButton) menuButton->setVisible(true);
    release();
    logTouchPoint();
}

void CleaningView::pickUp(int task) {
    TaskPanel& p = _panels[task];
    if (task == kRubbish) audio()->stopAllEffects(); // the start voice too, if it still plays
    if (menuButton) menuButton->setVisible(false);
    Tap_Sound();
    // Scale 0 does two jobs: it clears the view for the work and makes openTask treat the task as
    // closed. release undoes it if the task is not finished.
    for (Sprite* s : {p.textPanel, p.hintPanel, p.hintIcon})
        if (s) s->setScale(0.f);
    if (task == kRubbish && _dustbin.cover) _dustbin.cover->runAction(MoveTo::create(0.2, design(123, 92)));

    Vec2 image = kPickUp[task].image;
    Vec2 tip = kPickUp[task].tip;
    if (task == kWipe) {
        image.y += float(I5_Width);
        tip.y += float(I5_Width);
    }
    if (p.toolImage) p.toolImage->setPosition(touchPoint + design(image));
    if (_toolTip) _toolTip->setPosition(touchPoint + design(tip));
    if (task == kSpray && _sprayParticles) _sprayParticles->setPosition(touchPoint + design(-40, 60));
    _currentTool = task;
    // Only the first pick-up of a task paints the canvas. Picking the tool up again finds
    // _canvasReady set and goes on with the dirt as far as it was rubbed off.
    if (isScrubTask(task) && !_canvasReady) prepareCanvas(task);
}

void CleaningView::release() {
    const int task = _currentTool;
    // When the task was finished during the stroke, handOver has already cleared _currentTool, so
    // lifting the finger ends here and does not bring the finished panels back.
    if (task == kNoTask) return;
    _currentTool = kNoTask;
    TaskPanel& p = _panels[task];
    const float s = designScale();
    for (Sprite* sprite : {p.textPanel, p.hintPanel, p.hintIcon})
        if (sprite) sprite->setScale(s);
    if (p.toolImage) p.toolImage->setPosition(kOffScreen);
    if (_toolTip) _toolTip->setPosition(kOffScreen);
    if (task == kSpray && _sprayParticles) _sprayParticles->setPosition(kOffScreen);
    if (task != kRubbish) return;
    if (_dustbin.cover) _dustbin.cover->runAction(MoveTo::create(0.2, design(123, 72)));
    // A carried item flies back to where it lay when the level began.
    if (_heldRubbish) {
        Sprite* item = _untidy.rubbish[_heldRubbish];
        // moveHand raised the piece to 21 to pass over the bin; 12 puts it back among the room's
        // things before it flies home.
        item->setLocalZOrder(12);
        item->runAction(MoveTo::create(0.2, _rubbishHome[_heldRubbish]));
        _heldRubbish = 0;
    }
}

void CleaningView::handOver(int task) {
    if (menuButton) menuButton->setVisible(true);
    // Cleared first of all, so the rest of this touch no longer counts as work with the tool.
    _currentTool = kNoTask;

    TaskPanel& done = _panels[task];
    // These are moved away, not rescaled: the icon keeps the scale 0 that pickUp gave it, which is
    // why openTask passes over finished tasks.
    for (Sprite* s : {done.textPanel, done.hintPanel, done.hintIcon, done.toolImage, _toolTip})
        if (s) s->setPosition(kOffScreen);
    if (task == kRubbish) {
        // The lid may still be closing: stopped, or it would come back without its bin.
        for (Sprite* s : {_dustbin.back, _dustbin.front, _dustbin.cover, _dustbin.indication}) {
            if (!s) continue;
            s->stopAllActions();
            s->setPosition(kOffScreen);
        }
    } else if (_brush) {
        _brush->setPosition(kOffScreen);
    }
    if (task == kSpray && _sprayParticles) _sprayParticles->setPosition(kOffScreen);

    // The old voice has to stop before its id is overwritten, as nothing else remembers it. Praise
    // voices are not tracked here and keep playing.
    audio()->stopEffect(_voiceId);
    _voiceId = playEffect(kTasks[task].doneVoice);
    talk(_talkers.c1, 4);
    talk(_talkers.c2, 3);
    talk(_talkers.girl3, 3);

    // The next task's panels appear together half a second later.
    TaskPanel& next = _panels[task + 1];
    const float s = designScale();
    for (Sprite* sprite : {next.textPanel, next.hintPanel, next.hintIcon})
        if (sprite) sprite->runAction(Sequence::create(DelayTime::create(0.5), ScaleTo::create(0, s)));

    if (isScrubTask(task)) {
        // The burst rises where the task was done; a piece the pack could not give leaves
        // it at the middle of the room.
        Node* done = task == kCarpet ? _room.carpet : task == kWebs ? _untidy.web1 : _room.window;
        Vec2 burst = !done           ? design(512, 384)
                     : task == kWebs ? done->getPosition() + design(100, 0)
                                     : done->getPosition();
        _particleLayer->ResetParticle1(false, burst, 0, true);
        if (_canvas) _canvas->clear(0, 0, 0, 0);
        // Turns redrawCanvas into a no-op and makes the next scrub tool paint its own dirt. The
        // lists and hit flags are shared by all four scrub tasks, so leftovers would count towards
        // the next one.
        _canvasReady = false;
        _paintedDirt.clear();
        _stamps.clear();
        for (bool& hit : _checkpointHit) hit = false;
    }
    // With no icon to tap, the balloons are opened by this stage instead.
    if (task == kWebs) _balloonStage = 1;
}

// ---- The hand and the rubbish ------------------------------------------------------------

void CleaningView::moveHand() {
    if (_panels[kRubbish].toolImage) _panels[kRubbish].toolImage->setPosition(touchPoint + design(0, 50));
    if (_toolTip) _toolTip->setPosition(touchPoint + design(-40, 20));
    // One pass can both catch and deliver. After a catch at k = 5 the later rounds go on carrying
    // piece 5, and once it is binned the hand is empty and may catch another piece from the
    // remaining numbers.
    for (int k = 1; k <= 16; ++k) {
        Sprite* item = _untidy.rubbish[k];
        if (!item) continue;
        // Pieces already binned lie at kOffScreen, far from a tip that follows the finger, so they
        // are not caught again.
        if (!_heldRubbish && boxesMeet(item, _toolTip)) {
            _heldRubbish = k;
            // Caught while flying home, it stays with the hand (and in the bin once there).
            item->stopAllActions();
            item->setPosition(_toolTip->getPosition());
            item->setLocalZOrder(21); // over the dustbin
            playEffect("garbage tap.mp3");
            if (_dustbin.cover) _dustbin.cover->runAction(MoveTo::create(0.2, design(123, 92)));
        }
        if (!_heldRubbish) continue;
        Sprite* carried = _untidy.rubbish[_heldRubbish];
        carried->setPosition(_toolTip->getPosition());
        // Touching the indication's box is enough to drop the piece in; the finger need not be
        // lifted.
        if (!boxesMeet(_dustbin.indication, carried)) continue;

        ++_binnedCount;
        carried->setPosition(kOffScreen);
        _heldRubbish = 0;
        _particleLayer->ResetParticle1(false, _dustbin.indication->getPosition(), 0, true);
        // The floor doubles as the praise gate: one praise voice per two seconds at most.
        if (_room.floor && _room.floor->getNumberOfRunningActions() == 0) {
            Appreciation();
            _room.floor->runAction(DelayTime::create(2.0));
        }
        if (_dustbin.cover) _dustbin.cover->runAction(MoveTo::create(0.2, design(123, 72)));
        if (_binnedCount == 16) {
            handOver(kRubbish);
            // The tool tip is parked by now and the task is closed, so the loop must not go on
            // looking for pieces.
            return;
        }
    }
}

// ---- The scrub tasks on the canvas -------------------------------------------------------

void CleaningView::prepareCanvas(int task) {
    if (!_canvas) return;
    // A new task starts from a fully transparent canvas with no recorded dirt or strokes.
    _canvas->clear(0, 0, 0, 0);
    _canvasReady = true;
    _paintedDirt.clear();
    _stamps.clear();
    auto paint = [this](std::initializer_list<Sprite*> sprites) {
        _canvas->begin();
        for (Sprite* s : sprites) {
            _canvas->drawNode(s);
            // Only sprites visible at this moment are recorded, so redrawCanvas repaints just what
            // was in the picture, even though some are hidden right afterwards.
            if (s && s->isVisible()) _paintedDirt.push_back(s);
        }
        _canvas->end();
    };
    auto behindRoom = [](std::initializer_list<Sprite*> sprites) {
        // Layer -50 puts the real dirt under the room. The canvas now shows the dirt in its place,
        // and rubbing a hole in it reveals the clean surface.
        for (Sprite* s : sprites)
            if (s) s->setLocalZOrder(-50);
    };
    auto show = [](std::initializer_list<Sprite*> sprites, bool on) {
        for (Sprite* s : sprites)
            if (s) s->setVisible(on);
    };
    switch (task) {
    case kCarpet:
        paint({_carpetDust});
        behindRoom({_carpetDust});
        break;
    case kSpray: // a dusty copy over the real dusty window with its foam
        // The copies are shown just long enough to be painted and recorded. The foam then appears
        // on the real window beneath the canvas, so rubbing the copy away looks like spraying foam
        // on.
        show({_windowCopy, _windowDustCopy}, true);
        paint({_windowCopy, _windowDustCopy});
        show({_windowCopy, _windowDustCopy}, false);
        show({_foam}, true);
        break;
    case kWipe: // dust and foam over the clean window
        show({_windowCopy, _windowDustCopy}, false);
        // The foam is still visible from the spray task and is painted along with the dust. Both
        // must be painted before they are hidden below, or the wiper would have nothing to rub
        // off.
        paint({_windowDust, _foam});
        behindRoom({_windowDust});
        show({_windowDust, _foam}, false);
        break;
    case kWebs:
        paint({_untidy.web1, _untidy.web2});
        behindRoom({_untidy.web1, _untidy.web2});
        break;
    default: break;
    }
    _canvas->render();
}

void CleaningView::redrawCanvas() {
    if (!_canvas || !_canvasReady) return;
    _canvas->begin();
    // The dirt as it was painted, whatever is shown of it now.
    for (Sprite* s : _paintedDirt) {
        // Some painted sprites are hidden by now; each is shown for its drawing alone and then
        // gets its own state back.
        const bool shown = s->isVisible();
        s->setVisible(true);
        _canvas->drawNode(s);
        s->setVisible(shown);
    }
    if (_brush) {
        // The brush is also a live sprite with a spin running on it, so its place and angle are
        // saved and put back after the strokes are replayed.
        const Vec2 at = _brush->getPosition();
        const float rotation = _brush->getRotation();
        // Replaying the recorded stamps over the fresh dirt, with the same positions and angles,
        // opens the same holes again.
        for (const Stamp& stamp : _stamps) {
            _brush->setPosition(stamp.at);
            _brush->setRotation(stamp.rotation);
            _canvas->drawNode(_brush);
        }
        _brush->setPosition(at);
        _brush->setRotation(rotation);
    }
    _canvas->end();
}

bool CleaningView::tipOnTarget(int task) const {
    switch (task) {
    case kCarpet: return boxesMeet(_toolTip, _carpetDust);
    case kSpray:
    // Boxes are compared whether or not the sprite is shown, so the hidden dust still marks the
    // window's area for the wiper.
    case kWipe: return boxesMeet(_toolTip, _windowDust);
    case kWebs: return boxesMeet(_toolTip, _untidy.web1) || boxesMeet(_toolTip, _untidy.web2);
    default: return false;
    }
}

void CleaningView::stroke(Touch* touch) {
    const int task = _currentTool;
    const ScrubRules& rules = scrubRules(task);
    // The tool follows the finger everywhere; only the rubbing further down depends on the tip
    // being over the dirt.
    if (_panels[task].toolImage) _panels[task].toolImage->setPosition(touchPoint + design(rules.imageOffset));
    if (_toolTip) _toolTip->setPosition(touchPoint + design(rules.tipOffset));
    if (task == kSpray && _sprayParticles) _sprayParticles->setPosition(touchPoint + design(-20, 65));
    if (!tipOnTarget(task)) return;

    Director* director = Director::getInstance();
    _strokeTo = convertToNodeSpace(director->convertToGL(touch->getLocationInView()));
    _strokeFrom = convertToNodeSpace(director->convertToGL(touch->getPreviousLocationInView()));

    // The wall is the tools' sound gate, shared by all four.
    if (_room.wall && _room.wall->getNumberOfRunningActions() == 0) {
        playEffect(rules.sound);
        _room.wall->runAction(DelayTime::create(rules.soundGate));
    }

    // Stamps one unit apart from the stroke's start up to its end; the next move starts there.
    const float d = _strokeFrom.distance(_strokeTo);
    if (_brush && _canvas) {
        _canvas->begin();
        // Dividing i by d turns the index into units along the stroke: a move of 3.5 units gives
        // three stamps, at 0, 1 and 2 units from its start. The test also keeps a zero distance
        // out of the division.
        if (d > 1.f) {
            const int stamps = int(d);
            for (int i = 0; i < stamps; ++i) {
                _brush->setPosition(_strokeFrom + (_strokeTo - _strokeFrom) * (float(i) / d) +
                                    design(rules.brushOffset));
                _canvas->drawNode(_brush);
                // Kept so that redrawCanvas can repeat the rubbing; the list grows with every
                // stroke until the task is handed over.
                _stamps.push_back({_brush->getPosition(), _brush->getRotation()});
            }
        }
        _canvas->end();
        _canvas->render(); // so that the next move sees what this one erased
    }

    // Only the brush's last stamp visits checkpoints.
    const Rect brushBox = _brush ? _brush->getBoundingBox() : Rect();
    const auto& checkpoints = _checkpoints[task];
    bool all = true;
    for (size_t j = 0; j < checkpoints.size(); ++j) {
        // Hits last across strokes and across putting the tool down, so the squares may be visited
        // in any order and over several tries.
        if (_brush && checkpoints[j].intersectsRect(brushBox)) _checkpointHit[j + 1] = true;
        all = all && _checkpointHit[j + 1];
    }
    // The task ends on the very move that reaches the last square, with the finger still down.
    if (all) handOver(task);
}

// ---- Balloons, buttons and the end -------------------------------------------------------

void CleaningView::popBalloons() {
    // The loop does not stop at the first hit, so balloons that overlap under the finger pop
    // together in one touch.
    for (int j = 1; j <= 11; ++j) {
        Sprite* balloon = _untidy.balloons[j];
        if (!hits(balloon) || _poppedCount > 15) continue;
        // The instruction goes with the first pop, and tapPanelGirl relies on this scale to know
        // that its girl is gone.
        if (_panels[kBalloons].textPanel) _panels[kBalloons].textPanel->setScale(0.f);
        balloon->setScale(0.f);
        // The burst picture grows to full size and shrinks to nothing again within 0.2 seconds.
        if (Sprite* pop = _untidy.balloonPops[j])
            pop->runAction(Sequence::create(ScaleTo::create(0.1, 1.0f), ScaleTo::create(0.1, 0.f)));
        ++_poppedCount;
        playEffect("balloon pop.mp3");
        // The eleventh pop is the last of the level and brings up the end layer, after which
        // openTask reports no task.
        if (_poppedCount == 11) {
            _poppedCount = 12;
            Create_Layer();
        }
    }
}

void CleaningView::pressMenu() {
    audio()->stopEffect(_voiceId); // a praise voice goes on
    leaveByMenu();
}

void CleaningView::pressNext() {
    audio()->stopEffect(_voiceId);
    // The next scene is passed as a function, so nothing of it is built at this point.
    leaveByNext(getPopupButton(), &DecorationView::createScene);
}

// ---- The helping hand --------------------------------------------------------------------

const char* CleaningView::instructionVoice(int task) {
    if (task == kRubbish) return kStartVoice;
    // For task 3 this is the doneVoice of task 2, the glass cleaner line, the same words handOver
    // played when the task opened.
    if (task > kRubbish && task <= kTaskCount) return kTasks[task - 1].doneVoice;
    return nullptr;
}

LevelFrame::Prompt CleaningView::currentPrompt() {
    const int task = openTask();
    // An empty prompt covers a held tool, the half second between two tasks and the end layer
    // alike.
    if (task == kNoTask) return {};
    if (task != kBalloons) return {instructionVoice(task), _panels[task].hintIcon};
    // Points at the lowest-numbered balloon that has not been popped; a popped one has scale 0.
    for (int j = 1; j <= 11; ++j)
        if (_untidy.balloons[j] && _untidy.balloons[j]->getScaleX() != 0.f)
            return {instructionVoice(task), _untidy.balloons[j]};
    return {};
}

void CleaningView::sayAgain(const char* voice) {
    audio()->stopEffect(_voiceId);
    // The new id replaces the old one, so that tapPanelGirl can tell whether the voice is still
    // sounding and a later stop reaches the right one.
    _voiceId = playEffect(voice);
    const int task = openTask();
    if (task != kNoTask) talk(_panels[task].character, 3);
}

void CleaningView::tapPanelGirl() {
    if (!_hand.isOn()) return;
    const int task = openTask();
    if (task == kNoTask) return;
    const TaskPanel& p = _panels[task];
    // A panel at scale 0 (the balloons' after the first pop) has no girl to tap.
    if (!p.textPanel || p.textPanel->getScaleX() == 0.f || !hits(p.character)) return;
    // A tap during the instruction is ignored, so repeated taps neither restart the voice nor
    // record extra hints.
    if (audio()->isEffectSounding(_voiceId)) return;
    const char* voice = instructionVoice(task);
    sayAgain(voice);
    recordHint("girl", voice, p.character);
}

void CleaningView::Start_Vocal() {
    audio()->stopEffect(_voiceId);
    _voiceId = playEffect(kStartVoice);
}
