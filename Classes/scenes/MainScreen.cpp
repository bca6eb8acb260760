/*
 * Builds the main screen's layer and turns taps on it into sound, motion, sharing or the jump to
 * the level. Creation switches input off, builds the nodes, starts their endless motions and
 * schedules one-shot calls that open the screen a second later. Presses are acted on at once in
 * onTouchBegan, which compares one point in layer space with the nodes' boxes and picks a handler.
 * Handlers guard themselves against repeats through node state (opacity, running actions),
 * _titleBusy, or by switching off the event dispatcher and scheduling its return. Sound choices
 * and the popup flag live in globals, so they outlast the layer.
 */
#include "scenes/MainScreen.h"

#include <cmath>

#include "app/Globals.h"
#include "app/GoogleAnalytics.h"
#include "app/PlayOptions.h"
#include "app/SkeletonCache.h"
#include "app/TransitionRoundFade.h"
#include "app/demoClass.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "levels/HiddenView.h"
#include "scenes/ParentGate.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

constexpr const char* kSharePicture = "Image_Save.png";
// Compared with the engine's key code cast to int, so it has to follow the numbering of that enum.
constexpr int kBackKey = 6;

AudioPlayer* audio() { return AudioPlayer::getInstance(); }

// A fresh random duration between 0.8 and 1.2 s.
float wobbleTime() {
    // The quotient runs from 0 to 1 with both ends possible, so a draw of 2147483648 gives about
    // 1.0 s.
    return 0.8f + 0.4f * static_cast<float>(static_cast<double>(engine::arc4random()) / 4294967295.0);
}

// The scene's vertical scale that the banner asked for. A ratio that is missing or
// damaged in the settings would squash the screen flat, so it counts as 1.
float adScaleRatio() {
    float s = demoClass::GetAdScaleRatio();
    // The finite test turns away NaN and infinity, the sign test zero and negatives; 0.9 passes
    // through unchanged.
    if (std::isfinite(s) && s > 0.0f) return s;
    return 1.0f;
}

// A missing node counts as a miss, so code behind a successful hit may use the node without a null
// check. The box is in the parent's space, so the point must be in the space of the layer that
// holds the node.
bool hit(Node* node, const Vec2& p) { return node && node->getBoundingBox().containsPoint(p); }

} // namespace

Scene* MainScreen::createScene() {
    Scene* scene = Scene::create();
    // If the layer can't be made, the caller still gets a scene, an empty one.
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

MainScreen* MainScreen::create() { return createAutoreleased<MainScreen>(); }

// Fails only when the base layer does. A picture that won't load leaves its pointer null, and the
// later steps check for that.
bool MainScreen::init() {
    if (!Layer::init()) return false;

    GoogleAnalytics::sendScreen("brisella : MainScreen");
    demoClass::KIVPromotion_ShowHomeScreenPopup(false);
    demoClass::KIVPromotion_HideMoreButton();

    // Nothing answers until the screen has settled.
    Touch_Disable();
    scheduleOnce(&MainScreen::showCustomPopup, 1.0f);
    isMainScreen = true;
    // Holds back the title and the play button longer than the rest. Input returns after 1.0 s,
    // but TitleEnable is scheduled by Start_Vocal at that moment and comes 2.41 s later, so these
    // two answer from about 3.41 s.
    _titleBusy = true;

    ParticleObj = ParticleSetup::create();
    addChild(ParticleObj, 1000);

    scheduleOnce(&MainScreen::Start_Vocal, 1.0f);
    scheduleOnce(&MainScreen::Touch_Enable, 1.0f);

    addBackgroundAndTitle();
    addPlayButton();
    addSwitchesAndButtons();
    addGirls();

    // Has to follow the add calls: it uses their pointers and takes the play button's position as
    // the resting point of its hop.
    Effect();
    schedule(&MainScreen::randomAnimaton, 1.0f);

    // Wide screens: the layer pressed together about the window centre, the background
    // widened again to cover it.
    if (isIphone5) {
        setScaleX(0.8f);
        // This replaces the width scale set from POSX and doesn't multiply it. With the layer at
        // 0.8 the picture ends up 0.8 x 1.3 = 1.04 times its own width.
        if (_background) _background->setScaleX(1.3f);
    }

    drawRandomCharacters();
    scheduleOnce(&MainScreen::EnabledKeyBack, 1.0f);

    // The listener is in place at once, but the dispatcher stays off until Touch_Enable, so
    // presses in the first second do nothing.
    listenForTouches();
    return true;
}

void MainScreen::addBackgroundAndTitle() {
    const Size win = Director::getInstance()->getWinSize();
    _background = Sprite::create("MS_bg.png");
    if (_background) {
        _background->setPosition(win.width / 2, win.height / 2);
        _background->setScale(POSX, POSY);
        addChild(_background, 0);
    }

    // The title drops in from above the screen and sways for ever.
    _title = Sprite::create(getFormatedString("MS_Title%d.png", 13));
    if (_title) {
        _title->setPosition(POSX * 766, POSY * 2000);
        _title->setScale(POSX, POSY);
        addChild(_title, 2);
        // Falls from design height 2000 to 615 in one second, so the title lands about when input
        // comes on.
        _title->runAction(Sequence::create(DelayTime::create(0.0), MoveTo::create(1.0, Vec2(POSX * 520, POSY * 615))));
        // Runs beside the drop, since one changes position and the other rotation. The angles are
        // absolute, so the 3 s cycle doesn't drift.
        _title->runAction(RepeatForever::create(
            Sequence::create(RotateTo::create(1.0, -3.0f), RotateTo::create(1.0, 3.0f), RotateTo::create(1.0, 0.0f))));
    }
}

void MainScreen::addPlayButton() {
    _playButton = Sprite::create("MS_play.png");
    _playShadow = Sprite::create("MS_play_shadow.png");
    const Vec2 playAt[2] = {Vec2(POSX * 540, POSY * 342), Vec2(POSX * 545, POSY * 195)};
    Sprite* play[2] = {_playButton, _playShadow};
    for (int i = 0; i < 2; ++i) {
        if (!play[i]) continue;
        play[i]->setPosition(playAt[i]);
        play[i]->setScale(0.0f);
        addChild(play[i], 2);
        // Fully grown at 1.1 + 0.5 = 1.6 s, well before _titleBusy clears. That matters to pulse,
        // which takes the scale it finds as the one to return to.
        play[i]->runAction(Sequence::create(DelayTime::create(1.1), ScaleTo::create(0.5, POSX, POSY)));
    }
}

void MainScreen::addSwitchesAndButtons() {
    // The switches show what the player chose earlier in this run.
    const Vec2 menuAt(POSX * 66 - 2.5f * I5_Width, POSY * 719);
    // The sprite and the volume are set together from the global, so picture and sound agree on a
    // fresh screen. Zero means off here; for the voice below, 1 means on.
    if (music == 0) {
        _musicSwitch = Sprite::create("setting_sound_of.png");
        audio()->setBackgroundMusicVolume(0.0f);
    } else {
        _musicSwitch = Sprite::create("setting_sound_on.png");
        audio()->setBackgroundMusicVolume(1.0f);
    }
    if (effects == 1) {
        _voiceSwitch = Sprite::create("MS_vocal-on.png");
        audio()->setEffectsVolume(1.0f);
    } else {
        _voiceSwitch = Sprite::create("MS_vocal-off.png");
        audio()->setEffectsVolume(0.0f);
    }
    for (Sprite* s : {_musicSwitch, _voiceSwitch}) {
        if (!s) continue;
        s->setPosition(menuAt);
        // Folded items wait at one spot, scaled to nothing, until foldOrUnfoldMenu spreads them
        // out.
        s->setScale(0.0f);
        // Shares z 0 with the background and is drawn over it because it is added later, so
        // addBackgroundAndTitle has to run first.
        addChild(s, 0);
    }

    _shareButton = createSprite(this, "MS_share.png", menuAt, 5);
    if (_shareButton) _shareButton->setScale(0.0f);
    _settingsButton = createSprite(this, "MS_setting.png", menuAt, 5);
    if (_settingsButton) {
        _settingsButton->setScale(POSX, POSY);
        _settingsButton->runAction(RepeatForever::create(Sequence::create(
            EaseIn::create(RotateTo::create(0.5, -5.0f), 0.5f), EaseOut::create(RotateTo::create(0.5, 5.0f), 0.5f))));
    }
}

void MainScreen::addGirls() {
    _girl1 = createCachedSkeleton("Girl_1.json", "Girl_1.atlas", 1.0f);
    if (_girl1) {
        _girl1->setPosition(POSX * 190, POSY * -10);
        _girl1->setScale(POSX, POSY);
        addChild(_girl1, 1, 1);
        // The girls' motions all use track 1, so setAnimation cuts off what is playing there and
        // addAnimation queues behind it.
        _girl1->setAnimation(1, "Idle_EB", true);
        const Size c = _girl1->getContentSize();
        // As a child at z -1 the shadow is drawn behind the girl and takes on her position and
        // scale; its own 2.0 multiplies hers.
        _girl1Shadow = createSprite(_girl1, "common_shadow.png", c.width / 2, c.height + 130, -1);
        if (_girl1Shadow) _girl1Shadow->setScale(2.0f);
    }
    // Indexed by the girl's number, the same one tapGirl receives as entry. It is filled even
    // without a skeleton, as randomAnimaton checks the node first.
    _idleNames[1] = {"Idle", "Idle_EB"};

    _girl2 = createCachedSkeleton("Girl_2.json", "Girl_2.atlas", 1.0f);
    if (_girl2) {
        _girl2->setPosition(POSX * 908 + I5_Width, POSY * 36);
        _girl2->setScale(POSX, POSY);
        addChild(_girl2, 1, 2);
        _girl2->setAnimation(1, "idle_EB", true);
        const Size c = _girl2->getContentSize();
        _girl2Shadow = createSprite(_girl2, "common_shadow.png", c.width / 2, c.height + 40, -1);
        if (_girl2Shadow) _girl2Shadow->setScale(2.0f);
    }
    // Girl 2's motions are spelled in lower case, girl 1's with a capital. Names are matched
    // exactly, so the two sets can't be swapped.
    _idleNames[2] = {"idle", "idle_EB"};
}

void MainScreen::listenForTouches() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A cancelled touch ends like a lifted one; neither triggers a button, since taps are handled
    // at the press.
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // Bound to this node, the listener goes when the layer goes, which keeps the captured this
    // valid.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Entries 1 to 3 hold 1, 2 and 3 in a random order. A random source that keeps giving
// one value (a scripted one can) must not hang the screen: after many draws the
// smallest value still free is taken.
void MainScreen::drawRandomCharacters() {
    constexpr int kMaxDraws = 64;
    // Rejects values already used and draws again. If the source gives 2 every time, entry 1 is 2,
    // entry 2 runs out of draws and takes 1, and entry 3 takes 3.
    auto draw = [](auto taken) {
        for (int i = 0; i < kMaxDraws; ++i) {
            int v = static_cast<int>(engine::arc4random() % 3) + 1;
            if (!taken(v)) return v;
        }
        for (int v = 1; v <= 3; ++v)
            if (!taken(v)) return v;
        // Not reached in practice: at most two of the three values are taken, so the loop above
        // finds a free one.
        return 1;
    };
    RandomCharacter[1] = static_cast<int>(engine::arc4random() % 3) + 1;
    RandomCharacter[2] = draw([](int v) { return v == RandomCharacter[1]; });
    RandomCharacter[3] = draw([](int v) { return v == RandomCharacter[1] || v == RandomCharacter[2]; });
    log("RandomCharacter-1==%d", RandomCharacter[1]);
    log("RandomCharacter-2==%d", RandomCharacter[2]);
    log("RandomCharacter-3==%d", RandomCharacter[3]);
}

void MainScreen::Effect() {
    // Each wobbleTime call runs once, when the action is built. A switch therefore keeps its own
    // fixed cycle, between 1.6 and 2.4 s, and the two swing out of step.
    if (_voiceSwitch)
        _voiceSwitch->runAction(RepeatForever::create(
            Sequence::create(RotateTo::create(wobbleTime(), 10.0f), RotateTo::create(wobbleTime(), -10.0f))));
    if (_musicSwitch)
        _musicSwitch->runAction(RepeatForever::create(
            Sequence::create(RotateTo::create(wobbleTime(), -2.0f), RotateTo::create(wobbleTime(), 2.0f))));
    if (_playButton) {
        // The hop moves between absolute points, so it comes back to exactly this position each
        // time. One cycle is 2 s of rest, 1 s up and 1 s down.
        const Vec2 p = _playButton->getPosition();
        _playButton->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(2.0), MoveTo::create(1.0, Vec2(p.x, p.y + 20 * POSY)), MoveTo::create(1.0, p))));
    }
}

void MainScreen::randomAnimaton() {
    struct Girl {
        SkeletonNode* node;
        int entry;
        const char* idle;
    };
    for (const Girl& g : {Girl{_girl1, 1, "Idle"}, Girl{_girl2, 2, "idle"}}) {
        const auto& names = _idleNames[g.entry];
        // The empty test also keeps the modulo below from dividing by zero.
        if (!g.node || names.empty()) continue;
        // Neither motion loops and both are queued, so what is playing finishes first, then the
        // random choice runs, then the plain idle.
        g.node->addAnimation(1, names[engine::arc4random() % names.size()], false, 0);
        g.node->addAnimation(1, g.idle, false, 0);
    }
}

void MainScreen::showCustomPopup() {
    // A flag left set by an earlier screen would make onTouchBegan ignore every press.
    isMultiLanguagePopupOpen = false;
    demoClass::KIVPromotion_ShowMoreButton();
    demoClass::KIVPromotion_ShowHomeScreenPopup(true);
}

// The volumes set at creation decide whether any of this is heard.
void MainScreen::Start_Vocal() {
    audio()->playBackgroundMusic("MAIN SCREEN.mp3", true);
    playEffect("BRISELLA .mp3");
    // Until then a tap on the title can't start the same recording again over itself.
    scheduleOnce(&MainScreen::TitleEnable, 2.41f);
}

void MainScreen::TitleEnable() { _titleBusy = false; }

void MainScreen::Touch_Enable() { Director::getInstance()->getEventDispatcher()->setEnabled(true); }

// The dispatcher is shared by the whole program, so this silences keys and other listeners as well
// as this layer. Except when the screen is being left, each call here is paired with a scheduled
// Touch_Enable.
void MainScreen::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }

void MainScreen::Tap_Sound() { TapSound(); }

void MainScreen::pulse(Node* node) {
    // The scale found now is the one returned to. A second pulse begun halfway would keep the
    // enlarged size, so callers lock the node for at least the full 1.0 s.
    const float sx = node->getScaleX(), sy = node->getScaleY();
    node->runAction(
        Sequence::create(ScaleTo::create(0.5, sx + 0.1f * POSX, sy + 0.1f * POSY), ScaleTo::create(0.5, sx, sy)));
}

void MainScreen::updateTouchPoint(Touch* touch) {
    // The view's y runs downward, so it is turned to GL first. The step into layer space then
    // undoes the layer's own scale, without which taps on wide screens, where the layer is at 0.8,
    // would miss the nodes.
    _touchPoint = convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    updateTouchPoint(touch);
    // The touch is still claimed, but nothing beneath the popup reacts.
    if (isMultiLanguagePopupOpen) return true;

    // The switch and the girls; then the menu, share, voice, play and the title.
    if (hit(_musicSwitch, _touchPoint) && _musicSwitch->getOpacity() == 255) {
        // This branch doesn't ask for _menuOpen: while the menu is folded the switch has scale
        // zero, so its box has no area.
        tapMusicSwitch();
    } else if (hit(_girl1, _touchPoint) && _girl1->getOpacity() == 255) {
        tapGirl(_girl1, 1, 4.0f, "Idle", "Idle_EB", "Girl_1_Tap.mp3");
    } else if (hit(_girl2, _touchPoint) && _girl2->getOpacity() == 255) {
        tapGirl(_girl2, 2, 2.5f, "idle", "idle_EB", "Girl_2_Tap.mp3");
    }

    // A separate chain, not an else, so one press can run a handler from each: where a girl
    // overlaps the play button, both answer. Within a chain the first match wins.
    if (hit(_settingsButton, _touchPoint) && _background && _background->getNumberOfRunningActions() == 0) {
        foldOrUnfoldMenu();
    } else if (hit(_shareButton, _touchPoint) && _shareButton->getRotation() == 0.0f && _menuOpen == 1) {
        shareThroughGate();
    } else if (hit(_voiceSwitch, _touchPoint) && _voiceSwitch->getOpacity() == 255 && _menuOpen == 1) {
        tapVoiceSwitch();
    } else if (hit(_playButton, _touchPoint) && !_titleBusy) {
        tapPlay();
    } else if (hit(_title, _touchPoint) && !_titleBusy) {
        tapTitle();
    }
    return true;
}

void MainScreen::onTouchMoved(Touch* touch, Event*) { updateTouchPoint(touch); }

void MainScreen::onTouchEnded(Touch* touch, Event*) {
    updateTouchPoint(touch);
    log("Vec2(POSX*%.0f,POSY*%.0f)", _touchPoint.x, _touchPoint.y);
}

// Opacity 254 marks a switch as busy until the delay brings it back to 255.
void MainScreen::tapMusicSwitch() {
    _musicSwitch->setOpacity(254);
    // The 1.1 s lock outlasts the 1.0 s of pulse, so the next tap finds the switch back at its
    // normal scale.
    _musicSwitch->runAction(Sequence::create(DelayTime::create(1.1), FadeIn::create(0)));
    Tap_Sound();
    pulse(_musicSwitch);
    if (music == 0) {
        music = 1;
        _musicSwitch->setTexture("setting_sound_on.png");
        audio()->setBackgroundMusicVolume(1.0f);
    } else if (music == 1) {
        music = 0;
        _musicSwitch->setTexture("setting_sound_of.png");
        // Only the volume drops. The track keeps running silently, and switching on again is heard
        // from wherever it has got to.
        audio()->setBackgroundMusicVolume(0.0f);
    }
}

void MainScreen::tapVoiceSwitch() {
    // Same lock as the music switch: the press test wants 255, and the fade restores it after 1.1
    // s.
    _voiceSwitch->setOpacity(254);
    _voiceSwitch->runAction(Sequence::create(DelayTime::create(1.1), FadeIn::create(0)));
    Tap_Sound();
    pulse(_voiceSwitch);
    if (effects == 1) {
        effects = 0;
        audio()->setEffectsVolume(0.0f);
        _voiceSwitch->setTexture("MS_vocal-off.png");
    } else if (effects == 0) {
        effects = 1;
        audio()->setEffectsVolume(1.0f);
        _voiceSwitch->setTexture("MS_vocal-on.png");
    }
}

void MainScreen::tapGirl(SkeletonNode* girl, int entry, float lock, const char* idle, const char* idleEB,
                         const char* voice) {
    // The lock is per girl, 4 s for the first and 2.5 s for the second, so one can be tapped while
    // the other is still busy.
    girl->setOpacity(254);
    girl->runAction(Sequence::create(DelayTime::create(lock), FadeTo::create(0, 255)));
    // Cuts off any voice still sounding, such as the other girl's, so the new one isn't spoken
    // over it.
    audio()->stopAllEffects();
    // Replaces the current motion and drops those randomAnimaton has queued, so the reaction shows
    // at once; the looping idle then follows it.
    girl->setAnimation(1, "Tap", false);
    girl->addAnimation(1, idle, true, 0);
    playEffect(voice);
    _idleNames[entry] = {idle, idleEB};
}

// The background's plain delay is the settings button's lock; input stays off while
// the menu moves.
void MainScreen::foldOrUnfoldMenu() {
    TapSound();
    _background->runAction(DelayTime::create(1.1));
    Touch_Disable();
    // Covers the slower direction. Unfolding takes 0.2 + 0.5 = 0.7 s; folding takes 0.2 + 0.8 =
    // 1.0 s, because a Spawn lasts as long as its longest part.
    scheduleOnce(&MainScreen::Touch_Enable, 1.0f);
    const float x = POSX * (66 - 2.5f * I5_Width);
    // The order pairs with ys below: voice on top, music in the middle, share at the bottom.
    Sprite* items[3] = {_voiceSwitch, _musicSwitch, _shareButton};
    if (_menuOpen == 0) {
        // Set when the motion starts, not when it ends. Input is off meanwhile, so no press meets
        // a half-open menu.
        _menuOpen = 1;
        const float ys[3] = {619, 519, 419};
        for (int i = 0; i < 3; ++i) {
            if (!items[i]) continue;
            items[i]->runAction(
                Sequence::create(DelayTime::create(0.2),
                                 Spawn::create(MoveTo::create(0.5, Vec2(x, ys[i])), ScaleTo::create(0.2, POSX, POSY))));
        }
    } else {
        _menuOpen = 0;
        for (Sprite* item : items) {
            if (!item) continue;
            item->runAction(
                Sequence::create(DelayTime::create(0.2),
                                 Spawn::create(MoveTo::create(0.5, Vec2(x, POSY * 719)), ScaleTo::create(0.8, 0.0f))));
        }
    }
}

// In kiosk mode a grown-up says yes first: the share sheet leads out of the game.
void MainScreen::shareThroughGate() {
    if (!kioskMode()) {
        share();
        return;
    }
    // Nothing is shared if the gate gives up or another is already open. The gate belongs to the
    // running scene and ends with it, so the captured layer is still there when the answer comes.
    ParentGate::ask(ParentGate::Purpose::Share, [this] { share(); });
}

void MainScreen::share() {
    // Used without a null check: the way here leads through a hit on this very button.
    _shareButton->runAction(Sequence::create(RotateTo::create(0.5, 360.0f), DelayTime::create(1.0)));
    Touch_Disable();
    // Input is off for the full 4 s whether or not a picture could be saved.
    scheduleOnce(&MainScreen::Touch_Enable, 4.0f);
    TapSound();
    // A picture that could not be saved is not offered: the sheet would share an old one.
    if (saveSharePicture()) demoClass::Open_Share_Sheet();
}

bool MainScreen::saveSharePicture() {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    const Size win = director->getWinSize();
    const int w = static_cast<int>(win.width), h = static_cast<int>(win.height);

    // The menu, the play button and its shadow stay out of the picture.
    Sprite* hidden[6] = {_musicSwitch, _voiceSwitch, _shareButton, _settingsButton, _playButton, _playShadow};
    // Remembered so that a node that was already invisible isn't brought back. Visibility is used
    // and opacity left alone, because opacity 255 is what lets the switches be tapped.
    bool wasVisible[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (!hidden[i]) continue;
        wasVisible[i] = hidden[i]->isVisible();
        hidden[i]->setVisible(false);
    }

    bool saved = false;
    RenderTexture* target = RenderTexture::create(w, h);
    if (!target) logWithTag(LogPriority::Warn, "share", "no %d x %d picture can be made to share", w, h);
    // There is no early return when the target is missing: the hidden nodes must be shown again on
    // that path too.
    if (target) {
        target->setPosition(win.width / 2, win.height / 2);
        // Drawn as the screen is without a banner, whatever the banner did to the scene.
        if (running) running->setScaleY(1.0f);
        // Between begin and end the drawing is only queued; render carries it out. The scene's
        // scale therefore has to stay at 1 until that call.
        target->begin();
        target->drawNode(this);
        target->end();
        target->render();
        if (running) running->setScaleY(adScaleRatio());
        target->render();
        saved = target->saveToFile(kSharePicture, false);
    }

    for (int i = 0; i < 6; ++i)
        if (hidden[i]) hidden[i]->setVisible(wasVisible[i]);
    return saved;
}

void MainScreen::tapPlay() {
    Tap_Sound();
    pulse(_playButton);
    demoClass::KIVPromotion_HideMoreButton();
    isMainScreen = false;
    // Input isn't switched back on by this layer, so the button can't be pressed twice and
    // navigate is scheduled once.
    Touch_Disable();
    if (ParticleObj) ParticleObj->ResetParticle1(false, _playButton->getPosition(), 0.1f, true);
    // The wait equals the length of pulse, so the button finishes its bounce before the scene
    // changes.
    scheduleOnce(&MainScreen::navigate, 1.0f);
}

void MainScreen::tapTitle() {
    _title->runAction(Sequence::create(ScaleTo::create(0.4, 1.05f * POSX, 0.9f * POSY),
                                       ScaleTo::create(0.5, 0.8f * POSX, 1.1f * POSY), ScaleTo::create(0.2, POSY),
                                       RotateTo::create(1.2, 0.0f)));
    // The actions above add up to 0.4 + 0.5 + 0.2 + 1.2 = 2.3 s and the flag holds for 2.8 s, so a
    // new tap can't overlap them. The play button waits as well.
    _titleBusy = true;
    playEffect("BRISELLA .mp3");
    scheduleOnce(&MainScreen::TitleEnable, 2.8f);
}

void MainScreen::navigate() {
    // Replaced, not pushed: this screen isn't kept for a return, and a later one is built anew
    // from the globals.
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, HiddenView::createScene()));
}

void MainScreen::EnabledKeyBack() {
    auto* listener = EventListenerKeyboard::create();
    // Registered a second after creation, so earlier key releases have no handler here.
    listener->onKeyReleased = [this](KeyCode key, Event*) { onKeyReleased(static_cast<int>(key)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// The back key closes the language popup or hands over to the activity; it never ends
// the app from here.
void MainScreen::onKeyReleased(int key) {
    log("onKeyReleased");
    // While the popup is open any key closes it, not just back.
    if (isMultiLanguagePopupOpen) {
        Touch_Disable();
        scheduleOnce(&MainScreen::Touch_Enable, 1.0f);
        demoClass::KIVPromotion_ShowMoreButton();
        demoClass::KIVPromotion_ShowHomeScreenPopup(true);
        isMultiLanguagePopupOpen = false;
        // Forgotten once gone, so a later key does not reach a freed node.
        if (MultiLanguage && MultiLanguage->getParent() == this) removeChild(MultiLanguage, true);
        MultiLanguage = nullptr;
    } else if (key == kBackKey) {
        Touch_Disable();
        scheduleOnce(&MainScreen::Touch_Enable, 1.0f);
        demoClass::getInstance();
    }
}
