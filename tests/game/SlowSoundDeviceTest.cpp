// The game with a sound device that is still opening when it starts, as in the window
// when finding the device is slow: the main screen's voice and music and the splash's
// first sound are heard once the device is there, not lost.
#include "GameTest.h"

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

#include "app/GameApp.h"
#include "engine/scene/Director.h"
#include "scenes/SplashActivity.h"

using namespace engine;

namespace {

class SlowSoundDeviceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        AudioPlayer::getInstance()->openInBackground(
            [gate = gate.get_future().share()](std::vector<std::string>&) -> std::unique_ptr<AudioBackend> {
                gate.wait();
                return std::make_unique<RecordingAudioPlayer>();
            });
    }
    void TearDown() override {
        release();
        GameTest::TearDown();
    }
    void release() {
        if (!released) gate.set_value();
        released = true;
    }
    // The device is there; the next frame hands the game's sounds to it.
    RecordingAudioPlayer* deviceOpens() {
        release();
        AudioPlayer::getInstance()->waitForDevice();
        step();
        return AudioPlayer::getInstance()->recording();
    }
    std::promise<void> gate;
    bool released = false;
};

TEST_F(SlowSoundDeviceTest, TheMainScreensVoiceAndMusicStartOnceTheDeviceIsOpen) {
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    stepSeconds(1.2); // the title's voice and the music come after 1 s
    EXPECT_TRUE(AudioPlayer::getInstance()->isOpening());
    EXPECT_TRUE(AudioPlayer::getInstance()->isBackgroundMusicPlaying());

    RecordingAudioPlayer* device = deviceOpens();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->musicFile(), "MAIN SCREEN.mp3");
    EXPECT_TRUE(device->music().loop);
    EXPECT_GT(device->effectiveMusicVolume(), 0.f);
    EXPECT_EQ(device->playingEffectFiles(), std::vector<std::string>{"BRISELLA .mp3"});
}

TEST_F(SlowSoundDeviceTest, TheSplashsFirstSoundIsHeardWhenTheDeviceIsLate) {
    Director::getInstance()->runWithScene(SplashActivity::createScene());
    step();
    host().touchBegin(Vec2(538, 203));
    step();
    host().touchEnd(Vec2(538, 203));
    step();

    RecordingAudioPlayer* device = deviceOpens();
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->callsTo("playEffect").empty());
    EXPECT_EQ(device->callsTo("playEffect")[0].file, "Other button.mp3");
    const std::vector<std::string> playing = device->playingEffectFiles();
    EXPECT_NE(std::find(playing.begin(), playing.end(), "Other button.mp3"), playing.end());
}

} // namespace
