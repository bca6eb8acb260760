#include "levels/DecorationView.h"

#include "app/Globals.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// Where each piece's sparkle goes off, pieces 1 to 9.
const Vec2 kBursts[DecorationView::kPieces + 1] = {
    {}, {524, 458}, {676, 485}, {499, 135}, {694, 558}, {544, 111}, {665, 209}, {996, 303}, {85, 514}, {102, 233},
};

// The computer table's fourth look has its own laptop drawn in.
constexpr int kLooksWithoutLaptop = 4;

} // namespace

Vec2 DecorationView::burstPosition(int k) { return valid(k) ? design(kBursts[k].x, kBursts[k].y) : Vec2::ZERO; }

Scene* DecorationView::createScene() {
    Scene* scene = Scene::create();
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

DecorationView* DecorationView::create() { return createAutoreleased<DecorationView>(); }

bool DecorationView::init() {
    if (!initLevel()) return false;
    scheduleOnce(&LevelFrame::Start_Vocal, 1.0f);
    scheduleOnce(&LevelFrame::Entry_Sound, 1.0f);

    for (int k = 1; k <= kPieces; ++k) {
        ParticleSetup* layer = ParticleSetup::create();
        particle[k] = layer;
        addChild(layer, 4);
    }

    // Every entry starts from the room as built: nothing of an earlier visit is kept.
    touchLock = false;
    for (int k = 1; k <= kPieces; ++k) {
        _variant[k] = 1;
        _touched[k] = 0;
    }
    _completed = 0;

    _room = buildRoom(this, RoomLevel::Decoration);

    // Below the screen until the opening voice brings it up.
    _panel = createSprite(this, "Decoration_panel.png", design(510, -260), 5);
    bottomPanel = _panel;
    if (_panel) {
        // The panel is a sprite, so the buttons sit at raw panel positions, unscaled.
        for (int k = 1; k <= kPieces; ++k) {
            _buttons[k] = createSprite(_panel, getFormatedString("Decoration_Panel_%d.png", k), Vec2(70, 65), 3);
            if (k >= 2 && _buttons[k] && _buttons[k - 1]) {
                const Vec2 previous = _buttons[k - 1]->getPosition();
                _buttons[k]->setPosition(previous.x + 110, previous.y);
            }
        }
    }

    createMenuButton();
    scheduleOnce(&LevelFrame::EnabledKeyBack, 1.0f);
    listenToTouches();
    if (isIphone5) applyWideScreen(this, _room);
    startHelpingHand();
    return true;
}

LevelFrame::Prompt DecorationView::currentPrompt() {
    if (touchLock || _completed || !openingVoice()) return {};
    for (int k = 1; k <= kPieces; ++k)
        if (_touched[k] == 0) return {openingVoice(), _buttons[k]};
    return {};
}

ParticleSetup* DecorationView::particleFor(int k) const { return dynamic_cast<ParticleSetup*>(particle[k]); }

bool DecorationView::onTouchBegan(Touch* touch, Event*) {
    updateTouchPoint(touch);
    tapGirls();
    if (touchLock) return true;

    if (_panel) {
        const Vec2 q = _panel->convertToNodeSpace(convertToWorldSpace(touchPoint));
        for (int k = 1; k <= kPieces; ++k) {
            Sprite* button = _buttons[k];
            if (button && button->getBoundingBox().containsPoint(q) && button->getNumberOfRunningActions() == 0)
                decorate(k);
        }
    }
    if (hits(menuButton)) leaveByMenu();
    return true;
}

void DecorationView::decorate(int k) {
    // The wall's plain delay paces the praise: one voice per two seconds at most.
    if (_room.wall && _room.wall->getNumberOfRunningActions() == 0) {
        _room.wall->runAction(DelayTime::create(2.0));
        Appreciation();
    }
    // The bounce also keeps the button from taking another touch until it is over.
    const float S = designScale();
    _buttons[k]->runAction(Sequence::create(ScaleTo::create(0.2, 0.8f * S), ScaleTo::create(0.2, S)));
    const int r = static_cast<int>(engine::arc4random() % 3) + 1;
    playEffect(getFormatedString("sparkle %d.mp3", r));
    _touched[k] = 1;
    if (ParticleSetup* burst = particleFor(k)) burst->ResetParticle1(false, burstPosition(k), 0.0f, false);

    _variant[k] = _variant[k] + 1;
    if (_variant[k] == kDecorVariants + 1) _variant[k] = 1;
    const DecorPiece piece = pieceFor(k);
    showDecorationVariant(pieceSprite(_room, piece), piece, _variant[k]);
    if (piece == DecorPiece::ComputerTable && _room.laptop)
        _room.laptop->setVisible(_variant[k] != kLooksWithoutLaptop);
}

void DecorationView::onTouchMoved(Touch* touch, Event*) { updateTouchPoint(touch); }

bool DecorationView::everyPieceTouched() const {
    for (int k = 1; k <= kPieces; ++k)
        if (_touched[k] != 1) return false;
    return true;
}

// The ending comes at the end of the touch that changed the last untouched piece.
void DecorationView::onTouchEnded(Touch* touch, Event*) {
    updateTouchPoint(touch);
    if (everyPieceTouched() && _completed == 0) {
        _completed = 1;
        if (ParticleSetup* burst = particleFor(1)) burst->ResetParticle1(true, Vec2(100000, 100000), 0.0f, true);
        Create_Layer();
    }
    logTouchPoint();
}
