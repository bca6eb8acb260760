/*
 * Builds a scene with one layer that holds the decorated room, three animated girls and a particle
 * node for bursts. A touch goes through the layer's listener to one handler, which tries the girls
 * first, then the pieces of the room from the top down, and falls back to the wall or the floor.
 * The look each piece has reached is kept in an array indexed by the piece's number, so repeated
 * touches walk through its looks in turn.
 */
#include "PreviewScene.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"
#include "room/Room.h"
#include "toolkit/Factories.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SkeletonHelpers.h"

using namespace engine;

namespace {

class PreviewLayer : public Layer {
public:
    ENGINE_CREATE_FUNC(PreviewLayer)

    bool init() override {
        if (!Layer::init()) return false;
        _room = buildRoom(this, RoomLevel::Decoration);
        applyWideScreen(this, _room);
        _bursts = ParticleSetup::create();
        addChild(_bursts, 1000);
        const char* girls[] = {"C1", "C2", "Girl_3"};
        const float xs[] = {417, 647, 525};
        for (int i = 0; i < 3; ++i) {
            std::string n = girls[i];
            _girls[i] = createSkeletonAnimation(this, n + ".json", n + ".atlas", 0.9f * designScale(),
                                                Vec2(POSX * xs[i], POSY * 9), 20);
        }
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t, Event*) {
            // The girls are created on this layer and their boxes are in its coordinates, so the
            // touch is converted to them before any test.
            onTap(convertToNodeSpace(t->getLocation()));
            return true;
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
        scheduleOnce([](float) {
            AudioPlayer::getInstance()->playBackgroundMusic("LEVEL SCREEN.mp3", true);
            AudioPlayer::getInstance()->playEffect("DECORATE THE ROOM AS PER YOUR WISH .mp3");
        }, 0.5f, "welcome");
        return true;
    }

private:
    void onTap(const Vec2& p) {
        // C1 has no voice of her own; C2 and Girl_3 answer.
        const char* voices[] = {nullptr, "Girl_1_Tap.mp3", "Girl_2_Tap.mp3"};
        // Goes backwards, so where boxes overlap the girl created last answers, and the return
        // keeps the touch from also changing the piece behind her.
        for (int i = 2; i >= 0; --i) {
            SkeletonNode* girl = _girls[i];
            if (girl && girl->getBoundingBox().containsPoint(p)) {
                // Track 1 is separate from track 0, so an animation running there is not replaced
                // by the tap.
                girl->setAnimation(1, "Tap", false);
                if (voices[i]) AudioPlayer::getInstance()->playEffect(voices[i]);
                return;
            }
        }
        // The piece drawn on top at the point changes first.
        for (int k = 8; k >= 0; --k) {
            auto piece = static_cast<DecorPiece>(k);
            Sprite* s = pieceSprite(_room, piece);
            if (!s || !s->getBoundingBox().containsPoint(p)) continue;
            // Their boxes would match nearly any touch, so they are left for the fallback after
            // the loop.
            if (piece == DecorPiece::Wall || piece == DecorPiece::Floor) continue; // the whole screen
            // Steps through 1 to kDecorVariants and back to 1: with four looks, 3 gives 4 and 4
            // gives 1.
            _variant[k] = _variant[k] % kDecorVariants + 1;
            showDecorationVariant(s, piece, _variant[k]);
            // The dressing-table look has no room for the laptop.
            if (piece == DecorPiece::ComputerTable && _room.laptop) _room.laptop->setVisible(_variant[k] != 4);
            // The remainder is 0 to 2, so the file number is 1 to 3.
            AudioPlayer::getInstance()->playEffect(getFormatedString("sparkle %d.mp3", int(engine::arc4random() % 3 + 1)));
            _bursts->ResetParticle1(false, p, 0, false);
            return;
        }
        // Nothing else was hit: above y = 200 the wall changes, at 200 or below the floor.
        int k = p.y > 200 ? static_cast<int>(DecorPiece::Wall) : static_cast<int>(DecorPiece::Floor);
        _variant[k] = _variant[k] % kDecorVariants + 1;
        showDecorationVariant(pieceSprite(_room, static_cast<DecorPiece>(k)), static_cast<DecorPiece>(k), _variant[k]);
        AudioPlayer::getInstance()->playEffect("sparkle.mp3");
    }

    RoomSprites _room;
    ParticleSetup* _bursts = nullptr;
    SkeletonNode* _girls[3] = {};
    // Indexed by the DecorPiece value, 0 to 8. Looks count from 1, so a piece's first touch asks
    // for look 2; a new piece needs a larger array and a higher start for the loop in onTap.
    int _variant[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
};

} // namespace

Scene* createPreviewScene() {
    Scene* scene = Scene::create();
    scene->addChild(PreviewLayer::create());
    return scene;
}
