// The recording player: its call log, and its model of what plays as the engine clock
// moves on frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "EngineTest.h"
#include "SoundFixtures.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

// The fixture writes three mono 8 kHz files afresh for each test. A step moves the engine clock by
// 1/60 s, so tap.wav (0.51 s) ends between steps 30 and 31, and voice.wav (2.01 s) between steps
// 120 and 121. Keeping both lengths off a whole step stops rounding from deciding when a sound
// ends.
class RecordingAudioTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // The base class goes first: the player and the temporary folder used below come from it.
        EngineTest::SetUp();
        audio = AudioPlayer::getInstance();
        sounds = tempDir() + "sounds/";
        // With the folder on the search path, tests play files by bare name, and the call log
        // shows that same bare name.
        FileUtils::getInstance().addSearchPath(sounds);
        audiotest::writeWavSeconds(sounds + "tap.wav", 8000, 0.51);
        audiotest::writeWavSeconds(sounds + "voice.wav", 8000, 2.01);
        audiotest::writeWavSeconds(sounds + "loop.wav", 8000, 0.3);
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on to use a
        // null rec.
        rec = audio->recording();
        ASSERT_NE(rec, nullptr) << "the recording player is the default";
    }
    AudioPlayer* audio = nullptr; // the test's engine owner's, from SetUp
    RecordingAudioPlayer* rec = nullptr;
    std::string sounds;
};

// The expected list holds every call made through audio, getters too, so a call added here needs
// its own entry. Questions put to rec leave no trace in the log. The literal ids 1 and 2 rely on a
// player that has started nothing before this test.
TEST_F(RecordingAudioTest, LogsEveryCallInOrderWithItsArgumentsAndAnswers) {
    audio->setEffectsVolume(0.5f);
    unsigned a = audio->playEffect("tap.wav");
    unsigned b = audio->playEffect("voice.wav", true, 1.5f, -0.25f, 0.75f);
    audio->stopEffect(a);
    audio->playBackgroundMusic("voice.wav", true);
    audio->setBackgroundMusicVolume(0.f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->preloadEffect("loop.wav");
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    audio->stopBackgroundMusic();

    EXPECT_EQ(rec->callLog(), (std::vector<std::string>{
                                  "setEffectsVolume(0.5)",
                                  "playEffect(\"tap.wav\", loop=0, pitch=1, pan=0, gain=1) -> 1",
                                  "playEffect(\"voice.wav\", loop=1, pitch=1.5, pan=-0.25, gain=0.75) -> 2",
                                  "stopEffect(1)",
                                  "playBackgroundMusic(\"voice.wav\", loop=1)",
                                  "setBackgroundMusicVolume(0)",
                                  "isBackgroundMusicPlaying() -> 1",
                                  "pauseAllEffects()",
                                  "resumeAllEffects()",
                                  "stopAllEffects()",
                                  "preloadEffect(\"loop.wav\")",
                                  "getEffectsVolume() -> 0.5",
                                  "stopBackgroundMusic()",
                              }));
    // The same calls can also be read field by field, which spares a test from matching the
    // formatted text and its number format.
    auto plays = rec->callsTo("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].file, "voice.wav");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_FLOAT_EQ(plays[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(plays[1].pan, -0.25f);
    EXPECT_FLOAT_EQ(plays[1].gain, 0.75f);
    EXPECT_EQ(plays[1].id, b);

    // Calls carry the engine time they were made at.
    step(30);
    // With nothing left to stop, the call is still logged. Its time is that of the 30 steps above:
    // 30 / 60 = 0.5 s.
    audio->stopAllEffects();
    EXPECT_NEAR(rec->calls().back().time, 0.5, 1e-6);
    EXPECT_TRUE(logs().problems().empty());
}

TEST_F(RecordingAudioTest, EffectIdsAreDistinctAndStoppingOneLeavesTheOthers) {
    unsigned a = audio->playEffect("voice.wav");
    unsigned b = audio->playEffect("voice.wav");
    unsigned c = audio->playEffect("tap.wav");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);

    audio->stopEffect(b);
    EXPECT_TRUE(rec->isEffectPlaying(a));
    EXPECT_FALSE(rec->isEffectActive(b));
    EXPECT_TRUE(rec->isEffectPlaying(c));
    // The files come in the order they were started, so taking out b leaves a's voice.wav ahead of
    // c's tap.wav.
    EXPECT_EQ(rec->playingEffectFiles(), (std::vector<std::string>{"voice.wav", "tap.wav"}));

    // Stale, unknown and zero ids do nothing; ids are not handed out again.
    audio->stopEffect(b);
    audio->stopEffect(0);
    audio->stopEffect(12345);
    EXPECT_EQ(rec->activeEffects().size(), 2u);
    // If b's number were reused here, a caller still holding the old id would stop the wrong
    // sound.
    unsigned d = audio->playEffect("tap.wav");
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
}

// The pause is taken 15 steps in, at 0.25 s of 0.51 s. The 600 steps that follow are 10 s, many
// times what is left, so a position that still moved would end the sound. After the resume 0.26 s
// remain, or 15.6 steps: it is active after 15 more and gone after the 16th.
TEST_F(RecordingAudioTest, PauseAllFreezesEffectsAndResumeAllLetsThemFinish) {
    unsigned tap = audio->playEffect("tap.wav"); // 0.51 s
    step(15);
    audio->pauseAllEffects();
    EXPECT_TRUE(rec->isEffectPaused(tap));
    EXPECT_EQ(rec->effectiveEffectVolume(tap), 0.f);
    step(600);
    // This has to be an ASSERT, because the next check dereferences the entry for this id.
    ASSERT_TRUE(rec->isEffectActive(tap)) << "a paused sound does not run out";
    EXPECT_NEAR(rec->effect(tap)->position, 0.25, 1e-4);

    // An effect started while the others are paused plays.
    unsigned later = audio->playEffect("voice.wav");
    // Pausing acts on the effects active at that moment; it is not a mode that later ones start
    // in.
    EXPECT_TRUE(rec->isEffectPlaying(later));

    audio->resumeAllEffects();
    EXPECT_TRUE(rec->isEffectPlaying(tap));
    step(15);
    EXPECT_TRUE(rec->isEffectActive(tap));
    step(1);
    EXPECT_FALSE(rec->isEffectActive(tap)) << "0.26 s were left after the pause";

    // Looped, so that it cannot end by itself; the voice.wav started above is still active too,
    // and one call must clear both.
    audio->playEffect("tap.wav", true);
    audio->stopAllEffects();
    EXPECT_TRUE(rec->activeEffects().empty());
}

// What is heard of an effect is its own gain times the shared effects volume, worked out anew
// whenever it is asked for. The first effect starts with gain 0.5 at volume 0 and gives 0; raising
// the volume to 0.8 gives 0.5 * 0.8 = 0.4 without starting it again.
TEST_F(RecordingAudioTest, VolumesActOnWhatPlaysAndOnWhatStartsLater) {
    audio->setEffectsVolume(0.f);
    unsigned quiet = audio->playEffect("voice.wav", false, 1.f, 0.f, 0.5f);
    // Volume 0 is no reason to refuse a sound: it gets a real id and runs on silently.
    ASSERT_NE(quiet, 0u);
    EXPECT_TRUE(rec->isEffectPlaying(quiet));
    EXPECT_FALSE(rec->isEffectAudible(quiet)) << "started at volume 0, so silent";
    step(30);
    EXPECT_FALSE(rec->isEffectAudible(quiet));

    audio->setEffectsVolume(0.8f);
    EXPECT_FLOAT_EQ(rec->effectiveEffectVolume(quiet), 0.4f) << "heard from the moment the volume is raised";
    unsigned full = audio->playEffect("tap.wav");
    EXPECT_FLOAT_EQ(rec->effectiveEffectVolume(full), 0.8f);

    audio->playBackgroundMusic("voice.wav", true);
    audio->setBackgroundMusicVolume(0.f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "silent music still plays";
    EXPECT_EQ(rec->effectiveMusicVolume(), 0.f);
    // The music volume belongs to the player and not to the track, so replacing the track while
    // muted must not bring the sound back.
    audio->playBackgroundMusic("tap.wav", true);
    EXPECT_EQ(rec->effectiveMusicVolume(), 0.f) << "new music keeps the volume";
    audio->setBackgroundMusicVolume(1.f);
    EXPECT_FLOAT_EQ(rec->effectiveMusicVolume(), 1.f);
}

TEST_F(RecordingAudioTest, VolumesAreClampedToZeroToOne) {
    // NaN compares false with both bounds, so an ordinary clamp can hand it straight back; here it
    // has to end up as 0. The kept values are exact in binary, which is why the checks below can
    // use plain equality.
    struct Case {
        float given, kept;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.f}, {-0.5f, 0.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        audio->setEffectsVolume(c.given);
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_EQ(audio->getEffectsVolume(), c.kept);
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.kept);
    }
}

TEST_F(RecordingAudioTest, SoundsEndByThemselvesAfterTheLengthOfTheirFile) {
    // Each length ends partway through a step. The stereo file has 27783 / 22050 = 1.26 s, or 75.6
    // steps, so it plays after 75 and is gone after 76. Its two channels also show that length is
    // counted in frames: counting single samples would double it to 2.52 s.
    struct Case {
        const char* name;
        int rate, channels, frames;
        int lastFrameHeard; // the length falls between this frame and the next
    } cases[] = {
        {"short.wav", 8000, 1, 840, 6},      // 0.105 s
        {"stereo.wav", 22050, 2, 27783, 75}, // 1.26 s
        {"tap2.wav", 44100, 1, 22491, 30},   // 0.51 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audiotest::writeWav(sounds + c.name, c.rate, c.channels, c.frames);
        unsigned id = audio->playEffect(c.name);
        ASSERT_NE(id, 0u);
        EXPECT_NEAR(rec->effect(id)->duration, double(c.frames) / c.rate, 1e-9);
        step(c.lastFrameHeard);
        EXPECT_TRUE(rec->isEffectPlaying(id));
        step(1);
        EXPECT_FALSE(rec->isEffectActive(id));
        // Each case starts from silence, because the sound before it has ended by itself.
        EXPECT_TRUE(rec->playingEffectFiles().empty());
    }
}

TEST_F(RecordingAudioTest, Mp3LengthIsReadFromTheFile) {
    if (!audiotest::haveLame()) GTEST_SKIP() << "lame is not installed: no MP3 can be made for this case";
    audiotest::writeWavSeconds(sounds + "src.wav", 44100, 0.51);
    // The space in the file name is deliberate cover: it has to survive the encoder's command
    // line, the file search and the call log.
    ASSERT_TRUE(audiotest::encodeMp3(sounds + "src.wav", sounds + "Sparkle 2.mp3"));
    unsigned id = audio->playEffect("Sparkle 2.mp3");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(rec->calls().back().text, "playEffect(\"Sparkle 2.mp3\", loop=0, pitch=1, pan=0, gain=1) -> 1");
    // The encoder's padding is one MP3 frame at most (26 ms).
    EXPECT_NEAR(rec->effect(id)->duration, 0.51, 0.027);
    // After 29 steps the clock has moved 0.483 s, short of the 0.51 s source. Four more make 0.55
    // s, beyond the 0.537 s that the tolerance above allows at most.
    step(29);
    EXPECT_TRUE(rec->isEffectPlaying(id));
    step(4);
    EXPECT_FALSE(rec->isEffectActive(id));
}

TEST_F(RecordingAudioTest, ALoopedEffectPlaysUntilStopped) {
    unsigned id = audio->playEffect("loop.wav", true); // 0.3 s
    // Ten seconds are over 33 passes through the file. The position checked below is the place
    // within the current pass, so it stays under 0.3 however long the loop has run.
    stepSeconds(10.0);
    ASSERT_TRUE(rec->isEffectPlaying(id));
    EXPECT_LT(rec->effect(id)->position, 0.3);
    audio->stopEffect(id);
    EXPECT_FALSE(rec->isEffectActive(id));
}

TEST_F(RecordingAudioTest, MusicLoopsOrEndsAndIsReplacedAndStopped) {
    audio->playBackgroundMusic("loop.wav", true);
    stepSeconds(5.0);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(rec->musicFile(), "loop.wav");

    // Pausing the music holds its place.
    double at = rec->music().position;
    audio->pauseBackgroundMusic();
    // Paused music answers that it is not playing although it keeps its track and position, unlike
    // music muted by volume 0.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    step(7);
    EXPECT_DOUBLE_EQ(rec->music().position, at);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // Unlooped music plays once, replacing what played.
    audio->playBackgroundMusic("tap.wav");
    EXPECT_EQ(rec->musicFile(), "tap.wav");
    step(30);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    step(1);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Music that runs out clears its file name, so an ended track cannot be mistaken for a paused
    // one.
    EXPECT_EQ(rec->musicFile(), "");

    audio->playBackgroundMusic("voice.wav", true);
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(rec->music().loaded);
}

// Going to the background pauses the director, pauses the effects and mutes both
// volumes; the music goes on silently. Coming back restores what the switches allow.
TEST_F(RecordingAudioTest, APausedDirectorFreezesEveryThingThatPlays) {
    // Music and effect use the same unlooped file and start together, so both stand at 0.25 s when
    // the director pauses and both have 0.26 s to go.
    audio->playBackgroundMusic("tap.wav");
    unsigned voice = audio->playEffect("tap.wav");
    step(15);

    Director::getInstance()->pause();
    audio->pauseAllEffects();
    audio->setEffectsVolume(0.f);
    audio->setBackgroundMusicVolume(0.f);
    step(600);
    // The music was never paused itself, only the clock that moves it, so it still counts as
    // playing after 600 steps.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(rec->effectiveMusicVolume(), 0.f);
    ASSERT_TRUE(rec->isEffectPaused(voice));
    EXPECT_NEAR(rec->music().position, 0.25, 1e-4) << "the engine clock stood still";

    Director::getInstance()->resume();
    audio->resumeAllEffects();
    audio->setEffectsVolume(1.f); // the voice switch is on, the music switch off
    EXPECT_FLOAT_EQ(rec->effectiveEffectVolume(voice), 1.f);
    EXPECT_EQ(rec->effectiveMusicVolume(), 0.f);
    // 16 steps bring both to about 0.517 s, past the 0.51 s end. The music ends on time too,
    // though its volume is still 0.
    step(16);
    EXPECT_FALSE(rec->isEffectActive(voice));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// The model must add up clock differences and cope with a clock that goes back. Here the clock
// falls from 0.33 s to 0 at the restart; the position must neither drop nor leap, but go on from
// 1/3 by 10 / 60 to 0.5. The player and the effect's id stay good across the restart.
TEST_F(RecordingAudioTest, ANewEngineClockDoesNotJumpTheModel) {
    unsigned id = audio->playEffect("tap.wav");
    step(20);
    EXPECT_NEAR(rec->effect(id)->position, 1.0 / 3, 1e-4);
    restartHost(_options); // a fresh director, whose clock starts again at 0
    step(10);
    ASSERT_TRUE(rec->isEffectPlaying(id));
    EXPECT_NEAR(rec->effect(id)->position, 0.5, 1e-4);
}

TEST_F(RecordingAudioTest, MissingOrUndecodableFilesAreReportedOnceAndPlayNothing) {
    enginetest::writeFile(sounds + "junk.mp3", "this is no sound at all, only text");
    // The lengths given here and for cut.wav are needed because the literals hold zero bytes, at
    // which a plain conversion to std::string would stop.
    enginetest::writeFile(sounds + "noframes.mp3",
                          std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(600, '\x5a'));
    enginetest::writeFile(sounds + "empty.wav", "");
    enginetest::writeFile(sounds + "cut.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    // A header that promises a second of sound and nothing after it.
    audiotest::writeWavSeconds(sounds + "hollow.wav", 8000, 1.0);
    // 44 bytes is exactly the header that writeWav writes, so not one sample is left.
    std::filesystem::resize_file(sounds + "hollow.wav", 44);
    struct Case {
        const char* name;
        const char* line; // the whole line, or its start when it ends in "("
    } cases[] = {
        {"nothere.mp3", "W/audio: cannot play \"nothere.mp3\": file not found"},
        {"junk.mp3", "W/audio: cannot play \"junk.mp3\": not a playable sound (its format is not recognised)"},
        {"noframes.mp3",
         "W/audio: cannot play \"noframes.mp3\": not a playable sound (no MPEG audio frame in it decodes)"},
        {"empty.wav", "W/audio: cannot play \"empty.wav\": not a playable sound (the file is empty)"},
        {"cut.wav", "W/audio: cannot play \"cut.wav\": not a playable sound ("}, // libsndfile's own words
        {"hollow.wav",
         "W/audio: cannot play \"hollow.wav\": not a playable sound (the file ends after its header, with no sound data)"},
    };
    // A looped effect and looped music run through all the cases, to show that a failed play or
    // preload disturbs nothing else.
    unsigned good = audio->playEffect("voice.wav", true);
    audio->playBackgroundMusic("voice.wav", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectProblem(c.line);
        // Cleared for each file, so the count below covers just its own three attempts: play,
        // preload and looped play. Only the first may log a line.
        logs().clear();
        EXPECT_EQ(audio->playEffect(c.name), 0u);
        audio->preloadEffect(c.name);
        EXPECT_EQ(audio->playEffect(c.name, true), 0u);
        ASSERT_EQ(logs().lines().size(), 1u) << "one line per file";
        if (std::string(c.line).back() == '(') EXPECT_EQ(logs().lines()[0].rfind(c.line, 0), 0u) << logs().lines()[0];
        else EXPECT_EQ(logs().lines()[0], c.line);
        EXPECT_EQ(logs().count("does not exist"), 0u) << "the file is there";
        // A failed play is logged like any other, with 0 as its answer.
        EXPECT_EQ(rec->calls().back().text,
                  std::string("playEffect(\"") + c.name + "\", loop=1, pitch=1, pan=0, gain=1) -> 0");
        EXPECT_TRUE(rec->isEffectPlaying(good));
        EXPECT_EQ(rec->activeEffects().size(), 1u);
    }
    // Music that cannot play still stops the old music.
    audio->playBackgroundMusic("junk.mp3", true);
    // The old track goes even though nothing replaces it, while the looped effect plays on.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    step(60);
    EXPECT_TRUE(rec->isEffectPlaying(good));
}

TEST_F(RecordingAudioTest, ACutFilePlaysWhatDecodesWithOneLineSayingSo) {
    expectProblem("\" is damaged (");
    // A voice cut in the middle of its copy: the header still gives the whole length.
    audiotest::writeWavSeconds(sounds + "cut voice.wav", 8000, 1.0);
    // 8000 bytes are 4000 samples of two bytes, which at 8000 Hz last 0.50 s against the 1.00 s in
    // the header.
    std::filesystem::resize_file(sounds + "cut voice.wav", 44 + 8000); // half of its 16000 bytes of sound
    struct Case {
        std::string name;
        std::string line;
        double seconds;
    };
    std::vector<Case> cases = {
        {"cut voice.wav",
         "W/audio: \"cut voice.wav\" is damaged (the file ends early: its header gives 1.00 s, the file holds 0.50 s); "
         "it plays the 0.50 s that decode",
         0.5},
    };
    // Without lame the WAV case still runs, so this test is not skipped as a whole.
    if (audiotest::haveLame()) {
        // The encoder's header gives the length; half the file decodes about half of it.
        audiotest::writeWavSeconds(sounds + "src.wav", 44100, 2.0);
        ASSERT_TRUE(audiotest::encodeMp3(sounds + "src.wav", sounds + "cut voice.mp3"));
        std::filesystem::resize_file(sounds + "cut voice.mp3",
                                     std::filesystem::file_size(sounds + "cut voice.mp3") / 2);
        cases.push_back({"cut voice.mp3", "W/audio: \"cut voice.mp3\" is damaged (it decodes ", 1.0});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs().clear();
        unsigned id = audio->playEffect(c.name);
        ASSERT_NE(id, 0u);
        audio->playEffect(c.name);
        ASSERT_EQ(logs().lines().size(), 1u) << "one line per file";
        // Compared as a prefix, because the MP3 line goes on with figures that depend on the
        // encoder.
        EXPECT_EQ(logs().lines()[0].rfind(c.line, 0), 0u) << logs().lines()[0];
        // The model's length is what decodes and not what the header claims, so the sound ends
        // when its data does.
        EXPECT_NEAR(rec->effect(id)->duration, c.seconds, 0.1);
        audio->stopAllEffects();
    }
}

} // namespace

namespace {

// A file is found in the language's folder first, then as named; the call keeps the name
// the game asked for and says where the file was found.
TEST_F(RecordingAudioTest, AFileIsFoundInTheLanguagesFolderFirst) {
    std::filesystem::create_directories(sounds + "fr");
    audiotest::writeWavSeconds(sounds + "fr/voice.wav", 8000, 1.01); // the French one is shorter
    static std::string folder;                                       // outlives the test, as the player's provider may
    // The provider is asked again at each lookup: changing folder between cases is enough to
    // switch language. It captures nothing, since a static needs no capture.
    AudioPlayer::setLanguageFolderProvider([] { return folder; });
    struct Case {
        const char* language;
        const char* file;
        const char* foundAt; // under the sounds folder
        double seconds;
    };
    const Case cases[] = {
        {"fr", "voice.wav", "fr/voice.wav", 1.01}, // the language's own
        {"fr", "tap.wav", "tap.wav", 0.51},        // none in French: the pack's
        {"de", "voice.wav", "voice.wav", 2.01},    // no German folder at all
        {"", "voice.wav", "voice.wav", 2.01},      // no language
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.file);
        folder = c.language;
        // Effects and log are emptied for each case, so that the one active effect and the three
        // calls counted below are this case's own.
        audio->stopAllEffects();
        rec->clearCalls();
        const unsigned id = audio->playEffect(c.file);
        audio->preloadEffect(c.file);
        audio->playBackgroundMusic(c.file, false);
        ASSERT_EQ(rec->calls().size(), 3u);
        for (const AudioCall& call : rec->calls()) {
            EXPECT_EQ(call.file, c.file) << call.method;
            EXPECT_EQ(call.path, sounds + c.foundAt) << call.method;
        }
        // The answer is relative to the search path, unlike the full path in the log.
        EXPECT_EQ(AudioPlayer::localizedFile(c.file), std::string(c.foundAt));
        ASSERT_EQ(rec->activeEffects().size(), 1u);
        EXPECT_EQ(rec->activeEffects()[0].id, id);
        EXPECT_NEAR(rec->activeEffects()[0].duration, c.seconds, 0.01);
        EXPECT_EQ(rec->music().fullPath, sounds + c.foundAt);
    }
    // A name found nowhere is reported by the name the game asked for, with no path.
    folder = "fr";
    rec->clearCalls();
    expectProblem("W/audio: cannot play \"none.wav\": file not found");
    EXPECT_EQ(audio->playEffect("none.wav"), 0u);
    EXPECT_EQ(rec->calls().at(0).path, "");
    EXPECT_EQ(logs().count("cannot play \"none.wav\": file not found"), 1u);
    // The provider is static and would reach into later tests. folder still says "fr" here, so
    // getting the plain name back shows that the provider is really gone.
    AudioPlayer::setLanguageFolderProvider(nullptr);
    EXPECT_EQ(AudioPlayer::localizedFile("voice.wav"), "voice.wav");
}

} // namespace
