/*
 * Shows a question with two buttons and keeps the layout in step with the small ad. init picks the
 * landscape or portrait wording and positions, and both go through buildLayout, which records a
 * home position for the panel and each button. From then on update calls arrangeForAd every frame,
 * and placeForAd sets each piece to its home plus a shift. A touch on a button ends that loop and
 * starts a pulse, whose last steps run confirm or cancel.
 */
#include "scenes/ExitPopup.h"

#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "app/demoClass.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/text/Label.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {
// How far the pieces move when no ad needs the room (design units).
constexpr float kLandscapePanelDrop = 160, kLandscapeButtonRise = 100;
constexpr float kPortraitPanelDrop = 200, kPortraitButtonRise = 125;
// Portrait with the ad, on a scene squeezed for the banner.
constexpr float kPortraitBannerShift = 50;
// Kept as Color4B because it goes to setTextColor.
constexpr Color4B kQuestionColor(110, 60, 150, 255);
} // namespace

// If the popup cannot be created the scene is still returned, just empty.
Scene* ExitPopup::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

ExitPopup* ExitPopup::create() { return createAutoreleased<ExitPopup>(); }

bool ExitPopup::init() {
    if (!Layer::init()) return false;
    scheduleOnce(&ExitPopup::Start_Vocal, 1.0f);
    // A square window counts as landscape. _landscape has to be set before either layout is built,
    // because buildLayout and placeForAd both read it.
    const Size win = Director::getInstance()->getWinSize();
    _landscape = win.height <= win.width;
    if (_landscape) createExitPopup_LandScape();
    else createExitPopup();

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    _keys = EventListenerKeyboard::create();
    _keys->onKeyReleased = [](KeyCode, Event*) {}; // taken, so that the back key does nothing
    // The listener starts disabled and EnableKeyBack turns it on two seconds later.
    _keys->setEnabled(false);
    dispatcher->addEventListenerWithSceneGraphPriority(_keys, this);
    scheduleOnce(&ExitPopup::EnableKeyBack, 2.0f);

    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    touches->onTouchMoved = [this](Touch* t, Event*) { storeTouchPoint(t); };
    touches->onTouchEnded = [this](Touch* t, Event*) { storeTouchPoint(t); };
    // A cancelled touch is treated as an ended one; both only record the point, since the buttons
    // react when a touch begins.
    touches->onTouchCancelled = touches->onTouchEnded;
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    scheduleUpdate();
    return true;
}

void ExitPopup::createExitPopup_LandScape() {
    const float w = Director::getInstance()->getWinSize().width;
    // The first button position belongs to "EP_NO.png" and the second to "EP_YES.png". In both
    // layouts the first has the larger x, here 612 against 412, so "EP_NO.png" is drawn to the
    // right of "EP_YES.png".
    buildLayout(KivMultiLanguageString("Are you sure you want to quit?"), Vec2(w / 2, POSY * 610), 0.7f, 50,
                Vec2(POSX * 612, POSY * 190), Vec2(POSX * 412, POSY * 190));
}

void ExitPopup::createExitPopup() {
    buildLayout(KivMultiLanguageString("Are you sure to start over? All changes will be Lost"),
                Vec2(POSX * 384, POSY * 760), 1.0f, 0, Vec2(POSX * 525, POSY * 230), Vec2(POSX * 225, POSY * 230));
}

void ExitPopup::buildLayout(const char* question, const Vec2& panelHome, float panelScaleY, float questionDrop,
                            const Vec2& leftHome, const Vec2& rightHome) {
    const Size win = Director::getInstance()->getWinSize();
    const float s = designScale();
    _content = Layer::create();
    addChild(_content, 1000);
    // Homes are where the pieces stand in landscape while the ad is loaded. They are stored once
    // and not changed by placeForAd, so its shifts do not add up from frame to frame.
    _leftHome = leftHome;
    _rightHome = rightHome;
    _panelHome = panelHome;

    _backdrop = createSprite(_content, "EP_Transparent_Bg.png", win.width / 2, win.height / 2);
    if (_backdrop) {
        // The landscape picture is stretched over a portrait window too, so that all of
        // what lies below is dimmed.
        const Size picture = _backdrop->getContentSize();
        // Guards the divisions below against a picture without a size. Each axis is scaled
        // separately: a picture 1024 wide over a window 768 wide gets 0.75 across, whatever its
        // height needs.
        if (picture.width > 0 && picture.height > 0)
            _backdrop->setScale(win.width / picture.width, win.height / picture.height);
    }
    _panel = createSprite(_content, "EP_TextBack.png", _panelHome);
    if (_panel) {
        _panel->setScale(POSX, panelScaleY * POSY);
        _question = Label::createWithTTF(question, "bubble_sharp.ttf", 40, Size(600, 200), TextHAlignment::LEFT,
                                         TextVAlignment::TOP);
        // Without the pack's font (its line is written) the question still shows.
        if (!_question)
            _question = Label::createWithSystemFont(question, "Arial", 40, Size(600, 200), TextHAlignment::LEFT,
                                                    TextVAlignment::TOP);
        if (_question) {
            // Text too long for the 600 by 200 box is made smaller instead of being cut off, which
            // matters for longer translations.
            _question->setOverflow(Label::Overflow::SHRINK);
            _question->setTextColor(kQuestionColor); // dark on the light panel
            const Size box = _panel->getContentSize();
            // The label is a child of the panel, so this position is in the panel's unscaled units
            // and the panel's scale applies to it. The landscape drop of 50 at a panel scale of
            // 0.7 comes to 35 design units on screen.
            _question->setPosition(box.width / 2, box.height / 2 - questionDrop);
            _panel->addChild(_question);
        }
    }
    const Vec2 rise = _landscape ? Vec2::ZERO : Vec2(0, POSY * kPortraitButtonRise);
    _left = createSprite(_content, "EP_NO.png", _leftHome + rise);
    _right = createSprite(_content, "EP_YES.png", _rightHome + rise);
    for (Sprite* button : {_left, _right})
        if (button) button->setScale(s);
    // Sets the final positions from the homes and the ad's present state, so the popup is right
    // before its first update.
    arrangeForAd();
}

// Runs every frame while update is scheduled, so the show or hide call is repeated each time, and
// an ad that arrives or goes away is followed on the next frame.
void ExitPopup::arrangeForAd() {
    const bool loaded = demoClass::Is_Small_Ad_Loaded();
    if (loaded) demoClass::Show_Small_Ad();
    else demoClass::Hide_Small_Ad();
    placeForAd(loaded);
}

void ExitPopup::placeForAd(bool loaded) {
    Vec2 panelShift, buttonShift;
    if (_landscape) {
        if (!loaded) {
            // Without the ad the pieces close up: the panel goes from 610 to 450 and the buttons
            // from 190 to 290, in design units. In portrait the same step takes 760 to 560 and 230
            // to 355.
            panelShift = Vec2(0, -POSY * kLandscapePanelDrop);
            buttonShift = Vec2(0, POSY * kLandscapeButtonRise);
        }
    } else if (!loaded) {
        panelShift = Vec2(0, -POSY * kPortraitPanelDrop);
        buttonShift = Vec2(0, POSY * kPortraitButtonRise);
    } else {
        // The squeeze may have been applied to the parent or to the popup itself, so both scales
        // are checked. Only then, and with isIphone5 set, do the pieces move apart by 50: the
        // panel to 810 and the buttons to 180. Otherwise they stay at their homes.
        const bool squeezed = (getParent() && getParent()->getScaleY() < 1.0f) || getScaleY() < 1.0f;
        const float d = isIphone5 && squeezed ? POSY * kPortraitBannerShift : 0;
        panelShift = Vec2(0, d);
        buttonShift = Vec2(0, -d);
    }
    if (_panel) _panel->setPosition(_panelHome + panelShift);
    if (_left) _left->setPosition(_leftHome + buttonShift);
    if (_right) _right->setPosition(_rightHome + buttonShift);
}

void ExitPopup::update(float) { arrangeForAd(); }

// These two switch the whole event dispatcher, so they affect every listener in the game and not
// just the popup's.
void ExitPopup::Touch_Enable() { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void ExitPopup::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
// _keys is null until init has created the listener, so neither key method may be called earlier.
void ExitPopup::EnableKeyBack() { _keys->setEnabled(true); }
void ExitPopup::DisableKeyBack() { _keys->setEnabled(false); }

void ExitPopup::Tap_Sound() { AudioPlayer::getInstance()->playEffect("otherbutton.mp3", false, 1.0f, 0.0f, 1.0f); }

// This popup has no voice-over recorded: its hooks stay silent.
void ExitPopup::Entry_Sound() {}
void ExitPopup::Start_Vocal() {}

void ExitPopup::storeTouchPoint(Touch* touch) {
    _touchPoint = convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
}

bool ExitPopup::onTouchBegan(Touch* touch) {
    storeTouchPoint(touch);
    // The buttons lie on the content layer, which stands where the popup stands.
    const Vec2 p = _content ? _content->convertToNodeSpace(convertToWorldSpace(_touchPoint)) : _touchPoint;
    // A button with a running action is skipped, so a second tap cannot start another pulse on top
    // of the first. The bounding box is in the content layer's space, which is why p was converted
    // to it.
    auto hit = [&p](Sprite* b) {
        return b && b->getNumberOfRunningActions() == 0 && b->getBoundingBox().containsPoint(p);
    };
    if (hit(_right)) pulse(_right, &ExitPopup::confirm);
    else if (hit(_left)) pulse(_left, &ExitPopup::cancel);
    return true; // swallowed: nothing below the popup sees a touch
}

void ExitPopup::pulse(Sprite* button, void (ExitPopup::*step)()) {
    Tap_Sound();
    // The per-frame layout stops here. Left running, it would show a loaded ad again on the frame
    // after confirm or cancel hides it.
    unscheduleUpdate();
    // The present scale is read so the pulse returns to it: a button at 1.0 grows to 1.1 in 0.2
    // seconds and shrinks back in another 0.2 before the step runs.
    const float sx = button->getScaleX(), sy = button->getScaleY();
    std::vector<FiniteTimeAction*> steps = {ScaleTo::create(0.2, sx + 0.1f, sy + 0.1f), ScaleTo::create(0.2, sx, sy),
                                            CallFunc::create([this, step] { (this->*step)(); })};
    // The delay comes after confirm has run, so it does not postpone it; it keeps the button's
    // action running, and the button deaf to touches, for another half second.
    if (step == &ExitPopup::confirm) steps.push_back(DelayTime::create(0.5));
    button->runAction(Sequence::create(steps));
}

void ExitPopup::confirm() {
    // Hidden before the new popup is built, because building it calls arrangeForAd, which shows a
    // loaded ad again.
    demoClass::Hide_Small_Ad();
    Director::getInstance()->replaceScene(ExitPopup::createScene());
    // "Yes" to quitting: the game ends, as the app would on a phone (a desktop has no Java
    // side to close it). Starting over (the portrait question) goes on.
    if (_landscape) Director::getInstance()->end();
}

void ExitPopup::cancel() {
    demoClass::Hide_Small_Ad();
    // cancel is called from an action on one of the popup's own buttons. Removal can drop the last
    // reference to the popup, and this one keeps it alive to the end of the function.
    RefPtr<Node> keep(this); // until this call returns
    removeFromParent();
}
