// A sound device opened on a thread of its own: what the game asks for meanwhile is
// handed to it in order once it is there, ids given out early keep working, and a device
// that never opens leaves one warning and a silent game. The opener here waits for the
// test to let it go, so every case is stepped frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "SoundFixtures.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerAudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/base/FileUtils.h"

using namespace engine;

namespace {

class DeviceOpeningTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio = AudioPlayer::getInstance();
        sounds = tempDir() + "sounds/";
        FileUtils::getInstance().addSearchPath(sounds);
        for (const char* name : {"music.wav", "a.wav", "b.wav", "c.wav"})
            audiotest::writeWavSeconds(sounds + name, 8000, 5.0);
    }
    void TearDown() override {
        release(); // never leave the opener waiting
        EngineTest::TearDown();
    }

    // Opens a device that is there once release() is called (or, with fail, is not).
    void startOpening(bool fail = false, std::string reason = {}) {
        audio->openInBackground([gate = gate.get_future().share(), fail,
                                 reason](std::vector<std::string>& warnings) -> std::unique_ptr<AudioBackend> {
            gate.wait();
            if (fail) {
                if (!reason.empty()) warnings.push_back(reason);
                return nullptr;
            }
            return std::make_unique<RecordingAudioPlayer>();
        });
    }
    void release() {
        if (!released) gate.set_value();
        released = true;
    }
    // The device lets go and the opener returns; the hand-over is left to the next frame.
    void deviceOpens() {
        release();
        audio->waitForDevice();
    }

    AudioPlayer* audio = nullptr; // the test's engine owner's, from SetUp
    std::string sounds;
    std::promise<void> gate;
    bool released = false;
};

TEST_F(DeviceOpeningTest, CallsWhileTheDeviceOpensAreHandedOverInOrderAtTheNextFrame) {
    startOpening();
    audio->playBackgroundMusic("music.wav", true);
    audio->setEffectsVolume(0.5f);
    unsigned a = audio->playEffect("a.wav");
    unsigned b = audio->playEffect("b.wav", true, 1.0f, -0.5f, 0.8f);
    audio->stopEffect(b);
    audio->pauseBackgroundMusic();
    // Answered from what was asked, as the device would.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    step(3);
    EXPECT_TRUE(audio->isOpening());
    EXPECT_EQ(audio->recording(), nullptr);

    deviceOpens();
    EXPECT_TRUE(audio->isOpening()) << "the hand-over happens on a frame or call, not on the device's thread";
    step();
    ASSERT_FALSE(audio->isOpening());
    RecordingAudioPlayer* device = audio->recording();
    ASSERT_NE(device, nullptr);
    const std::vector<AudioCall> calls = device->calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].method, "playBackgroundMusic");
    EXPECT_EQ(calls[0].file, "music.wav");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[1].method, "setEffectsVolume");
    EXPECT_EQ(calls[2].text, "playEffect(\"a.wav\", loop=0, pitch=1, pan=0, gain=1) -> 1");
    EXPECT_EQ(calls[3].text, "playEffect(\"b.wav\", loop=1, pitch=1, pan=-0.5, gain=0.8) -> 2");
    EXPECT_EQ(calls[4].text, "stopEffect(2)") << "an early id reaches the device as the sound it became";
    EXPECT_EQ(calls[5].method, "pauseBackgroundMusic");
    EXPECT_EQ(device->playingEffectFiles(), std::vector<std::string>{"a.wav"});
    EXPECT_EQ(device->music().file, "music.wav");

    // Afterwards calls go straight through, and an id from before still names its sound.
    device->clearCalls();
    unsigned c = audio->playEffect("c.wav");
    audio->stopEffect(a);
    EXPECT_EQ(device->callLog(), (std::vector<std::string>{"playEffect(\"c.wav\", loop=0, pitch=1, pan=0, gain=1) -> 3",
                                                           "stopEffect(1)"}));
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(device->playingEffectFiles(), std::vector<std::string>{"c.wav"});
}

TEST_F(DeviceOpeningTest, TheFirstCallAfterTheDeviceOpenedHandsOverBeforeItIsServed) {
    startOpening();
    audio->playEffect("a.wav");
    deviceOpens();
    // No frame in between: the call itself finds the device.
    audio->playEffect("b.wav");
    ASSERT_FALSE(audio->isOpening());
    ASSERT_NE(audio->recording(), nullptr);
    EXPECT_EQ(audio->recording()->playingEffectFiles(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(DeviceOpeningTest, ADeviceThatDoesNotOpenGivesOneLineAndTheGamePlaysSilent) {
    struct Case {
        const char* reason;
        const char* line;
    };
    const Case cases[] = {
        {"the audio device does not open (no such device)",
         "W/audio: no sound device: the audio device does not open (no such device); the game plays silent"},
        {"", "W/audio: no sound device; the game plays silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        expectProblem(c.line);
        gate = {};
        released = false;
        startOpening(true, c.reason);
        unsigned early = audio->playEffect("a.wav");
        audio->playBackgroundMusic("music.wav", true);
        logs().clear();
        deviceOpens();
        step();
        ASSERT_FALSE(audio->isOpening());
        EXPECT_EQ(logs().problems(), std::vector<std::string>{c.line});
        // Silent, but nothing asked for is lost and the game goes on as before.
        ASSERT_NE(audio->recording(), nullptr);
        EXPECT_EQ(audio->recording()->playingEffectFiles(), std::vector<std::string>{"a.wav"});
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        audio->stopEffect(early);
        EXPECT_TRUE(audio->recording()->playingEffectFiles().empty());
        EXPECT_NE(audio->playEffect("b.wav"), 0u);
        step(2);
        EXPECT_EQ(logs().problems().size(), 1u);
    }
}

TEST_F(DeviceOpeningTest, InstallingAnotherPlayerWhileTheDeviceOpensDropsTheQueueAndTheDevice) {
    startOpening();
    audio->playEffect("a.wav");
    release();
    RecordingAudioPlayer& fresh = audio->useRecordingBackend(); // waits for the thread
    EXPECT_FALSE(audio->isOpening());
    step(2);
    EXPECT_EQ(audio->recording(), &fresh);
    EXPECT_TRUE(fresh.calls().empty());
}

TEST_F(DeviceOpeningTest, TheMixerOpensInTheBackgroundAndPlaysWhatWasAskedBefore) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio->useMixerBackendInBackground();
    audio->playEffect("a.wav", true);
    audio->playBackgroundMusic("music.wav", true);
    audio->waitForDevice();
    step();
    ASSERT_FALSE(audio->isOpening());
    MixerAudioPlayer* mixer = audio->mixer();
    ASSERT_NE(mixer, nullptr) << "the dummy audio device always opens";
    EXPECT_EQ(mixer->busyChannelCount(), 1);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

} // namespace
