// The game's busiest moments played through the real mixer on SDL's disk driver, with the
// pack's own sounds over the level music: the file the device writes must never reach full
// scale. The disk device writes a buffer every millisecond here, so a second of sound takes
// a few tens of milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerAudioPlayer.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/FileUtils.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Moment {
    const char* what;
    std::vector<const char*> sounds; // started together, as in one frame of the game
};

// What the levels play at once at their loudest.
const std::vector<Moment> kMoments = {
    {"a find praised with \"Amazing\"", {"Tap button.mp3", "sparkle.mp3", "AMAZING .mp3"}},
    {"a find praised with \"Awesome\"", {"Tap button.mp3", "sparkle.mp3", "AWESOME .mp3"}},
    {"a find praised with \"Fantastic\"", {"Tap button.mp3", "sparkle.mp3", "FANTASTIC .mp3"}},
    {"a find praised with \"Impressive\"", {"Tap button.mp3", "sparkle.mp3", "IMPRESSIVE .mp3"}},
    {"a find praised with \"Lovely\"", {"Tap button.mp3", "sparkle.mp3", "LOVELY .mp3"}},
    {"a find praised with \"Marvelous\"", {"Tap button.mp3", "sparkle.mp3", "MARVELOUS .mp3"}},
    {"a find praised with \"Wonderful\"", {"Tap button.mp3", "sparkle.mp3", "WONDERFUL .mp3"}},
    {"the last find with its big burst",
     {"Tap button.mp3", "sparkle.mp3", "WONDERFUL .mp3", "PARTICLE.mp3", "YOU DID A WONDERFUL JOB .mp3"}},
    {"four balloons popped in one frame over their instruction",
     {"balloon pop.mp3", "balloon pop.mp3", "balloon pop.mp3", "balloon pop.mp3",
      "TAP ON THE BALLOONS TO POP THEM .mp3"}},
    {"a cleaning task handed over",
     {"garbage tap.mp3", "PARTICLE 1.mp3", "tool entry.mp3", "AWESOME .mp3",
      "NOW USE THE BROOM AND CLEAN THE FLOOR .mp3"}},
};

struct Recording {
    std::vector<float> samples; // as the device got them, -1..1
    size_t atFullScale = 0;
    float peak = 0.f;
    uint64_t limited = 0;
};

class MixOnDiskTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::getInstance().addSearchPath(enginetest::assetsDir() + "/");
        if (!fs::exists(enginetest::assetsDir() + "/LEVEL SCREEN.mp3")) GTEST_SKIP() << "the asset pack is not built";
        file = tempDir() + "device.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    void TearDown() override {
        AudioPlayer::getInstance()->reset();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineTest::TearDown();
    }

    static double secondsOf(const std::string& name) {
        std::string error;
        auto info = probeSound(FileUtils::getInstance().fullPathForFilename(name), error);
        return info ? info->seconds : 0.0;
    }

    // Plays the sounds together over the looping level music and returns what the device
    // wrote from then until the longest of them has ended (or atLeastSeconds have passed).
    Recording play(const Moment& m, double atLeastSeconds = 0.0) {
        AudioPlayer* audio = AudioPlayer::getInstance();
        Recording out;
        if (!audio->useMixerBackend()) {
            ADD_FAILURE() << "the disk audio device does not open";
            return out;
        }
        const MixerAudioPlayer::Output spec = audio->mixer()->output();
        const int rate = spec.rate, channels = spec.channels;
        const size_t bytesPerSample = spec.isFloat ? 4 : 2;
        audio->playBackgroundMusic("LEVEL SCREEN.mp3", true);
        waitForBytes(static_cast<uintmax_t>(0.3 * rate) * channels * bytesPerSample); // the music has started
        const uintmax_t start = fs::file_size(file);
        double longest = atLeastSeconds;
        for (const char* s : m.sounds) {
            EXPECT_NE(audio->playEffect(s), 0u) << s;
            longest = std::max(longest, secondsOf(s));
        }
        waitForBytes(start + static_cast<uintmax_t>((longest + 0.1) * rate) * channels * bytesPerSample);
        out.limited = audio->mixer()->limitedFrameCount();
        audio->reset(); // closes the device, so the file is complete

        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start));
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t n = bytes.size() / bytesPerSample;
        for (size_t i = 0; i < n; ++i) {
            float v = 0;
            if (spec.isFloat) {
                std::memcpy(&v, bytes.data() + i * 4, 4);
            } else {
                int16_t s;
                std::memcpy(&s, bytes.data() + i * 2, 2);
                v = static_cast<float>(s) / 32768.f;
            }
            out.samples.push_back(v);
            out.peak = std::max(out.peak, std::fabs(v));
            // Full scale: what the 16-bit output of a sound card turns into its last step.
            if (std::fabs(v) >= 32767.f / 32768.f) ++out.atFullScale;
        }
        return out;
    }

    // The device thread writes on; wait (without a clock of the game) until it has.
    void waitForBytes(uintmax_t bytes) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((!fs::exists(file) || fs::file_size(file) < bytes) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(fs::exists(file) && fs::file_size(file) >= bytes) << "the disk device stopped writing";
    }

    std::string file;
};

} // namespace

TEST_F(MixOnDiskTest, TheBusiestMomentsNeverReachFullScale) {
    for (const Moment& m : kMoments) {
        Recording r = play(m);
        ASSERT_FALSE(r.samples.empty()) << m.what;
        EXPECT_EQ(r.atFullScale, 0u) << m.what << ": " << r.atFullScale << " samples at full scale (peak " << r.peak
                                     << ")";
        EXPECT_LT(r.peak, 1.f) << m.what;
        // The moment was heard, and at a real level: not silenced to pass.
        EXPECT_GT(r.peak, 0.3f) << m.what;
    }
}

TEST_F(MixOnDiskTest, TheLevelMusicAloneIsNeverTurnedDown) {
    Recording r = play({"the level music alone", {}}, 7.5); // one whole loop
    ASSERT_FALSE(r.samples.empty());
    EXPECT_GT(r.peak, 0.05f);
    EXPECT_EQ(r.limited, 0u) << "the limiter acted on the music alone: it would pump";
}
