// The player for the browser, on Web Audio: files are read from the preloaded pack and
// decoded by the browser (decodeAudioData); music loops through one source, effects play
// on sources of their own, each with its gain and stereo pan; pitch sets the playback rate.
// Browsers start an audio context suspended: it is resumed on the page's first touch,
// click or key, and sounds started before that are heard from then on.
//
// Decoding is asynchronous: a sound asked for while its file decodes starts once it is
// decoded (unless it was stopped meanwhile). A file that is missing or does not decode
// writes one line naming it, once per file.
#pragma once

#include <set>
#include <string>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundFile.h"

namespace engine {

class WebAudioPlayer : public AudioBackend {
public:
    WebAudioPlayer();
    ~WebAudioPlayer() override;
    const char* backendName() const override { return "webaudio"; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() override { return _musicVolume; }

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() override { return _effectsVolume; }
    void preloadEffect(const std::string& file) override;

    // The page is away (hidden) or back: as a device does with an app in the background,
    // all sound stops where it is and goes on from there when the page is shown again.
    void setPageAway(bool away);

    // The browser reports a file it could not decode (called from the page's script).
    void reportUndecodable(const std::string& file, const std::string& reason);

private:
    // Hands the file's bytes to the browser once; false (reported) when it is missing.
    bool load(const std::string& file);

    std::set<std::string> _loaded;
    SoundFaultLog _faults;
    float _musicVolume = 1.f, _effectsVolume = 1.f;
    bool _musicLoaded = false, _musicPaused = false;
    unsigned _nextId = 1;
};

} // namespace engine
