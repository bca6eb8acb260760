// A transparent layer that fires the game's particle bursts: a small event burst where
// something went right, or a large phase-complete burst from the top of the screen, each
// with its sound if asked. One burst is pending at a time: requests that arrive while one
// is pending change what it will show, not when.
#pragma once

#include "engine/scene/Scene.h"

class ParticleSetup : public engine::Layer {
public:
    static ParticleSetup* create();
    bool init() override;

    // kind false: an event burst at position; true: the phase-complete burst. The sound
    // flag stays as the last request that set it left it.
    void ResetParticle(bool kind, const engine::Vec2& position, float delay);
    void ResetParticle1(bool kind, const engine::Vec2& position, float delay, bool withSound);
    // Fires the burst the stored fields describe.
    void ResetTimer();

    bool getKind() const { return _kind; }
    const engine::Vec2& getBurstPosition() const { return _position; }
    bool getWithSound() const { return _withSound; }

private:
    bool _kind = false;
    engine::Vec2 _position;
    bool _withSound = false;
};
