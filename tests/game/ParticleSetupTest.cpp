// The particle layer: one pending burst at a time, its kinds, places and sounds.
#include "GameTest.h"

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// Asks a particle layer for bursts, steps the game frame by frame, and checks what each request
// leaves behind: a particle system among the layer's children, its position and z order, and the
// sound played. The fixture hangs the layer on a running one, and the tests then read systems()
// and effectsPlayed(). A request only leaves a burst pending, so frames must be stepped before
// there is anything to check.
class ParticleSetupTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = runLayer();
        bursts = ParticleSetup::create();
        layer->addChild(bursts, 1000);
    }
    std::vector<ParticleSystemQuad*> systems() {
        std::vector<ParticleSystemQuad*> out;
        for (Node* n : bursts->getChildren())
            if (auto* p = dynamic_cast<ParticleSystemQuad*>(n)) out.push_back(p);
        return out;
    }
    Layer* layer = nullptr;
    ParticleSetup* bursts = nullptr;
};

TEST_F(ParticleSetupTest, AnEventBurstComesAtTheNextFrameWithItsSound) {
    bursts->ResetParticle1(false, Vec2(300, 200), 0, true);
    EXPECT_TRUE(systems().empty());
    step(1);
    ASSERT_EQ(systems().size(), 1u);
    EXPECT_EQ(systems()[0]->getPosition(), Vec2(300, 200));
    EXPECT_EQ(systems()[0]->getLocalZOrder(), 10000);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"PARTICLE 1.mp3"}));
    auto call = audio().callsTo("playEffect")[0];
    EXPECT_FALSE(call.loop);
    EXPECT_FLOAT_EQ(call.pitch, 1.f);
    EXPECT_FLOAT_EQ(call.pan, 0.f);
    EXPECT_FLOAT_EQ(call.gain, 1.f);
}

TEST_F(ParticleSetupTest, ThePhaseCompleteBurstStartsAtTheTopCentreWhateverPositionIsGiven) {
    // The given point is far off the screen, so using it would show at once. The burst lands at
    // half the width and the full height of a 1024 by 768 screen instead.
    bursts->ResetParticle1(true, Vec2(100000, 100000), 0, true);
    step(1);
    ASSERT_EQ(systems().size(), 1u);
    EXPECT_EQ(systems()[0]->getPosition(), Vec2(512, 768));
    EXPECT_EQ(systems()[0]->getLocalZOrder(), 9990);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"PARTICLE.mp3"}));
}

TEST_F(ParticleSetupTest, RequestsWithinOneDelayGiveOneBurstAsTheLastLeftIt) {
    bursts->ResetParticle1(false, Vec2(10, 10), 0.5f, true);
    step(10);
    bursts->ResetParticle1(false, Vec2(40, 40), 0.5f, false); // does not move the pending time
    // The delay of 0.5 s is 30 frames: 10 + 19 stop one frame short of it, counted from the first
    // request, and the next step fires the burst.
    step(19);
    EXPECT_TRUE(systems().empty());
    step(1);
    ASSERT_EQ(systems().size(), 1u);
    EXPECT_EQ(systems()[0]->getPosition(), Vec2(40, 40));
    // The last request passed false for the sound, and that replaces the true of the first.
    EXPECT_TRUE(effectsPlayed().empty());
    // A second burst, timed from the second request, would fire at frame 40, well within these 60
    // frames.
    step(60);
    EXPECT_EQ(systems().size(), 1u);
    // Once fired, the next request schedules a new one.
    bursts->ResetParticle(false, Vec2(5, 5), 0);
    step(1);
    EXPECT_EQ(bursts->getChildrenCount(), 2u);
}

TEST_F(ParticleSetupTest, ResetParticleLeavesTheSoundFlagAsItWas) {
    bursts->ResetParticle1(false, Vec2(1, 1), 0, true);
    step(1);
    bursts->ResetParticle(false, Vec2(2, 2), 0);
    step(1);
    // ResetParticle has no sound argument, so the true given to ResetParticle1 still holds and the
    // same sound plays twice.
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"PARTICLE 1.mp3", "PARTICLE 1.mp3"}));
}

TEST_F(ParticleSetupTest, BurstsStayChildrenOfTheLayer) {
    for (int i = 0; i < 5; ++i) {
        bursts->ResetParticle1(i % 2 == 0, Vec2(i * 10.f, 0), 0, false);
        step(1);
    }
    // Ten more seconds remove none of the five systems from the layer.
    stepSeconds(10);
    EXPECT_EQ(systems().size(), 5u);
}

} // namespace
