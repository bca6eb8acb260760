// The recording player, the default for tests and headless runs: it plays nothing, but
// keeps an ordered log of every call and a model of what would be heard now.
//
// Time: the model runs on the engine clock (the scheduler's time), read whenever the
// player is called or queried, so it needs no per-frame hook. That clock stands still
// while the director is paused, so paused games freeze their sounds too. Each sound ends
// by itself after the length read from its file (pitch does not change the length); a
// looped one wraps around until stopped; paused sounds do not move on. When the director
// is replaced, the time since the model last looked at the old clock is not counted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundFile.h"

namespace engine {

// One call to the player, with its arguments and its answer.
struct AudioCall {
    std::string method; // "playEffect", "setEffectsVolume", ...
    std::string file;   // for calls that name a file, as the game named it
    std::string path;   // the full path that file was found at (its language's, if any); "" when not found
    bool loop = false;
    float pitch = 1.f, pan = 0.f, gain = 1.f;
    float volume = 0.f;  // the argument of set*Volume, the answer of get*Volume
    unsigned id = 0;     // the answer of playEffect, the argument of stopEffect
    bool answer = false; // the answer of isBackgroundMusicPlaying
    double time = 0;     // engine time of the call
    // e.g. playEffect("Sparkle 2.mp3", loop=0, pitch=1, pan=0, gain=1) -> 3
    std::string text;
};

// An effect that has started and has neither ended nor been stopped.
struct EffectState {
    unsigned id = 0;
    std::string file;     // as the game named it
    std::string fullPath; // as it was found
    bool loop = false;
    float pitch = 1.f, pan = 0.f, gain = 1.f;
    double duration = 0; // seconds, from the file
    double position = 0; // seconds into the sound
    bool paused = false;
    double startTime = 0; // engine time
};

struct MusicState {
    bool loaded = false; // started and not stopped or ended (it may be paused)
    std::string file;
    std::string fullPath;
    bool loop = false;
    double duration = 0;
    double position = 0;
    bool paused = false;
};

class RecordingAudioPlayer : public AudioBackend {
public:
    RecordingAudioPlayer();
    const char* backendName() const override { return "recording"; }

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

    // ---- The call log (queries below are not logged) ----
    const std::vector<AudioCall>& calls() const { return _calls; }
    // The readable lines, in order.
    std::vector<std::string> callLog() const;
    // Calls of that method.
    std::vector<AudioCall> callsTo(const std::string& method) const;
    void clearCalls() { _calls.clear(); }

    // ---- What plays now (brought up to the engine clock first) ----
    // Effects started and not yet ended or stopped, paused ones included, oldest first.
    std::vector<EffectState> activeEffects();
    std::optional<EffectState> effect(unsigned id);
    bool isEffectActive(unsigned id) { return effect(id).has_value(); }
    bool isEffectPlaying(unsigned id); // active and not paused
    bool isEffectPaused(unsigned id);
    // Files of the active effects that are not paused, oldest first.
    std::vector<std::string> playingEffectFiles();
    // Effects volume times gain, for an active unpaused effect; else 0.
    float effectiveEffectVolume(unsigned id);
    bool isEffectAudible(unsigned id) { return effectiveEffectVolume(id) > 0.f; }

    MusicState music();
    // The file of the loaded music, or "" when none.
    std::string musicFile();
    // The music volume while music plays unpaused; else 0.
    float effectiveMusicVolume();

    // The engine clock by default; a test of the model alone may drive its own.
    void setClock(std::function<double()> clock);

private:
    void advance();
    double now();
    AudioCall& record(AudioCall call);
    // Resolves and measures the file; nothing (and one log line) when it cannot play.
    std::optional<std::pair<std::string, double>> open(const std::string& file);

    std::vector<AudioCall> _calls;
    std::vector<EffectState> _effects;
    MusicState _music;
    float _musicVolume = 1.f;
    float _effectsVolume = 1.f;
    unsigned _lastId = 0;
    double _lastTime = 0;
    std::function<double()> _clock;
    const void* _clockSource = nullptr;                 // the clock whose time was read last
    std::unordered_map<std::string, double> _durations; // by full path
    SoundFaultLog _faults;
};

} // namespace engine
