#include "room/LevelFrame.h"

#include "app/Globals.h"
#include "app/GoogleAnalytics.h"
#include "app/MultiLanguage.h"
#include "app/PlayOptions.h"
#include "app/TransitionRoundFade.h"
#include "app/demoClass.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Transition.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/text/Label.h"
#include "scenes/MainScreen.h"
#include "scenes/ParentGate.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"
#include "toolkit/FxActions.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

// What differs between the levels, by RoomLevel: hidden, cleaning, decoration.
struct LevelTable {
    const char* screen;   // the analytics screen name
    Vec2 menuAt;          // design position of the menu button
    bool menuShiftedByI5; // I5_Width taken off its x after scaling
    int menuZ;
    // The opening voice, picked by a random number modulo the count.
    const char* voices[3];
    // Zero means no opening voice: Entry_Sound must return before it takes a random number modulo
    // this count.
    unsigned voiceCount;
    // The well-done layer.
    Vec2 girlsAt[3]; // C1, C2, Girl_3
    // Added to the girl's content height to place her shadow, in the same order as girlsAt. These
    // are units of her own unscaled space, so her scale applies to them too.
    float shadowDy[3];
    // Null for the hidden level, which never gets past the first check in Create_Layer.
    const char* popupButton;
};

// clang-format off
const LevelTable kLevels[3] = {
    {"brisella : HiddenView", {50, 720}, true, 20,
     {"FIND THE HIDDEN OBJECTS .mp3", "FIND THE OBJETS SHOWN BELOW IN THE PANEL.mp3"}, 2,
     {}, {}, nullptr},
    {"brisella : CleaningView", {50, 720}, false, 20,
     {}, 0,
     {{467, 60}, {697, 56}, {575, 9}}, {40, 40, 70}, "setting_next.png"},
    {"brisella : DecorationView", {53, 718}, true, 10,
     {"WOOHOO IT'S TIME TO DECORATE THE ROOM.mp3", "DECORATE THE ROOM AS PER YOUR WISH .mp3",
      "YOU CAN DECORATE THE ROOM AS PER YOUR WISH .mp3"}, 3,
     {{417, 60}, {647, 56}, {525, 9}}, {40, 40, 60}, "setting_replay.png"},
};
// clang-format on

const LevelTable& tableFor(RoomLevel level) { return kLevels[static_cast<int>(level)]; }

// Appreciation draws its index modulo 7, so a change in the number of names must be made there
// too.
const char* const kPraise[7] = {"AMAZING .mp3", "AWESOME .mp3",   "FANTASTIC .mp3", "IMPRESSIVE .mp3",
                                "LOVELY .mp3",  "MARVELOUS .mp3", "WONDERFUL .mp3"};
// runIdle draws one of these modulo 3 and then queues "Idle" behind it, so a draw of "Idle" plays
// it twice in a row.
const char* const kIdleNames[3] = {"Happy", "Happy_EB", "Idle"};

constexpr int kEnglish = 13;

} // namespace

// The girls in the order C1, C2, Girl_3.
struct LevelFrame::GirlRole {
    // A pointer to the member, not to a girl: Create_Layer can store the new skeleton through it
    // and tapGirls can read it back, whichever girl the loop is at.
    engine::SkeletonNode* LevelFrame::*node;
    const char* json;
    const char* atlas;
    const char* tapVoice; // null: she says nothing
    void (LevelFrame::*idle)();
};

// The order is shared with girlsAt and shadowDy in the level table, because Create_Layer uses one
// index for all three. Reordering the girls here means reordering those columns as well.
const LevelFrame::GirlRole LevelFrame::kGirls[3] = {
    {&LevelFrame::C1, "C1.json", "C1.atlas", nullptr, &LevelFrame::Idleanimation},
    {&LevelFrame::C2, "C2.json", "C2.atlas", "Girl_1_Tap.mp3", &LevelFrame::Idleanimation1},
    {&LevelFrame::Girl_3, "Girl_3.json", "Girl_3.atlas", "Girl_2_Tap.mp3", &LevelFrame::Idleanimation2},
};

// ---- Creation steps ----------------------------------------------------------------------

bool LevelFrame::initLevel() {
    // A failed base init stops here, before any screen is reported, and the level's own init gives
    // up on the false.
    if (!Layer::init()) return false;
    GoogleAnalytics::sendScreen(tableFor(_level).screen);
    demoClass::KIVPromotion_ShowHomeScreenPopup(false);
    demoClass::KIVPromotion_HideMoreButton();
    return true;
}

Sprite* LevelFrame::createMenuButton() {
    const LevelTable& t = tableFor(_level);
    Vec2 at = design(t.menuAt);
    if (t.menuShiftedByI5) at.x -= static_cast<float>(I5_Width);
    menuButton = createSprite(this, "setting_menu.png", at, t.menuZ);
    // The cleaning level's room is not pressed together, so only its button is narrowed.
    if (menuButton && _level == RoomLevel::Cleaning && isIphone5) menuButton->setScaleX(0.85f);
    return menuButton;
}

// Only the hidden level gets this button; for the others the result is null and nextButton is left
// as it was.
Sprite* LevelFrame::createNextButton() {
    if (_level != RoomLevel::Hidden) return nullptr;
    nextButton =
        createSprite(this, "setting_next.png", Vec2(POSX * 950 + static_cast<float>(I5_Width), POSY * 720), 20);
    // Scale 0 hides the button and shrinks its bounding box to a point, which keeps it out of
    // reach of touches until HiddenView::complete gives it its size.
    if (nextButton) nextButton->setScale(0.f);
    return nextButton;
}

void LevelFrame::listenToTouches() {
    auto* listener = EventListenerTouchOneByOne::create();
    // The helping hand first: a pulse stops, and its node is itself again, before the
    // level tests the touch against it.
    listener->onTouchBegan = [this](Touch* t, Event* e) {
        _hand.touched();
        return onTouchBegan(t, e);
    };
    listener->onTouchMoved = [this](Touch* t, Event* e) {
        _hand.touched();
        onTouchMoved(t, e);
    };
    listener->onTouchEnded = [this](Touch* t, Event* e) {
        _hand.touched();
        onTouchEnded(t, e);
    };
    // A touch the system takes away (a call, a gesture of the desktop) ends where it was:
    // the tool goes back, the menu button comes back.
    listener->onTouchCancelled = [this](Touch* t, Event* e) {
        _hand.touched();
        onTouchEnded(t, e);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// ---- The helping hand --------------------------------------------------------------------

const char* LevelFrame::levelName() const {
    switch (_level) {
    case RoomLevel::Hidden: return "HiddenView";
    case RoomLevel::Cleaning: return "CleaningView";
    case RoomLevel::Decoration: return "DecorationView";
    }
    return "";
}

void LevelFrame::startHelpingHand() {
    if (!helpingHandOn()) return;
    _hand.start();
    schedule([this](float dt) { helpingHandTick(dt); }, 0.f, "HelpingHand");
}

void LevelFrame::helpingHandTick(float dt) {
    if (!_hand.advance(dt)) return;
    // It waits for quiet: no sound, input on, no scene change under way, no parent gate
    // over the level (its touches are the gate's).
    Director* director = Director::getInstance();
    if (!director->getEventDispatcher()->isEnabled() || dynamic_cast<TransitionScene*>(director->getRunningScene()) ||
        ParentGate::current() || AudioPlayer::getInstance()->anyEffectSounding())
        return;
    const Prompt prompt = currentPrompt();
    if (!prompt.voice && !prompt.node) return;
    if (prompt.voice) sayAgain(prompt.voice);
    _hand.pulse(prompt.node);
    _hand.prompted();
    recordHint("quiet", prompt.voice, prompt.node);
}

void LevelFrame::sayAgain(const char* voice) { playEffect(voice); }

void LevelFrame::recordHint(const char* kind, const char* voice, const Node* node) const {
    HelpingHand::record(levelName(), kind, voice ? voice : "", node);
}

// ---- Touches -----------------------------------------------------------------------------

bool LevelFrame::onTouchBegan(Touch* touch, Event*) {
    updateTouchPoint(touch);
    return true;
}

void LevelFrame::onTouchMoved(Touch* touch, Event*) { updateTouchPoint(touch); }

void LevelFrame::onTouchEnded(Touch* touch, Event*) {
    updateTouchPoint(touch);
    logTouchPoint();
}

// View coordinates are turned into GL ones before the change to the layer's space. A null touch
// leaves the previous point standing.
void LevelFrame::updateTouchPoint(Touch* touch) {
    if (!touch) return;
    Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    touchPoint = convertToNodeSpace(gl);
}

void LevelFrame::logTouchPoint() const { log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y); }

// A bounding box is expressed in the parent's space, so the touch point is taken there through
// world space unless the parent is this layer. A null or detached node simply gives false, which
// lets callers pass buttons and girls that may not exist. Visibility is not looked at.
bool LevelFrame::hits(Node* node) const {
    Node* parent = node ? node->getParent() : nullptr;
    if (!parent) return false;
    Vec2 p = parent == this ? touchPoint : parent->convertToNodeSpace(convertToWorldSpace(touchPoint));
    return node->getBoundingBox().containsPoint(p);
}

// ---- Sounds and input --------------------------------------------------------------------

void LevelFrame::Tap_Sound() { TapSound(); }

void LevelFrame::Appreciation() { playEffect(kPraise[engine::arc4random() % 7]); }

// The switch acts on the whole dispatcher, where the back-key listener is registered too, so
// disabling touches also silences the back key until it is enabled again.
void LevelFrame::Touch_Enable() { getEventDispatcher()->setEnabled(true); }
void LevelFrame::Touch_Disable() { getEventDispatcher()->setEnabled(false); }

// Each setting is tested for exactly 1. With effects off, the effects volume is left as it is
// rather than set to zero.
void LevelFrame::Start_Vocal() {
    AudioPlayer* audio = AudioPlayer::getInstance();
    if (music == 1) {
        audio->setBackgroundMusicVolume(1.0f);
        audio->playBackgroundMusic("LEVEL SCREEN.mp3", true);
    }
    if (effects == 1) audio->setEffectsVolume(1.0f);
}

void LevelFrame::Entry_Sound() {
    const LevelTable& t = tableFor(_level);
    if (t.voiceCount == 0) return; // a level without an opening voice has no panel to bring in
    _openingVoice = t.voices[engine::arc4random() % t.voiceCount];
    playEffect(_openingVoice);
    if (!bottomPanel) return;
    bottomPanel->runAction(Sequence::create(
        DelayTime::create(1.0),
        Spawn::create(MoveTo::create(0.36, design(510, 60)), FxSoundAction::create("entry effect in.mp3", 0.36f, 0))));
}

// ---- The back key and the ways out -------------------------------------------------------

void LevelFrame::EnabledKeyBack() {
    // A second call must not register a second listener, or one key release would change the scene
    // twice.
    if (_keyListener) return;
    _keyListener = EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::KEY_BACK) onBackKey();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_keyListener, this);
}

void LevelFrame::onBackKey() {
    // In kiosk mode a grown-up opens the way out; a child mashing keys stays.
    if (kioskMode()) {
        ParentGate::ask(ParentGate::Purpose::LeaveLevel, [this] { leaveByBackKey(); });
        return;
    }
    leaveByBackKey();
}

void LevelFrame::leaveByBackKey() {
    demoClass::KIVPromotion_HideMoreButton();
    // Pending idle runs, Touch_Enable, nav and the rest; running actions go on.
    unscheduleAllCallbacks();
    AudioPlayer::getInstance()->stopAllEffects(); // the music keeps playing
    changeScene(MainScreen::createScene());
}

// The levels differ in the length of the bounce and in what happens to sounds still playing, but
// share the scene change at the end. It starts at once, so the bounce is seen during the fade.
void LevelFrame::leaveByMenu() {
    if (!menuButton) return;
    float S = designScale();
    switch (_level) {
    case RoomLevel::Hidden:
        // Stopped before the tap sound, which would otherwise be cut off with the rest.
        AudioPlayer::getInstance()->stopAllEffects();
        Tap_Sound();
        menuButton->runAction(Sequence::create(ScaleTo::create(0.5, 0.8f * S), ScaleTo::create(0.5, S)));
        Touch_Disable();
        break;
    case RoomLevel::Cleaning:
        Tap_Sound();
        menuButton->runAction(Sequence::create(ScaleTo::create(0.2, 0.8f * S), ScaleTo::create(0.2, S)));
        // Beside it, back to the narrowed width it has on wide screens.
        if (isIphone5)
            menuButton->runAction(
                Sequence::create(ScaleTo::create(0.2, 0.8f * S), ScaleTo::create(0.2, 0.85f * POSX, POSY)));
        Touch_Disable();
        break;
    case RoomLevel::Decoration:
        // Create_Layer sets this lock when it schedules nav, so the level is already on its way
        // out and a second change must not be started.
        if (touchLock) return;
        menuButton->runAction(Sequence::create(ScaleTo::create(0.2, 0.8f * S), ScaleTo::create(0.2, S)));
        Touch_Disable();
        Tap_Sound(); // the effects keep playing
        break;
    }
    changeScene(MainScreen::createScene());
}

// Takes the function that creates the scene, so the next level is built only on leaving. The
// button is used unchecked: callers must have a real one, as HiddenView does after hits.
void LevelFrame::leaveByNext(Sprite* button, Scene* (*next)()) {
    const float S = designScale();
    Tap_Sound();
    // Ends the endless pulse begun by HiddenView::complete, which would otherwise fight the bounce
    // over the scale. The reset that follows makes the bounce start from full size.
    button->stopAllActions();
    button->setScale(S);
    button->runAction(Sequence::create(ScaleTo::create(0.5, 0.8f * S), ScaleTo::create(0.5, S)));
    Touch_Disable();
    changeScene(next());
}

void LevelFrame::nav() { changeScene(MainScreen::createScene()); }

// The next scene is fully built before it arrives here, so its init has run while this level still
// shows. A null scene keeps the player where they are, and a failed fade falls back to a plain
// switch.
void LevelFrame::changeScene(Scene* next) {
    if (!next) return;
    TransitionRoundFade* fade = TransitionRoundFade::create(1.0f, next);
    Director::getInstance()->replaceScene(fade ? static_cast<Scene*>(fade) : next);
}

// ---- The girls ---------------------------------------------------------------------------

void LevelFrame::Idleanimation() { runIdle(C1, &LevelFrame::Idleanimation); }
void LevelFrame::Idleanimation1() { runIdle(C2, &LevelFrame::Idleanimation1); }
void LevelFrame::Idleanimation2() { runIdle(Girl_3, &LevelFrame::Idleanimation2); }

// Plays one random animation, then "Idle", and schedules the girl's own routine for when both are
// over: 2 seconds of "Happy" and 3 of "Idle" bring the next draw after 5. The routine is passed in
// because the scheduler takes a method without arguments, so each girl needs her own.
void LevelFrame::runIdle(SkeletonNode* girl, void (LevelFrame::*routine)()) {
    if (!girl) return;
    const char* name = kIdleNames[engine::arc4random() % 3];
    girl->setAnimation(1, name, false);
    float d = GetAnimationDuration(girl, name) + GetAnimationDuration(girl, "Idle");
    // Shared by the three girls, so it holds only the delay of whichever ran last.
    idleDelay = d;
    girl->addAnimation(1, "Idle", false, 0.0f);
    // A girl whose skeleton has none of these would ask again every frame.
    if (d > 0.f) scheduleOnce(routine, d);
}

// Does nothing for a girl whose pointer is null. DecorationView calls it ahead of its touchLock
// test, so the girls still react once the closing layer has locked everything else.
void LevelFrame::tapGirls() {
    // Girl_3 first, then C2, then C1; every girl under the finger reacts.
    for (int k = 2; k >= 0; --k) {
        const GirlRole& role = kGirls[k];
        SkeletonNode* girl = this->*role.node;
        // Her box is in the colour layer's space, which springs open about the centre.
        if (!hits(girl)) continue;
        girl->setAnimation(1, "Tap", false);
        if (role.tapVoice) playEffect(role.tapVoice);
        // The tap replaces what she was playing, so her idle cycle is started again once "Tap" has
        // run its length.
        scheduleOnce(role.idle, GetAnimationDuration(girl, "Tap"));
    }
}

// ---- The well-done layer -----------------------------------------------------------------

void LevelFrame::Create_Layer() {
    // An existing popupLayer means the ending has already begun; a repeated call must not show a
    // second ad or stack a second layer.
    if (_level == RoomLevel::Hidden || popupLayer) return;
    const LevelTable& t = tableFor(_level);
    const float S = designScale();

    // The level's own opening.
    if (_level == RoomLevel::Cleaning) {
        demoClass::ShowFullScreenAd();
        layerShown = true;
    } else {
        if (menuButton) menuButton->setScale(0.f);
        if (bottomPanel) {
            bottomPanel->setScale(0.f);
            bottomPanel->setPosition(100000, 100000);
        }
        // From here the decoration level's touches reach only the girls, and leaveByMenu refuses
        // to run.
        touchLock = true;
    }

    // A see-through layer that springs open from the centre.
    popupLayer = LayerColor::create(Color4B(100, 100, 100, 0), 1024 * POSX, 768 * POSY);
    popupLayer->setScale(0.f, 0.f);
    addChild(popupLayer, 50);
    popupLayer->stopAllActions();
    popupLayer->runAction(EaseElasticInOut::create(ScaleTo::create(0.5, 1.0f, 1.0f), 0.5f));

    popupBackground = Sprite::create("Complete_PopupBg.png");
    if (popupBackground) {
        popupBackground->setPosition(design(512, 384));
        popupLayer->addChild(popupBackground, 0);
    }

    for (int k = 0; k < 3; ++k) {
        const GirlRole& role = kGirls[k];
        SkeletonNode* girl = createSkeletonAnimation(popupLayer, role.json, role.atlas, 1.0f, design(t.girlsAt[k]), 1);
        this->*role.node = girl;
        if (!girl) continue;
        girl->setScale(0.9f * S);
        // Starts her idle cycle; from then on runIdle keeps scheduling it.
        scheduleOnce(role.idle, 2.0f);
        const Size size = girl->getContentSize();
        // As a child at depth -1 the shadow is drawn behind her and follows her scale.
        createSprite(girl, "common_shadow.png", Vec2(size.width / 2, size.height + t.shadowDy[k]), -1);
    }

    popupTextPanel = Sprite::create("Decoration_Text_panel.png");
    if (popupTextPanel) {
        popupLayer->addChild(popupTextPanel, 1);
        popupTextPanel->setScale(S);
        popupTextPanel->setPosition(design(380, 125));
    }

    popupButton = createSprite(popupLayer, t.popupButton, design(835, 150), 1);
    if (_level == RoomLevel::Decoration) {
        // Nothing to press: the level goes back to the main screen by itself.
        if (popupButton) popupButton->setScale(0.f);
        // Goes through the scheduler so that the back key can cancel it within that second.
        scheduleOnce(&LevelFrame::nav, 1.0f);
    }

    playEffect("YOU DID A WONDERFUL JOB .mp3");

    const char* text = KivMultiLanguageString("You did a wonderful job!!");
    if (popupTextPanel) {
        // Both branches give red text of size 120 at (335, 55) in the panel's own space; they
        // differ in the font and in how the label is made. The second one skips the setup if no
        // label could be created.
        if (LanguageID == kEnglish) {
            popupLabel =
                createLabelSystem(popupTextPanel, text, "Arial Rounded MT Bold", 335, 55, 120, Color3B::RED, 0);
        } else if ((popupLabel = Label::createWithSystemFont(text, "Arial", 120))) {
            popupTextPanel->addChild(popupLabel, 1);
            popupLabel->setPosition(335, 55);
            popupLabel->setTextColor(Color4B(Color3B::RED, 255));
        }
        wrapText(popupLabel, Size(250, 0));
    }

    if (isIphone5) {
        // Matches the narrowing createMenuButton gives this level's menu button; the height is
        // untouched.
        if (_level == RoomLevel::Cleaning && popupButton) popupButton->setScaleX(0.85f);
        // Widened as the room's full-screen pictures are.
        if (_level == RoomLevel::Decoration && popupBackground) popupBackground->setScaleX(1.25f);
    }
}
