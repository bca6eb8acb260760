/*
 * Plays music and effects through SDL2_mixer. A file name is resolved to a full path in the
 * player's language, checked with the engine's own sound reader and only then given to the mixer;
 * decoded effects stay cached by path until the player goes. An effect's id combines its channel
 * with a count of the sounds started there, so an id stops matching once its channel has ended or
 * been reused. Volumes are kept here as floats and turned into mixer levels whenever they change.
 * The mixed output passes through a peak limiter in a callback of the mixer, which must be removed
 * before the limiter is destroyed.
 */
#include "engine/audio/MixerAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/PeakLimiter.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Rounds to the mixer's whole steps of 0 to 128: 0.5 gives 64, and anything above 1 gives 128.
int mixerLevel(float volume) { return static_cast<int>(std::lround(clampVolume(volume) * MIX_MAX_VOLUME)); }

} // namespace

struct MixerAudioPlayer::Impl {
    // The index in channels is the mixer's own channel number.
    struct Channel {
        unsigned generation = 0; // sounds started on this channel so far
        bool loop = false;
        float gain = 1.f;
        uint64_t started = 0; // order of starting, to find the oldest
    };
    std::vector<Channel> channels;
    std::unordered_map<std::string, Mix_Chunk*> chunks; // by full path; null: failed to decode
    Mix_Music* music = nullptr;
    float musicVolume = 1.f;
    float effectsVolume = 1.f;
    uint64_t startCount = 0;
    SoundFaultLog faults;
    bool reportedFull = false;
    std::unique_ptr<PeakLimiter> limiter; // on the mixed output; null if it is not float
    int outputChannels = 2;

    unsigned maxGeneration() const { return (UINT_MAX - 1) / static_cast<unsigned>(channels.size()); }
    // Channel 3 of 32 at generation 2 gives 2 * 32 + 3 + 1 = 68. The 1 is added because 0 stands
    // for no effect.
    unsigned idFor(int ch) const {
        return channels[ch].generation * static_cast<unsigned>(channels.size()) + static_cast<unsigned>(ch) + 1;
    }
    // The channel an id still owns, or -1.
    int channelOf(unsigned id) const {
        if (id == 0 || channels.empty()) return -1;
        unsigned n = static_cast<unsigned>(channels.size());
        int ch = static_cast<int>((id - 1) % n);
        // Undoes idFor(): for 68 of 32 channels, 67 % 32 is channel 3 and 67 / 32 is generation 2.
        // If channel 3 has since started another sound its generation is 3, and the old id gives
        // -1, so it cannot stop the newer sound.
        if ((id - 1) / n != channels[ch].generation || !Mix_Playing(ch)) return -1;
        return ch;
    }
    // Clamped after multiplying: an effects volume of 0.5 with a gain of 4 gives 2, which plays at
    // full level. A gain above 1 can thus make up for a lowered volume but not pass the maximum.
    void applyVolume(int ch) { Mix_Volume(ch, mixerLevel(effectsVolume * channels[ch].gain)); }

    // The full path of a file that decodes, or "" (reported once).
    std::string playablePath(const std::string& file) {
        std::string path = FileUtils::getInstance().fullPathForFilename(AudioPlayer::localizedFile(file));
        if (path.empty()) {
            // Reports carry the name the game asked for, not the localized path.
            faults.report(file, "file not found");
            return path;
        }
        // Checked with the same reader as the recording player, so both agree on what
        // plays, and the mixer's decoders never see garbage.
        std::string error;
        auto info = probeSound(path, error);
        if (!info) {
            faults.report(file, "not a playable sound (" + error + ")");
            return {};
        }
        // Damage is reported but does not stop the file from playing.
        if (!info->damage.empty()) faults.reportDamaged(file, *info);
        return path;
    }

    // Looks in the cache before the file is checked, so a cached sound costs neither a probe nor a
    // decode. The path is worked out anew on each call, so after a change of language the same
    // name can lead to another entry.
    Mix_Chunk* chunkFor(const std::string& file) {
        std::string path = FileUtils::getInstance().fullPathForFilename(AudioPlayer::localizedFile(file));
        auto it = chunks.find(path);
        if (!path.empty() && it != chunks.end()) return it->second;
        path = playablePath(file);
        // Nothing is cached for a file that is missing or fails the check, so the next call looks
        // at it again.
        if (path.empty()) return nullptr;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) faults.report(file, std::string("not a playable sound (") + Mix_GetError() + ")");
        // A null is stored as well; the lookup above then returns it, and the mixer does not try
        // the file a second time.
        chunks[path] = chunk;
        return chunk;
    }

    // A free channel, else the oldest unlooped one (stopped to make room), else -1.
    int pickChannel() {
        int oldest = -1;
        for (int ch = 0; ch < static_cast<int>(channels.size()); ++ch) {
            if (!Mix_Playing(ch)) return ch;
            // With every channel busy and start numbers 7 (looped), 9 and 12, the one with 9 is
            // chosen.
            if (!channels[ch].loop && (oldest < 0 || channels[ch].started < channels[oldest].started)) oldest = ch;
        }
        // Halting ends the effect, so its id no longer finds a channel.
        if (oldest >= 0) Mix_HaltChannel(oldest);
        return oldest;
    }

    // The null at the end makes a second call harmless, so stopping, replacing and destroying can
    // all go through here.
    void freeMusic() {
        if (!music) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
};

std::unique_ptr<MixerAudioPlayer> MixerAudioPlayer::open(int channels, std::vector<std::string>* warnings) {
    // A failure is "no sound: ..." in the log, or just its reason in the caller's list.
    auto warn = [warnings](bool failure, const std::string& what) {
        if (warnings) warnings->push_back(what);
        else logWithTag(LogPriority::Warn, "audio", "%s%s", failure ? "no sound: " : "", what.c_str());
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warn(true, std::string("SDL audio does not start (") + SDL_GetError() + ")");
        return nullptr;
    }
    // WAV is built in; MP3 needs its decoder, which is loaded here.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        warn(false, std::string("MP3 decoding is not available (") + Mix_GetError() + ")");
    // The mixer adds float samples without clamping them, so the limiter on its output sees
    // the true sum of many sounds and brings it under full scale before the device's format.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        // The text is built before Mix_Quit(), while the mixer's error is still the one from
        // opening. What was started above is then undone in reverse order.
        warn(true, std::string("the audio device does not open (") + Mix_GetError() + ")");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    int count = Mix_AllocateChannels(channels > 0 ? channels : 32);
    // At least one entry even if the mixer grants none, because the id arithmetic divides by the
    // size.
    impl->channels.resize(static_cast<size_t>(count > 0 ? count : 1));
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    for (int ch = 0; ch < static_cast<int>(impl->channels.size()); ++ch) impl->applyVolume(ch);
    int rate = 0, outChannels = 0;
    Uint16 format = 0;
    // The callback reads the stream as floats, so it is installed only when the device's actual
    // format is float.
    if (Mix_QuerySpec(&rate, &format, &outChannels) && format == AUDIO_F32SYS) {
        impl->limiter = std::make_unique<PeakLimiter>(rate);
        impl->outputChannels = outChannels;
        // The callback runs on the audio thread, so the limiter and the channel count are set
        // before it is registered. It gets the Impl's address, which stays the same when the
        // unique_ptr moves into the player below.
        Mix_SetPostMix(
            [](void* user, Uint8* stream, int bytes) {
                auto* self = static_cast<Impl*>(user);
                // A block of 8192 bytes in stereo is 8192 / 4 / 2 = 1024 frames.
                size_t frames = static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(self->outputChannels);
                self->limiter->process(reinterpret_cast<float*>(stream), frames, self->outputChannels);
            },
            impl.get());
    } else {
        warn(false, "the mixer's output is not float; loud moments may clip");
    }
    return std::unique_ptr<MixerAudioPlayer>(new MixerAudioPlayer(std::move(impl)));
}

// Frees what SDL keeps for the calling thread. A thread that SDL did not create has to do this
// itself before it ends.
void MixerAudioPlayer::releaseThreadState() { SDL_TLSCleanup(); }

MixerAudioPlayer::MixerAudioPlayer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

MixerAudioPlayer::~MixerAudioPlayer() {
    // Nothing may play from a chunk that is freed.
    Mix_HaltChannel(-1);
    // From here on the audio thread no longer reaches the Impl, whose limiter is destroyed after
    // this body.
    Mix_SetPostMix(nullptr, nullptr);
    _impl->freeMusic();
    for (auto& [path, chunk] : _impl->chunks)
        if (chunk) Mix_FreeChunk(chunk);
    _impl->chunks.clear();
    // The device closes only after the music and the chunks are freed, and the subsystem it rests
    // on goes last.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- Background music ----

void MixerAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    _impl->freeMusic();
    std::string path = _impl->playablePath(file);
    if (path.empty()) return;
    // Music is loaded on each play and not kept in the chunk cache.
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        _impl->faults.report(file, std::string("not a playable sound (") + Mix_GetError() + ")");
        return;
    }
    _impl->music = music;
    Mix_VolumeMusic(mixerLevel(_impl->musicVolume));
    // -1 repeats without end.
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        _impl->faults.report(file, std::string("the mixer does not play it (") + Mix_GetError() + ")");
        // Drops the piece that did not start, so it does not count as loaded music.
        _impl->freeMusic();
    }
}

void MixerAudioPlayer::stopBackgroundMusic() { _impl->freeMusic(); }

void MixerAudioPlayer::pauseBackgroundMusic() {
    if (_impl->music) Mix_PauseMusic();
}

void MixerAudioPlayer::resumeBackgroundMusic() {
    if (_impl->music) Mix_ResumeMusic();
}

// The mixer reports paused music as playing, so the pause is asked for separately. A piece that
// has ended stays loaded, and the second test turns the answer false.
bool MixerAudioPlayer::isBackgroundMusicPlaying() { return _impl->music && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioPlayer::setBackgroundMusicVolume(float volume) {
    _impl->musicVolume = clampVolume(volume);
    Mix_VolumeMusic(mixerLevel(_impl->musicVolume));
}

float MixerAudioPlayer::getBackgroundMusicVolume() { return _impl->musicVolume; }

// ---- Effects ----

unsigned MixerAudioPlayer::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    // Fetched before a channel is picked, so a file that cannot play never cuts off an effect that
    // is sounding.
    Mix_Chunk* chunk = _impl->chunkFor(file);
    if (!chunk) return 0;
    int ch = _impl->pickChannel();
    if (ch < 0) {
        // Logged once in the life of the player, since a game may ask for effects many times a
        // second.
        if (!_impl->reportedFull) {
            logWithTag(LogPriority::Warn, "audio", "cannot play \"%s\": every channel holds a looped effect",
                       file.c_str());
            _impl->reportedFull = true;
        }
        return 0;
    }
    auto& channel = _impl->channels[ch];
    // Each start changes the generation, which makes earlier ids of this channel stale; at the
    // maximum it begins again at 0.
    channel.generation = channel.generation >= _impl->maxGeneration() ? 0 : channel.generation + 1;
    channel.loop = loop;
    // NaN, an infinite and a negative gain all become 0, so the effect starts silent.
    channel.gain = std::isfinite(gain) && gain > 0 ? gain : 0.f;
    channel.started = ++_impl->startCount;
    // Set before the sound starts, or it would begin at the level of the channel's previous
    // effect.
    _impl->applyVolume(ch);
    // Pan -1 .. 1 as left and right levels; the centre leaves both full, which turns
    // the panning off altogether.
    float p = std::isfinite(pan) ? std::fmax(-1.f, std::fmin(1.f, pan)) : 0.f;
    // Only the side turned away from gets quieter: a pan of 0.5 gives left 128 and right 255, and
    // -1 gives left 255 and right 0.
    auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1)));
    auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1)));
    Mix_SetPanning(ch, left, right);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        _impl->faults.report(file, std::string("the mixer does not play it (") + Mix_GetError() + ")");
        return 0;
    }
    return _impl->idFor(ch);
}

void MixerAudioPlayer::stopEffect(unsigned id) {
    int ch = _impl->channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
}

// Channel -1 means all effect channels at once; the music is not one of them and goes on.
void MixerAudioPlayer::stopAllEffects() { Mix_HaltChannel(-1); }
void MixerAudioPlayer::pauseAllEffects() { Mix_Pause(-1); }
void MixerAudioPlayer::resumeAllEffects() { Mix_Resume(-1); }

void MixerAudioPlayer::setEffectsVolume(float volume) {
    _impl->effectsVolume = clampVolume(volume);
    // Works from the stored gains, so nothing is lost at volume 0: an effect with gain 0.5 goes to
    // level 0 and returns to 64 when the volume is 1 again.
    for (int ch = 0; ch < static_cast<int>(_impl->channels.size()); ++ch) _impl->applyVolume(ch);
}

float MixerAudioPlayer::getEffectsVolume() { return _impl->effectsVolume; }

// The chunk is not needed here; decoding it leaves it in the cache for playEffect().
void MixerAudioPlayer::preloadEffect(const std::string& file) { _impl->chunkFor(file); }

// ---- Queries ----

int MixerAudioPlayer::channelCount() const { return static_cast<int>(_impl->channels.size()); }
int MixerAudioPlayer::busyChannelCount() const { return Mix_Playing(-1); }
bool MixerAudioPlayer::isEffectActive(unsigned id) const { return _impl->channelOf(id) >= 0; }

bool MixerAudioPlayer::isEffectPaused(unsigned id) const {
    int ch = _impl->channelOf(id);
    // The id is resolved first, so a stale one gives false instead of the state of the sound now
    // on that channel.
    return ch >= 0 && Mix_Paused(ch);
}

int MixerAudioPlayer::effectMixerVolume(unsigned id) const {
    int ch = _impl->channelOf(id);
    // A volume of -1 asks the mixer for the level without changing it; a returned -1 means the id
    // is no longer active.
    return ch >= 0 ? Mix_Volume(ch, -1) : -1;
}

int MixerAudioPlayer::musicMixerVolume() const { return Mix_VolumeMusic(-1); }

MixerAudioPlayer::Output MixerAudioPlayer::output() const {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Without an open device there is nothing to describe, so a default Output is returned.
    if (!Mix_QuerySpec(&rate, &format, &channels)) return {};
    return {rate, channels, format == AUDIO_F32SYS};
}

// Also 0 when the output is not float and no limiter was made.
uint64_t MixerAudioPlayer::limitedFrameCount() const { return _impl->limiter ? _impl->limiter->limitedFrames() : 0; }

// Leaves out the null entries of files that did not decode.
size_t MixerAudioPlayer::cachedEffectCount() const {
    size_t n = 0;
    for (const auto& [path, chunk] : _impl->chunks)
        if (chunk) ++n;
    return n;
}

} // namespace engine
