/*
 * Simulates and draws a particle effect described by a dictionary. Initialisation reads base
 * values and variances; addParticle rolls a particle from them once and stores rates of change per
 * second, which update then applies step by step. While the node is entered, update emits, ages,
 * moves and removes particles, and draw turns those left into one batch of quads in world
 * coordinates. A particle's position is an offset from the emitter, and the position type decides
 * what startPos means, so addParticle and draw must agree on it.
 */
#include "engine/particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Read once by each system as it is initialised, so a change affects only systems made afterwards.
uint32_t g_defaultSeed = 0x5EED1234u;

float num(const ValueMap& d, const char* key, float fallback = 0.f) {
    auto it = d.find(key);
    return it == d.end() ? fallback : it->second.asFloat();
}

Color4F colour(const ValueMap& d, const std::string& prefix) {
    return Color4F(num(d, (prefix + "Red").c_str()), num(d, (prefix + "Green").c_str()),
                   num(d, (prefix + "Blue").c_str()), num(d, (prefix + "Alpha").c_str()));
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// More particles than any effect needs: a file asking for more gets this many.
constexpr float kMaxParticles = 10000.f;
// Largest floats that still convert to int and to uint32_t.
constexpr float kIntLimit = 2147483520.f;
// The next float up is 4294967296, one past the largest uint32_t, and converting that would be
// undefined.
constexpr float kUintLimit = 4294967040.f;
} // namespace

void ParticleSystem::setDefaultRandomSeed(uint32_t seed) { g_defaultSeed = seed; }
uint32_t ParticleSystem::getDefaultRandomSeed() { return g_defaultSeed; }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createWith<ParticleSystem>(&ParticleSystem::initWithFile, plistFile);
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary, const std::string& dir) {
    return createWith<ParticleSystem>(&ParticleSystem::initWithDictionary, dictionary, dir);
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createWith<ParticleSystemQuad>(&ParticleSystemQuad::initWithFile, plistFile);
}

ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(const ValueMap& dictionary, const std::string& dir) {
    return createWith<ParticleSystemQuad>(&ParticleSystemQuad::initWithDictionary, dictionary, dir);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    ValueMap dict = FileUtils::getInstance().getValueMapFromFile(plistFile);
    if (dict.empty()) return false; // FileUtils has said why
    std::string dir;
    size_t slash = plistFile.rfind('/');
    // The slash is kept so that dir + name joins directly: "fx/fire.plist" gives "fx/".
    if (slash != std::string::npos) dir = plistFile.substr(0, slash + 1);
    return initWithDictionary(dict, dir);
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dir) {
    if (!Node::init()) return false;
    _random.seed(g_defaultSeed);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Counts and codes are whole numbers: one out of range (or not a number) is clamped,
    // and the first such field is reported once below.
    const char* outOfRange = nullptr;
    auto whole = [&](const char* key, float fallback, float lo, float hi) {
        float v = num(d, key, fallback);
        // NaN fails both comparisons, so it is reported too and becomes the fallback; clamp would
        // let it through. A maxParticles of 25000 becomes 10000, and -3 becomes 0.
        if (v >= lo && v <= hi) return v;
        if (!outOfRange) outOfRange = key;
        return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
    };
    _totalParticles = unsigned(whole("maxParticles", 0.f, 0.f, kMaxParticles));
    _duration = num(d, "duration", DURATION_INFINITY);
    _life = num(d, "particleLifespan");
    _lifeVar = num(d, "particleLifespanVariance");
    // Without a rate of its own the system is kept about full: 100 particles living 2 seconds need
    // 50 a second. A lifespan of zero or less gives rate 0, and update then emits nothing.
    _emissionRate = d.count("emissionRate") ? num(d, "emissionRate") : _life > 0 ? float(_totalParticles) / _life : 0.f;
    // The wide range only keeps the cast to int defined; a code other than 1 means gravity.
    _mode = int(whole("emitterType", 0.f, -kIntLimit, kIntLimit)) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    int pt = int(whole("positionType", 0.f, -kIntLimit, kIntLimit));
    _positionType = pt == 1 ? PositionType::RELATIVE : pt == 2 ? PositionType::GROUPED : PositionType::FREE;
    _angle = num(d, "angle");
    _angleVar = num(d, "angleVariance");
    _speed = num(d, "speed");
    _speedVar = num(d, "speedVariance");
    _gravity = Vec2(num(d, "gravityx"), num(d, "gravityy"));
    _radialAccel = num(d, "radialAcceleration");
    _radialAccelVar = num(d, "radialAccelVariance");
    _tangentialAccel = num(d, "tangentialAcceleration");
    _tangentialAccelVar = num(d, "tangentialAccelVariance");
    _rotationIsDir = num(d, "rotationIsDir") != 0.f;
    _startSize = num(d, "startParticleSize");
    _startSizeVar = num(d, "startParticleSizeVariance");
    // A missing end size becomes -1, and addParticle takes a negative end size to mean that the
    // size stays constant.
    _endSize = num(d, "finishParticleSize", -1.f);
    _endSizeVar = num(d, "finishParticleSizeVariance");
    _startSpin = num(d, "rotationStart");
    _startSpinVar = num(d, "rotationStartVariance");
    _endSpin = num(d, "rotationEnd");
    _endSpinVar = num(d, "rotationEndVariance");
    _startColor = colour(d, "startColor");
    _startColorVar = colour(d, "startColorVariance");
    _endColor = colour(d, "finishColor");
    _endColorVar = colour(d, "finishColorVariance");
    _posVar = Vec2(num(d, "sourcePositionVariancex"), num(d, "sourcePositionVariancey"));
    _startRadius = num(d, "maxRadius");
    _startRadiusVar = num(d, "maxRadiusVariance");
    _endRadius = num(d, "minRadius");
    _endRadiusVar = num(d, "minRadiusVariance");
    _rotatePerSecond = num(d, "rotatePerSecond");
    _rotatePerSecondVar = num(d, "rotatePerSecondVariance");
    setPosition(num(d, "sourcePositionx"), num(d, "sourcePositiony"));
    // Must be set before setTexture below, which may replace this pair with its premultiplied
    // form.
    _blend = BlendFunc{uint32_t(whole("blendFuncSource", 1.f, 0.f, kUintLimit)),
                       uint32_t(whole("blendFuncDestination", float(0x0303), 0.f, kUintLimit))};

    if (outOfRange)
        logWithTag(LogPriority::Warn, "engine",
                   "ParticleSystem: \"%s\" is out of range; using the nearest value allowed", outOfRange);

    auto tex = d.find("textureFileName");
    std::string name = tex == d.end() ? "" : tex->second.asString();
    if (!name.empty()) {
        FileUtils& files = FileUtils::getInstance();
        // A texture beside the plist wins over one found under the bare name.
        std::string path = (!dir.empty() && files.isFileExist(dir + name)) ? dir + name : name;
        Texture2D* t = files.isFileExist(path) ? Director::getInstance()->getTextureCache()->addImage(path) : nullptr;
        // Effects are made again and again: the missing texture is said once.
        if (!t && firstReport("particle texture " + path))
            logError("ParticleSystem: texture \"%s\" cannot be loaded; drawing plain squares", name.c_str());
        setTexture(t);
    }
    // Only a starting capacity: with 10000 particles allowed, 4096 are reserved and the vector
    // grows if emission goes past that.
    _particles.reserve(std::min(_totalParticles, 4096u));
    return true;
}

ParticleSystem::~ParticleSystem() {
    if (_texture) _texture->release();
}

// The new texture is retained before the old one is released, so passing the texture already held
// cannot destroy it in between.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    // Pictures are premultiplied: the plain alpha pair becomes its premultiplied form.
    if (_texture && _texture->hasPremultipliedAlpha() && _blend == BlendFunc::ALPHA_NON_PREMULTIPLIED)
        _blend = BlendFunc::ALPHA_PREMULTIPLIED;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Ends emission only: living particles play out in update, and automatic removal waits for the
// last of them.
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// The random generator is not reseeded, so a restarted effect goes on with new random values
// rather than repeating its first run.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

// Scales a variance in both directions: a base of 10 with a variance of 3 gives values between 7
// and 13.
float ParticleSystem::random11() { return std::uniform_real_distribution<float>(-1.f, 1.f)(_random); }

// The sequence of random11 calls decides which number each property gets, so adding, removing or
// moving one changes what a given seed produces.
void ParticleSystem::addParticle() {
    Particle p;
    p.life = std::max(0.f, _life + _lifeVar * random11());
    p.pos = Vec2(_posVar.x * random11(), _posVar.y * random11());
    // FREE remembers the emitter's origin in the world at birth and RELATIVE its origin in the
    // parent, so moving the emitter leaves such particles behind. GROUPED stores nothing, since
    // draw uses the node's current transform.
    if (_positionType == PositionType::FREE) p.startPos = getNodeToWorldTransform().apply(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE) p.startPos = getNodeToParentTransform().apply(Vec2::ZERO);

    Color4F s(
        clamp01(_startColor.r + _startColorVar.r * random11()), clamp01(_startColor.g + _startColorVar.g * random11()),
        clamp01(_startColor.b + _startColorVar.b * random11()), clamp01(_startColor.a + _startColorVar.a * random11()));
    Color4F e(clamp01(_endColor.r + _endColorVar.r * random11()), clamp01(_endColor.g + _endColorVar.g * random11()),
              clamp01(_endColor.b + _endColorVar.b * random11()), clamp01(_endColor.a + _endColorVar.a * random11()));
    p.color = s;
    // Turns a whole-life difference into a rate per second: red going from 0.2 to 0.8 over 2
    // seconds gets 0.3. A life of zero gives rate 0 instead of a division by zero, and update
    // removes that particle before it is drawn.
    float inv = p.life > 0 ? 1.f / p.life : 0.f;
    p.deltaColor = Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);

    float startSize = std::max(0.f, _startSize + _startSizeVar * random11());
    p.size = startSize;
    if (_endSize < 0.f) p.deltaSize = 0;
    else p.deltaSize = (std::max(0.f, _endSize + _endSizeVar * random11()) - startSize) * inv;

    float startSpin = _startSpin + _startSpinVar * random11();
    float endSpin = _endSpin + _endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    float a = degreesToRadians(_angle + _angleVar * random11());
    if (_mode == Mode::GRAVITY) {
        float speed = _speed + _speedVar * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * random11();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * random11();
        // The sign changes a counterclockwise angle into the clockwise degrees kept in rotation.
        // This replaces the start spin only; deltaRotation still turns the particle afterwards.
        if (_rotationIsDir) p.rotation = -radiansToDegrees(p.dir.getAngle());
    } else {
        float startRadius = _startRadius + _startRadiusVar * random11();
        float endRadius = _endRadius + _endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Holds radians per second despite its name, because update adds it to an angle in
        // radians.
        p.degreesPerSecond = degreesToRadians(_rotatePerSecond + _rotatePerSecondVar * random11());
        // Replaces the offset rolled from the position variance. The formula must match the one in
        // update, or the particle would jump on its first step.
        p.pos = Vec2(-std::cos(a) * startRadius, -std::sin(a) * startRadius);
    }
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (_active && _emissionRate > 0) {
        float rate = 1.f / _emissionRate;
        // Time is added only while there is room; otherwise a full system would save it up and
        // emit a burst once particles died.
        if (_particles.size() < _totalParticles) _emitCounter += dt;
        // The remainder carries over to the next step: at 50 a second, a dt of 0.05 adds two
        // particles and leaves about 0.01.
        while (_particles.size() < _totalParticles && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // Checked after emitting, so the step that crosses the end still emits for its full dt.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap and i stays put, so the moved one is still updated
            // in this pass. Removal is cheap, but it changes the order in which particles are
            // drawn.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_mode == Mode::GRAVITY) {
            Vec2 radial = p.pos.getNormalized();
            // The radial direction turned a quarter counterclockwise: at offset (3, 4), radial is
            // (0.6, 0.8) and tangential is (-0.8, 0.6).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
            // Velocity is stepped before position, so this step's acceleration already moves the
            // particle.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // Channels are not clamped here, so rounding may carry them slightly outside 0 to 1; draw
        // clamps them.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (!_active && _particles.empty() && _autoRemoveOnFinish && _parent) {
        // Stay alive until the end of the frame: the scheduler is still iterating.
        retain();
        autorelease();
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || _particles.empty()) return;
    // A null texture passes and gives untextured quads; only a texture without a GL name stops the
    // drawing.
    if (_texture && _texture->getName() == 0) return;
    // Linear part of the node's transform: particle offsets and sizes follow its scale.
    AffineTransform linear(world.a, world.b, world.c, world.d, 0, 0);
    AffineTransform parentWorld;
    if (_positionType == PositionType::RELATIVE) {
        const AffineTransform& n2p = getNodeToParentTransform();
        if (n2p.a * n2p.d - n2p.b * n2p.c == 0.f) return; // scaled to nothing
        // The node's world transform contains its own transform to the parent; multiplying by the
        // inverse takes that out and leaves the parent's world transform.
        parentWorld = world.concat(n2p.inverted());
    }
    // Shared by the systems drawn on one thread to reuse its storage; the next draw there
    // overwrites the contents.
    static thread_local std::vector<V2F_C4B_T2F_Quad> quads;
    quads.resize(_particles.size());
    uint8_t opacity = getDisplayedOpacity();
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        Vec2 centre;
        switch (_positionType) {
        // startPos is already a world position, so the offset gets only the linear part; the full
        // transform would add the emitter's translation a second time.
        case PositionType::FREE: centre = p.startPos + linear.apply(p.pos); break;
        case PositionType::RELATIVE: {
            const AffineTransform& n2p = getNodeToParentTransform();
            AffineTransform n2pLinear(n2p.a, n2p.b, n2p.c, n2p.d, 0, 0);
            centre = parentWorld.apply(p.startPos + n2pLinear.apply(p.pos));
            break;
        }
        case PositionType::GROUPED: centre = world.apply(p.pos); break;
        }
        float half = p.size / 2.f;
        float r = -degreesToRadians(p.rotation); // clockwise degrees
        float cr = std::cos(r), sr = std::sin(r);
        // The corner is turned about the particle's centre first, then scaled and turned with the
        // node.
        auto corner = [&](float x, float y) { return centre + linear.apply(Vec2(x * cr - y * sr, x * sr + y * cr)); };
        Color4F c = p.color;
        uint8_t a = uint8_t(std::lround(clamp01(c.a) * opacity));
        // Colour channels are scaled by the final alpha, which premultiplies them: red 0.5 and
        // alpha 0.5 at opacity 255 give alpha 128 and red 64.
        auto ch = [a](float v) { return uint8_t(std::lround(clamp01(v) * a)); };
        Color4B col(ch(c.r), ch(c.g), ch(c.b), a);
        V2F_C4B_T2F_Quad& q = quads[i];
        // The picture's top row has v = 0, so the bottom corners take v = 1.
        q.bl = {corner(-half, -half), col, 0, 1};
        q.br = {corner(half, -half), col, 1, 1};
        q.tl = {corner(-half, half), col, 0, 0};
        q.tr = {corner(half, half), col, 1, 0};
    }
    renderer->addQuads(_texture, _blend, _globalZOrder, AffineTransform::IDENTITY, quads.data(), quads.size());
}

} // namespace engine
