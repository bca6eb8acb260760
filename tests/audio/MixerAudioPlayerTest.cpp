// The SDL2_mixer player under SDL's dummy audio driver: real decoding and mixing, no
// sound card. Sounds here are long or looped, so that none ends by itself while a case
// runs (the dummy device plays in real time).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "EngineTest.h"
#include "SoundFixtures.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerAudioPlayer.h"
#include "engine/base/FileUtils.h"

using namespace engine;

namespace {

// Plays generated sound files through the mixer backend and checks both the answers of the player
// and the state of the mixer. The fixture installs the backend once per case; the cases then ask
// for sounds through `audio`, the interface the game uses, and read ids, busy channels and volumes
// back through `mixer`, which is the same player seen from inside. Effects are followed by the id
// that playEffect returns, with 0 meaning that nothing plays, while music has no id and is a
// single stream. Cases that provoke a warning announce it with expectProblem first and clear the
// log just before a count that must cover one step only.
class MixerAudioTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio = AudioPlayer::getInstance();
        // Has to come before useMixerBackend, because SDL reads the driver name from the
        // environment when it opens audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sounds = tempDir() + "sounds/";
        FileUtils::getInstance().addSearchPath(sounds);
        audiotest::writeWavSeconds(sounds + "long.wav", 8000, 20.0);
        ASSERT_TRUE(audio->useMixerBackend()) << "the dummy audio device always opens";
        mixer = audio->mixer();
        ASSERT_NE(mixer, nullptr);
        // The channel-filling case below relies on this number: its 32s are written out, not asked
        // of the mixer.
        EXPECT_EQ(mixer->channelCount(), 32);
    }
    // The reset hook closes the device after each case.
    AudioPlayer* audio = nullptr; // the test's engine owner's, from SetUp
    // Borrowed from `audio`; null until SetUp has installed the mixer backend.
    MixerAudioPlayer* mixer = nullptr;
    std::string sounds;
};

TEST_F(MixerAudioTest, PlaysAGeneratedMp3AsEffectAndAsMusic) {
    // The MP3 is encoded while the case runs, so a machine without the encoder skips it instead of
    // failing.
    if (!audiotest::haveLame()) GTEST_SKIP() << "lame is not installed: no MP3 can be made for this case";
    audiotest::writeWavSeconds(sounds + "src.wav", 44100, 10.0);
    ASSERT_TRUE(audiotest::encodeMp3(sounds + "src.wav", sounds + "LEVEL SCREEN.mp3"));

    unsigned id = audio->playEffect("LEVEL SCREEN.mp3");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(mixer->isEffectActive(id));
    audio->stopEffect(id);
    EXPECT_FALSE(mixer->isEffectActive(id));

    audio->playBackgroundMusic("LEVEL SCREEN.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Started while the MP3 is still playing, so one piece of music replaces another without a
    // stop in between.
    audio->playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(logs().problems().empty());
}

TEST_F(MixerAudioTest, IdsStopOnlyTheirOwnSoundEvenAfterTheirChannelIsReused) {
    unsigned a = audio->playEffect("long.wav", true);
    unsigned b = audio->playEffect("long.wav", true);
    unsigned c = audio->playEffect("long.wav");
    EXPECT_EQ((std::set<unsigned>{a, b, c}).size(), 3u);
    EXPECT_EQ(mixer->busyChannelCount(), 3);

    audio->stopEffect(b);
    EXPECT_TRUE(mixer->isEffectActive(a));
    EXPECT_FALSE(mixer->isEffectActive(b));
    EXPECT_TRUE(mixer->isEffectActive(c));

    // The next sound takes b's channel; b's id must not stop it.
    unsigned d = audio->playEffect("long.wav", true);
    // Ids are not channel numbers: d gets a new id, so the late stop of b finds no sound. Neither
    // do 0 and an id never given out, and the count stays at three: a, c and d.
    EXPECT_NE(d, b);
    audio->stopEffect(b);
    audio->stopEffect(0);
    audio->stopEffect(987654);
    EXPECT_TRUE(mixer->isEffectActive(d));
    EXPECT_EQ(mixer->busyChannelCount(), 3);

    audio->stopAllEffects();
    EXPECT_EQ(mixer->busyChannelCount(), 0);
}

// The mixer's scale runs from 0 to 128, and an effect's value is its own gain times the effects
// volume times 128: 0.5 x 1 x 128 = 64, and later 1 x 0.25 x 128 = 32.
TEST_F(MixerAudioTest, VolumesReachTheMixerForPlayingAndLaterSounds) {
    audio->setEffectsVolume(0.f);
    unsigned half = audio->playEffect("long.wav", true, 1.f, 0.f, 0.5f);
    ASSERT_NE(half, 0u);
    EXPECT_EQ(mixer->effectMixerVolume(half), 0) << "started at volume 0, so silent";
    // The effect keeps its own gain of 0.5 even though it started at volume 0, so raising the
    // volume brings it to 64 and not to 128.
    audio->setEffectsVolume(1.f);
    EXPECT_EQ(mixer->effectMixerVolume(half), 64) << "gain 0.5 of full";
    // The 0.75 is the pan; the gain is left at its default of 1, and panning does not lower the
    // channel volume.
    unsigned full = audio->playEffect("long.wav", true, 1.f, 0.75f);
    EXPECT_EQ(mixer->effectMixerVolume(full), 128);
    audio->setEffectsVolume(0.25f);
    EXPECT_EQ(mixer->effectMixerVolume(full), 32);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.25f);

    audio->setBackgroundMusicVolume(0.f);
    audio->playBackgroundMusic("long.wav", true);
    EXPECT_EQ(mixer->musicMixerVolume(), 0);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(mixer->musicMixerVolume(), 64);
    // Values above 1 are clamped, so 3 gives the full 128.
    audio->setBackgroundMusicVolume(3.f);
    EXPECT_EQ(mixer->musicMixerVolume(), 128);
}

// Pausing acts on the effects that exist at that moment and is not a state that later ones
// inherit.
TEST_F(MixerAudioTest, PauseAllAndResumeAll) {
    unsigned a = audio->playEffect("long.wav", true);
    audio->pauseAllEffects();
    EXPECT_TRUE(mixer->isEffectPaused(a));
    unsigned b = audio->playEffect("long.wav");
    EXPECT_TRUE(mixer->isEffectActive(b));
    EXPECT_FALSE(mixer->isEffectPaused(b)) << "an effect started later plays";
    audio->resumeAllEffects();
    EXPECT_FALSE(mixer->isEffectPaused(a));
    EXPECT_TRUE(mixer->isEffectActive(a));
}

TEST_F(MixerAudioTest, ManyEffectsShareTheChannelsWithoutLeakingAny) {
    std::set<unsigned> ids;
    std::vector<unsigned> order;
    // The first 32 fill the channels; from the 33rd on, each new effect takes the channel of an
    // older unlooped one, so the count never passes 32.
    for (int i = 0; i < 300; ++i) {
        unsigned id = audio->playEffect("long.wav");
        ASSERT_NE(id, 0u) << "an unlooped effect makes room for a new one";
        ids.insert(id);
        order.push_back(id);
        ASSERT_LE(mixer->busyChannelCount(), 32);
    }
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_EQ(mixer->busyChannelCount(), 32);
    EXPECT_EQ(mixer->cachedEffectCount(), 1u) << "one decoded copy of the file";
    // The newest 32 play; stopping the older ids touches none of them.
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(mixer->isEffectActive(order[i]), i >= 300 - 32) << i;
    // These 268 ids belong to sounds already cut. Their channels now hold newer sounds, which must
    // go on playing.
    for (size_t i = 0; i < 300 - 32; ++i) audio->stopEffect(order[i]);
    EXPECT_EQ(mixer->busyChannelCount(), 32);

    // Looped effects are never cut: with every channel looping a new one is refused.
    audio->stopAllEffects();
    EXPECT_EQ(mixer->busyChannelCount(), 0);
    for (int i = 0; i < 32; ++i) ASSERT_NE(audio->playEffect("long.wav", true), 0u);
    expectProblem("every channel holds a looped effect");
    logs().clear();
    EXPECT_EQ(audio->playEffect("long.wav"), 0u);
    EXPECT_EQ(logs().count("every channel holds a looped effect"), 1u);
    audio->stopAllEffects();
    // The refusal does not last: once the channels are free, the same file plays again.
    EXPECT_NE(audio->playEffect("long.wav"), 0u);
}

TEST_F(MixerAudioTest, MissingOrGarbageFilesAreReportedAndPlayNothing) {
    for (const char* name : {"nothere.mp3", "junk.mp3", "nomusic.mp3", "junk2.mp3"})
        expectProblem(std::string("W/audio: cannot play \"") + name + "\": ");
    enginetest::writeFile(sounds + "junk.mp3", "not a sound, only some text to confuse the decoder");
    unsigned good = audio->playEffect("long.wav", true);
    audio->playBackgroundMusic("long.wav", true);
    for (const char* name : {"nothere.mp3", "junk.mp3"}) {
        SCOPED_TRACE(name);
        logs().clear();
        EXPECT_EQ(audio->playEffect(name), 0u);
        // The second try fails in the same way but adds no line, so a missing or broken effect
        // asked for repeatedly does not flood the log.
        EXPECT_EQ(audio->playEffect(name), 0u);
        ASSERT_EQ(logs().lines().size(), 1u);
        // The first letter picks the expected reason: "nothere.mp3" was never written, while
        // "junk.mp3" exists but cannot be decoded.
        EXPECT_EQ(logs().lines()[0],
                  std::string("W/audio: cannot play \"") + name + "\": " +
                      (name[0] == 'n' ? "file not found" : "not a playable sound (its format is not recognised)"));
        EXPECT_TRUE(mixer->isEffectActive(good));
    }
    logs().clear();
    audio->playBackgroundMusic("nomusic.mp3", true);
    // long.wav was playing as music until this call, so a request that fails still ends the
    // previous music.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(logs().lines().size(), 1u);
    enginetest::writeFile(sounds + "junk2.mp3", "more text that is not music");
    audio->playBackgroundMusic("junk2.mp3", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Only the looped effect from the start is left; none of the failed requests holds a channel.
    EXPECT_EQ(mixer->busyChannelCount(), 1);
}

TEST_F(MixerAudioTest, ACutFilePlaysWhatDecodesWithOneLineSayingSo) {
    expectProblem("\" is damaged (");
    audiotest::writeWavSeconds(sounds + "cut.wav", 8000, 20.0);
    // Keeps the 44-byte header, which still promises 20 s, and 80000 bytes of sound. At 8000
    // frames a second and 2 bytes a frame that is 80000 / 16000 = 5 s.
    std::filesystem::resize_file(sounds + "cut.wav", 44 + 80000); // 5 of its 20 s
    unsigned id = audio->playEffect("cut.wav", true);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(mixer->isEffectActive(id));
    audio->playBackgroundMusic("cut.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The file was used both as an effect and as music, yet its damage is reported only once.
    ASSERT_EQ(logs().lines().size(), 1u);
    EXPECT_EQ(logs().lines()[0], "W/audio: \"cut.wav\" is damaged (the file ends early: its header gives 20.00 s, the "
                                 "file holds 5.00 s); it plays the 5.00 s that decode");
}

} // namespace
