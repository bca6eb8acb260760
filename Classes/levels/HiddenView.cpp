#include "levels/HiddenView.h"

#include "app/Globals.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/nodes/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "levels/CleaningView.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"
#include "toolkit/FxActions.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// Design positions of objects 1 to 7 in the room.
const Vec2 kObjectPositions[HiddenView::kObjectCount + 1] = {
    {}, {872, 131}, {47, 201}, {174, 199}, {683, 295}, {364, 212}, {737, 572}, {65, 354},
};

// Slot 1 sits at (150, 60) in the panel; each later slot is placed from the one before it.
const Vec2 kFirstSlot(150, 60);
const Vec2 kSlotSteps[HiddenView::kObjectCount + 1] = {
    {}, {0, 0}, {150, 0}, {200, 0}, {110, 0}, {110, 0}, {110, 10}, {70, -20},
};

} // namespace

Scene* HiddenView::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

HiddenView* HiddenView::create() { return createAutoreleased<HiddenView>(); }

bool HiddenView::init() {
    if (!initLevel()) return false;
    _particles = ParticleSetup::create();
    addChild(_particles, 1000);
    _foundCount = 0;
    scheduleOnce(&HiddenView::Entry_Sound, 1.0f);
    scheduleOnce(&HiddenView::Start_Vocal, 1.0f);

    _room = buildRoom(this, RoomLevel::Hidden);
    buildSpiderWebs(this, _untidy);

    // The panel waits below the screen until Entry_Sound brings it up.
    bottomPanel = createSprite(this, "HiddenObject_Panel.png", design(510, -260), 20);
    Vec2 slotAt = kFirstSlot;
    for (int k = 1; k <= kObjectCount; ++k) {
        if (bottomPanel) {
            _slots[k] =
                createSprite(bottomPanel, getFormatedString("HiddenObject_Panel_shadow_%d.png", k), kFirstSlot, 3);
            slotAt += kSlotSteps[k];
            if (_slots[k]) _slots[k]->setPosition(slotAt);
        }
        _objects[k] = createSprite(this, getFormatedString("HiddenObject_%d.png", k), Vec2::ZERO, 15);
    }
    for (int k = 1; k <= kObjectCount; ++k)
        if (_objects[k]) _objects[k]->setPosition(design(kObjectPositions[k].x, kObjectPositions[k].y));

    buildBalloonsAndRubbish(this, _untidy);

    createMenuButton();
    createNextButton();
    scheduleOnce(&HiddenView::EnabledKeyBack, 1.0f);
    listenToTouches();
    if (isIphone5) applyWideScreen(this, _room);
    startHelpingHand();
    return true;
}

bool HiddenView::onTouchBegan(Touch* touch, Event*) {
    updateTouchPoint(touch);
    // Every object under the finger is found, not only the first.
    bool answered = false;
    for (int k = 1; k <= kObjectCount; ++k)
        if (hits(_objects[k])) {
            find(k);
            answered = true;
        }

    if (hits(nextButton)) {
        leaveByNext(nextButton, &CleaningView::createScene);
        answered = true;
    }
    if (hits(menuButton)) {
        leaveByMenu();
        answered = true;
    }
    if (!answered) wrongTap();
    return true;
}

// Only for a child who has searched a whole quiet spell without a find: one who is
// finding things hears the room stay silent, as it always has.
void HiddenView::wrongTap() {
    if (!_hand.isOn() || _foundCount >= kObjectCount || _hand.sinceProgress() < HelpingHand::kQuietSpell) return;
    if (AudioPlayer::getInstance()->isEffectSounding(_wrongTapId)) return; // one at a time
    _wrongTapId = playEffect(kWrongTapSound);
    recordHint("wrong", kWrongTapSound, nullptr);
}

LevelFrame::Prompt HiddenView::currentPrompt() {
    if (_foundCount >= kObjectCount || !openingVoice()) return {};
    for (int k = 1; k <= kObjectCount; ++k)
        if (!_found[k]) return {openingVoice(), _slots[k]};
    return {};
}

void HiddenView::find(int k) {
    _found[k] = true;
    _hand.progressed();
    Sprite* object = _objects[k];
    Sprite* slot = _slots[k];
    TapButtonSound();
    // It flies over everything to where the slot stands in the panel (taken as a point of
    // the level itself, which brings it close to the slot) and shrinks to nothing there.
    Vec2 target = slot ? slot->getPosition() : object->getPosition();
    object->runAction(Sequence::create(FxZorderLocal::create(20),
                                       Spawn::create(ScaleTo::create(1.2, 0.f), MoveTo::create(1.0, target))));
    // The silhouette turns to colour as the object arrives.
    if (slot)
        slot->runAction(Sequence::create(DelayTime::create(1.0),
                                         FxImageChange::create(getFormatedString("HiddenObject_Panel_%d.png", k), 0)));
    playEffect("sparkle.mp3");
    if (_particles) _particles->ResetParticle1(false, object->getPosition(), 0, false);
    Appreciation();
    if (++_foundCount == kObjectCount) complete();
    Touch_Disable();
    scheduleOnce(&HiddenView::Touch_Enable, 2.0f);
}

void HiddenView::complete() {
    // The last find's own sounds give way to the ending's.
    AudioPlayer::getInstance()->stopAllEffects();
    _foundCount = kObjectCount + 1; // so that it comes once
    playEffect("PARTICLE.mp3");
    if (auto* burst = ParticleSystemQuad::create("PhaseCompleteParticle.plist")) {
        Size win = Director::getInstance()->getWinSize();
        burst->setScale(POSX, POSY);
        burst->setPosition(win.width / 2, win.height / 2);
        addChild(burst, 9990);
    }
    playEffect("YOU DID A WONDERFUL JOB .mp3");
    if (nextButton) {
        const float S = designScale();
        nextButton->setScale(S);
        nextButton->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(0.5, 0.85f * S), ScaleTo::create(0.5, S))));
    }
}
