// The real player on SDL2_mixer: decodes MP3 and WAV and mixes the background music with
// many effects at once, for the windowed game.
//
// Effects: each plays on one of a fixed set of mixer channels. An id names a channel and
// the count of sounds started on it, so an id whose sound has ended or been replaced
// never touches the sound that plays there now. When every channel is busy the oldest
// unlooped effect makes room. Decoded effects stay cached for the player's life.
// Pitch is not supported by the mixer and is ignored; pan uses stereo panning; gain
// multiplies the effects volume. A peak limiter on the mixed output keeps any number of
// sounds at once under full scale (PeakLimiter.h).
//
// Lifetime: open() starts SDL's audio and opens the device (from any one thread, while
// no other thread starts or ends SDL); the destructor stops every sound and closes it
// again. One mixer player at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"

namespace engine {

class MixerAudioPlayer : public AudioBackend {
public:
    // Null, with one log line naming the reason, when SDL audio or the device fails.
    // With a list, its warnings go there instead of the log (the reason of a failure
    // last), for opening on a thread other than the engine's.
    static std::unique_ptr<MixerAudioPlayer> open(int channels = 32, std::vector<std::string>* warnings = nullptr);
    // SDL keeps state per thread (its error text) that only its own threads free; a thread
    // of ours that opened the player calls this before it ends.
    static void releaseThreadState();
    ~MixerAudioPlayer() override;
    MixerAudioPlayer(const MixerAudioPlayer&) = delete;
    MixerAudioPlayer& operator=(const MixerAudioPlayer&) = delete;

    const char* backendName() const override { return "mixer"; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() override;

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() override;
    void preloadEffect(const std::string& file) override;

    // ---- What the mixer is doing (for tests and diagnostics) ----
    int channelCount() const;
    // Channels with a sound on them, paused ones included.
    int busyChannelCount() const;
    // The id's sound is still on its channel (paused or not).
    bool isEffectActive(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    // The mixer's level for the id's channel, 0..128; -1 for an id that is not active.
    int effectMixerVolume(unsigned id) const;
    // The mixer's music level, 0..128.
    int musicMixerVolume() const;
    size_t cachedEffectCount() const;
    // Output frames the limiter has turned down since the device opened.
    uint64_t limitedFrameCount() const;
    // What the device is fed: samples a second, channels, and float or 16-bit samples.
    struct Output {
        int rate = 0;
        int channels = 0;
        bool isFloat = false;
    };
    Output output() const;

private:
    struct Impl;
    explicit MixerAudioPlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
