/*
 * Fires one of two particle bursts after a delay. The request methods store what to show and
 * schedule ResetTimer(), which reads the fields only when it runs. The burst becomes a child of
 * this layer.
 */
#include "toolkit/ParticleSetup.h"

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"

using namespace engine;

ParticleSetup* ParticleSetup::create() { return createAutoreleased<ParticleSetup>(); }

bool ParticleSetup::init() {
    if (!Layer::init()) return false;
    _kind = false;
    _position = Vec2::ZERO;
    _withSound = false;
    return true;
}

// Leaves _withSound alone, so a request made here after a ResetParticle1() with sound plays its
// sound too.
void ParticleSetup::ResetParticle(bool kind, const Vec2& position, float delay) {
    _kind = kind;
    _position = position;
    scheduleOnce(&ParticleSetup::ResetTimer, delay);
}

void ParticleSetup::ResetParticle1(bool kind, const Vec2& position, float delay, bool withSound) {
    _kind = kind;
    _position = position;
    _withSound = withSound;
    scheduleOnce(&ParticleSetup::ResetTimer, delay);
}

// The sound starts before the particle file is loaded, so it is heard even if no burst can be
// made. Only the event burst uses _position; its z-order of 10000 puts it above the phase-complete
// burst at 9990.
void ParticleSetup::ResetTimer() {
    Size win = Director::getInstance()->getWinSize();
    if (!_kind) {
        if (_withSound) playEffect("PARTICLE 1.mp3");
        ParticleSystemQuad* burst = ParticleSystemQuad::create("eventPartical1.plist");
        if (!burst) return;
        burst->setScale(POSX, POSY);
        burst->setPosition(_position);
        addChild(burst, 10000);
    } else {
        if (_withSound) playEffect("PARTICLE.mp3");
        ParticleSystemQuad* burst = ParticleSystemQuad::create("PhaseCompleteParticle.plist");
        if (!burst) return;
        burst->setScale(POSX, POSY);
        burst->setPosition(win.width / 2, win.height);
        addChild(burst, 9990);
    }
}
