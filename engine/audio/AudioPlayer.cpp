#include "engine/audio/AudioPlayer.h"

#include "engine/audio/MixerAudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"

namespace engine {

AudioPlayer* AudioPlayer::getInstance() {
    static AudioPlayer instance;
    return &instance;
}

AudioPlayer::AudioPlayer() : _backend(std::make_unique<RecordingAudioPlayer>()) {}

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) { _backend->playBackgroundMusic(file, loop); }
void AudioPlayer::stopBackgroundMusic() { _backend->stopBackgroundMusic(); }
void AudioPlayer::pauseBackgroundMusic() { _backend->pauseBackgroundMusic(); }
void AudioPlayer::resumeBackgroundMusic() { _backend->resumeBackgroundMusic(); }
bool AudioPlayer::isBackgroundMusicPlaying() { return _backend->isBackgroundMusicPlaying(); }
void AudioPlayer::setBackgroundMusicVolume(float volume) { _backend->setBackgroundMusicVolume(volume); }
float AudioPlayer::getBackgroundMusicVolume() { return _backend->getBackgroundMusicVolume(); }

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    return _backend->playEffect(file, loop, pitch, pan, gain);
}
void AudioPlayer::stopEffect(unsigned id) { _backend->stopEffect(id); }
void AudioPlayer::stopAllEffects() { _backend->stopAllEffects(); }
void AudioPlayer::pauseAllEffects() { _backend->pauseAllEffects(); }
void AudioPlayer::resumeAllEffects() { _backend->resumeAllEffects(); }
void AudioPlayer::setEffectsVolume(float volume) { _backend->setEffectsVolume(volume); }
float AudioPlayer::getEffectsVolume() { return _backend->getEffectsVolume(); }
void AudioPlayer::preloadEffect(const std::string& file) { _backend->preloadEffect(file); }

RecordingAudioPlayer& AudioPlayer::useRecordingBackend() {
    // The old player goes first, so that a mixer closes its device before anything new.
    _backend.reset();
    auto recorder = std::make_unique<RecordingAudioPlayer>();
    RecordingAudioPlayer& ref = *recorder;
    _backend = std::move(recorder);
    return ref;
}

bool AudioPlayer::useMixerBackend(int channels) {
    _backend.reset();
#ifdef BRISELLA_WEB
    // The browser has no mixer: its player is installed with setBackend().
    (void)channels;
    _backend = std::make_unique<RecordingAudioPlayer>();
    return false;
#else
    auto mixer = MixerAudioPlayer::open(channels);
    if (!mixer) {
        _backend = std::make_unique<RecordingAudioPlayer>();
        return false;
    }
    _backend = std::move(mixer);
    return true;
#endif
}

void AudioPlayer::setBackend(std::unique_ptr<AudioBackend> backend) {
    _backend.reset();
    _backend = backend ? std::move(backend) : std::make_unique<RecordingAudioPlayer>();
}

RecordingAudioPlayer* AudioPlayer::recording() { return dynamic_cast<RecordingAudioPlayer*>(_backend.get()); }
#ifdef BRISELLA_WEB
MixerAudioPlayer* AudioPlayer::mixer() { return nullptr; }
#else
MixerAudioPlayer* AudioPlayer::mixer() { return dynamic_cast<MixerAudioPlayer*>(_backend.get()); }
#endif

} // namespace engine
