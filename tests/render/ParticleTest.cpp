// Particle systems from property lists: lifetimes, removal, own randomness, drawing.
#include <gtest/gtest.h>

#include <map>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// A property list with the keys the game's bursts use; overrides replace or add keys.
std::string burstPlist(const std::map<std::string, std::string>& overrides = {}) {
    // The defaults make one burst of 40: 400 particles a second for 0.1 s, each living exactly 0.5
    // s because the variance is 0, so it is all over about 0.6 s after the start. The step times
    // in the tests below are chosen from these numbers. Each value is a whole XML element, so an
    // override has to bring its own tag, such as <real> or <string>.
    std::map<std::string, std::string> keys = {
        {"maxParticles", "<real>40</real>"},
        {"duration", "<real>0.1</real>"},
        {"particleLifespan", "<real>0.5</real>"},
        {"particleLifespanVariance", "<real>0</real>"},
        {"emissionRate", "<real>400</real>"},
        {"emitterType", "<real>0</real>"},
        {"speed", "<real>100</real>"},
        {"speedVariance", "<real>20</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>30</real>"},
        {"gravityx", "<real>0</real>"},
        {"gravityy", "<real>-50</real>"},
        {"startParticleSize", "<real>8</real>"},
        {"finishParticleSize", "<real>2</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>0</real>"},
        {"startColorBlue", "<real>0</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>0</real>"},
        {"finishColorBlue", "<real>0</real>"},
        {"finishColorAlpha", "<real>1</real>"},
        {"blendFuncSource", "<integer>1</integer>"},
        {"blendFuncDestination", "<integer>771</integer>"},
    };
    // Indexing the map replaces a default or adds a new key, so a key is written only once in the
    // finished list.
    for (const auto& [k, v] : overrides) keys[k] = v;
    std::string body;
    for (const auto& [k, v] : keys) body += "<key>" + k + "</key>" + v + "\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" + body + "</dict></plist>\n";
}

class Particles : public rendertest::GLTest {
protected:
    // The base fixture is set up first, and one frame runs with the empty scene before a test adds
    // its system to it.
    void SetUp() override {
        GLTest::SetUp();
        FileUtils::getInstance().addSearchPath(tempDir());
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        step();
    }
    Scene* scene = nullptr;
};

TEST_F(Particles, AShortBurstEndsAndRemovesItselfAfterItsLife) {
    enginetest::writeFile(tempDir() + "burst.plist", burstPlist());
    ParticleSystemQuad* p = ParticleSystemQuad::create("burst.plist");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.1f);
    EXPECT_EQ(p->getTotalParticles(), 40u);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    // Auto-removal takes the system off its parent, so this reference keeps it alive for the
    // checks made on it afterwards.
    RefPtr<ParticleSystem> keep(p);
    // Three frames have to fit inside the 0.1 s duration, or the system would already have stopped
    // emitting here.
    step(3);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);
    stepSeconds(0.1);
    EXPECT_FALSE(p->isActive()) << "the duration is over";
    unsigned emitted = p->getParticleCount();
    // 400 a second for 0.1 s gives 40, which is also the cap; the lower bound leaves room for the
    // way frames divide that time.
    EXPECT_GE(emitted, 35u);
    EXPECT_LE(emitted, 40u);
    EXPECT_EQ(p->getParent(), scene);
    // At this point a little over 0.4 s has passed, less than the 0.5 s life, so even the first
    // particle is still there. The next 0.3 s goes past 0.6 s, when the last one, born at about
    // 0.1 s, is gone too.
    stepSeconds(0.3);
    EXPECT_EQ(p->getParticleCount(), emitted) << "the particles live on for their life";
    stepSeconds(0.3);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr) << "removed once the last particle is gone";
}

TEST_F(Particles, EndlessSystemsStopOnlyWhenTold) {
    enginetest::writeFile(tempDir() + "endless.plist", burstPlist({{"duration", "<real>-1</real>"}}));
    ParticleSystemQuad* p = ParticleSystemQuad::create("endless.plist");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->getDuration(), ParticleSystem::DURATION_INFINITY);
    scene->addChild(p);
    // Two seconds is four lifetimes, so the first particles are long dead and a count above zero
    // means that new ones are still being made.
    stepSeconds(2.0);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);
    p->stopSystem();
    // Stopping ends the emission but leaves living particles to run out; 0.6 s is longer than the
    // 0.5 s life of the youngest.
    stepSeconds(0.6);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), scene) << "no auto-removal unless asked";
}

TEST_F(Particles, BurstsUseTheirOwnRandomnessAndRepeatExactly) {
    enginetest::writeFile(tempDir() + "burst.plist", burstPlist());
    // Three values are queued for the platform's random source. If creating or running the systems
    // drew from it, fewer than three would be left at the end.
    Random::script({1, 2, 3});
    ParticleSystemQuad* a = ParticleSystemQuad::create("burst.plist");
    ParticleSystemQuad* b = ParticleSystemQuad::create("burst.plist");
    scene->addChild(a);
    scene->addChild(b);
    // After 0.3 s the emission has ended and no particle has reached 0.5 s, so both counts stand
    // at the full burst.
    stepSeconds(0.3);
    EXPECT_EQ(Random::scriptedLeft(), 3u) << "no platform random value was used";
    EXPECT_EQ(a->getParticleCount(), b->getParticleCount());
}

TEST_F(Particles, MissingOrEmptyFilesGiveNull) {
    // The problems are announced before the calls that log them; the last name belongs to the
    // missing texture further down.
    for (const char* name : {"\"nothing.plist\"", "\"bad.plist\"", "\"gone.png\""}) expectProblem(name);
    EXPECT_EQ(ParticleSystemQuad::create("nothing.plist"), nullptr);
    // The text breaks off inside the dict, after a key that has no value.
    enginetest::writeFile(tempDir() + "bad.plist", "<plist><dict><key>x</key>");
    EXPECT_EQ(ParticleSystemQuad::create("bad.plist"), nullptr);
    EXPECT_EQ(logs().count("bad.plist"), 1u);
    // A texture that cannot be loaded: one line, and the system still runs.
    enginetest::writeFile(tempDir() + "notex.plist", burstPlist({{"textureFileName", "<string>gone.png</string>"}}));
    // Emptied so that the count below covers only what this one load writes.
    logs().clear();
    ParticleSystemQuad* p = ParticleSystemQuad::create("notex.plist");
    ASSERT_TRUE(p);
    EXPECT_EQ(logs().count("\"gone.png\""), 1u);
}

TEST_F(Particles, RadiusModeCirclesTheEmitterAndTheTextureIsDrawn) {
    GL_TEST_START();
    // Starting GL restarts the host, so the scene made in SetUp is replaced by a new one that runs
    // on the new host.
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // A white picture leaves the particle's own red start colour unchanged, which is why the pixel
    // checked below is plain red.
    rendertest::writeSolidPng(tempDir(), "dot.png", 4, 4, {255, 255, 255, 255});
    // Equal radii, no rotation and no angle variance hold the particles at one spot, so the pixel
    // to check does not depend on their age or on random values.
    std::string radius = burstPlist({{"textureFileName", "<string>dot.png</string>"},
                                     {"emitterType", "<real>1</real>"},
                                     {"maxRadius", "<real>20</real>"},
                                     {"minRadius", "<real>20</real>"},
                                     {"rotatePerSecond", "<real>0</real>"},
                                     {"angle", "<real>180</real>"},
                                     {"angleVariance", "<real>0</real>"},
                                     {"startParticleSize", "<real>6</real>"},
                                     {"finishParticleSize", "<real>6</real>"},
                                     {"positionType", "<integer>2</integer>"}});
    enginetest::writeFile(tempDir() + "ring.plist", radius);
    ParticleSystemQuad* p = ParticleSystemQuad::create("ring.plist");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    p->setPosition(32, 32);
    scene->addChild(p);
    step(2);
    auto img = drawFrame();
    ASSERT_TRUE(img);
    // Angle 180: the particle sits at -cos(180) * 20 = 20 to the right of the emitter.
    EXPECT_TRUE(rendertest::near(at(*img, 52, 32), {255, 0, 0, 255}));
    // A particle of size 6 centred on x = 52 covers about 49 to 55, so the emitter's own position
    // stays black.
    EXPECT_TRUE(rendertest::near(at(*img, 32, 32), {0, 0, 0, 255}));
}

} // namespace
