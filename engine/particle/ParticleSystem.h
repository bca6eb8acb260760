// Particle systems described by property lists (the particle-designer keys): an emitter
// that makes particles for a while (or for ever) and moves them each frame, in gravity or
// radius mode, and draws them as textured quads.
//
// Randomness comes from the system's own generator, seeded with a fixed default (or a
// seed a test sets), never from engine::arc4random(): a burst uses up no random values
// that the game or a test relies on, and the same burst always looks the same.
// Particles move in the node's per-frame update, with or without a GL context.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // FREE: particles stay where they were emitted in the world; RELATIVE: they move with
    // the emitter's parent; GROUPED: they move with the emitter.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    static constexpr float DURATION_INFINITY = -1.f;

    // ---- Creation: autoreleased; null when the file is missing or holds no dictionary
    // (FileUtils has logged it) ----
    static ParticleSystem* create(const std::string& plistFile);
    // From a dictionary already read; dir is where textureFileName is looked for first.
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary, const std::string& dir = "");
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dir);
    ~ParticleSystem() override;

    // ---- Running ----
    // Stops emitting; the particles alive go on until their life ends.
    void stopSystem();
    // Starts again from the beginning (all particles gone).
    void resetSystem();
    // Emitting (false once the duration is over or after stopSystem()).
    bool isActive() const { return _active; }
    // Removes itself from its parent once it has stopped and its last particle is gone.
    void setAutoRemoveOnFinish(bool on) { _autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    unsigned getParticleCount() const { return unsigned(_particles.size()); }

    // ---- Randomness ----
    void setRandomSeed(uint32_t seed) { _random.seed(seed); }
    // The seed every new system starts with.
    static void setDefaultRandomSeed(uint32_t seed);
    static uint32_t getDefaultRandomSeed();

    // ---- Properties (as read from the file; seconds, points, degrees) ----
    Mode getEmitterMode() const { return _mode; }
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    unsigned getTotalParticles() const { return _totalParticles; }
    void setTotalParticles(unsigned n) { _totalParticles = n; }
    float getLife() const { return _life; }
    void setLife(float s) { _life = s; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float s) { _lifeVar = s; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& g) { _gravity = g; }
    float getSpeed() const { return _speed; }
    void setSpeed(float s) { _speed = s; }
    float getAngle() const { return _angle; }
    void setAngle(float degrees) { _angle = degrees; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float s) { _startSize = s; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float s) { _endSize = s; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType t) { _positionType = t; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    void setBlendFunc(const BlendFunc& b) { _blend = b; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& world) override;

protected:
    struct Particle {
        Vec2 pos;      // from the emission point, in the emitter's space
        Vec2 startPos; // the emission point: world (FREE) or parent space (RELATIVE)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float life = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    void addParticle();
    // Uniform in [-1, 1].
    float random11();

    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    float _duration = DURATION_INFINITY;
    float _elapsed = 0;
    float _emitCounter = 0;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    unsigned _totalParticles = 0;
    float _emissionRate = 0;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    float _speed = 0, _speedVar = 0;
    Vec2 _gravity;
    float _radialAccel = 0, _radialAccelVar = 0;
    float _tangentialAccel = 0, _tangentialAccelVar = 0;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Color4F _startColor, _startColorVar{0, 0, 0, 0}, _endColor, _endColorVar{0, 0, 0, 0};
    Vec2 _posVar;
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;
    bool _rotationIsDir = false;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* _texture = nullptr;
    std::vector<Particle> _particles;
    std::mt19937 _random;
};

// The form the game creates; particles drawn as quads.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithDictionary(const ValueMap& dictionary, const std::string& dir = "");
};

} // namespace engine
