/*
 * Passes the game's sound calls on to one backend, which can be exchanged while the game runs.
 * While a device opens on a thread of its own, the backend is a queue that records the calls; once
 * the thread has set its flag, the next call or clock tick joins it, installs what it opened and
 * replays the record in order. Effect ids given out during the wait are paired with the real ones,
 * so the game can go on using them. Each new installation first ends an opening under way and
 * drops those pairs, so at most one opening exists and an old id never maps into a new backend.
 */
#include "engine/audio/AudioPlayer.h"

#include <atomic>
#include <climits>
#include <thread>

#include "engine/audio/MixerAudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/EngineClock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The player while the device opens: it keeps every call for the one that comes and
// answers from what was asked. Its ids count down from the top, far from any real
// player's, so that an early id never names a later sound.
class QueuedCalls : public AudioBackend {
public:
    // One record for all kinds of call. Only the fields its kind uses are set, the others keep
    // their defaults, and the switch in settleOpening() must read the same fields that were
    // written here.
    struct Call {
        enum Kind {
            PlayMusic,
            StopMusic,
            PauseMusic,
            ResumeMusic,
            MusicVolume,
            PlayEffect,
            StopEffect,
            StopAllEffects,
            PauseAllEffects,
            ResumeAllEffects,
            EffectsVolume,
            Preload
        };
        Kind kind = PlayMusic;
        std::string file;
        bool loop = false;
        float pitch = 1.f, pan = 0.f, gain = 1.f, volume = 0.f;
        unsigned id = 0;
    };
    std::vector<Call> calls;

    // The reference is good only until the next add(), since the vector may move its elements when
    // it grows.
    Call& add(Call::Kind kind) {
        calls.emplace_back();
        calls.back().kind = kind;
        return calls.back();
    }

    const char* backendName() const override { return "opening"; }

    void playBackgroundMusic(const std::string& file, bool loop) override {
        Call& c = add(Call::PlayMusic);
        c.file = file;
        c.loop = loop;
        // The file is not looked up here, so a missing one counts as playing until the real player
        // takes over.
        _musicLoaded = true;
        _musicPaused = false;
    }
    void stopBackgroundMusic() override {
        add(Call::StopMusic);
        _musicLoaded = false;
    }
    void pauseBackgroundMusic() override {
        add(Call::PauseMusic);
        _musicPaused = true;
    }
    void resumeBackgroundMusic() override {
        add(Call::ResumeMusic);
        _musicPaused = false;
    }
    // Play then pause answers false, and playing again answers true, because playBackgroundMusic()
    // clears the pause.
    bool isBackgroundMusicPlaying() override { return _musicLoaded && !_musicPaused; }
    void setBackgroundMusicVolume(float volume) override {
        // The volume is queued as it came and clamped by the real player on replay; the clamped
        // copy only serves the getter.
        add(Call::MusicVolume).volume = volume;
        _musicVolume = clampVolume(volume);
    }
    float getBackgroundMusicVolume() override { return _musicVolume; }

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override {
        Call& c = add(Call::PlayEffect);
        c.file = file;
        c.loop = loop;
        c.pitch = pitch;
        c.pan = pan;
        c.gain = gain;
        c.id = _nextId;
        // Returns the id just stored in the call and then steps down: with 32-bit unsigned the
        // first effect gets 4294967295, the next 4294967294.
        return _nextId--;
    }
    // Records the early id as it is. It can be turned into a real one only during the replay,
    // after the effect's own start has run.
    void stopEffect(unsigned id) override { add(Call::StopEffect).id = id; }
    void stopAllEffects() override { add(Call::StopAllEffects); }
    void pauseAllEffects() override { add(Call::PauseAllEffects); }
    void resumeAllEffects() override { add(Call::ResumeAllEffects); }
    void setEffectsVolume(float volume) override {
        add(Call::EffectsVolume).volume = volume;
        _effectsVolume = clampVolume(volume);
    }
    float getEffectsVolume() override { return _effectsVolume; }
    void preloadEffect(const std::string& file) override { add(Call::Preload).file = file; }

private:
    bool _musicLoaded = false;
    bool _musicPaused = false;
    float _musicVolume = 1.f;
    float _effectsVolume = 1.f;
    unsigned _nextId = UINT_MAX;
};

// The tick is registered and cancelled under this key together with the player's address, so both
// places must use the same pair.
const char* const kSettleKey = "audio device hand-over";

} // namespace

// What the opener's thread and the engine thread share. It must stay alive until the thread is
// joined, because the thread holds a plain pointer to it.
struct AudioPlayer::Opening {
    std::thread thread;
    std::atomic<bool> done{false};
    // Written by the thread before done, read on the engine thread after.
    std::unique_ptr<AudioBackend> opened;
    // Follows the same rule as opened: the thread fills it before done, and the engine thread
    // reads it afterwards.
    std::vector<std::string> warnings;
};

namespace {
std::function<std::string()>& languageFolder() {
    static std::function<std::string()> provider;
    return provider;
}
} // namespace

void AudioPlayer::setLanguageFolderProvider(std::function<std::string()> provider) {
    languageFolder() = std::move(provider);
}

std::string AudioPlayer::localizedFile(const std::string& file) {
    // An empty name returns early, or the folder with a bare slash behind it would be looked up as
    // a file.
    if (!languageFolder() || file.empty()) return file;
    const std::string folder = languageFolder()();
    if (folder.empty()) return file;
    std::string inFolder = folder + "/" + file;
    return FileUtils::getInstance().isFileExist(inFolder) ? inFolder : file;
}

namespace {
// Set by the constructor. The destructor clears it only if it still points to that player, so one
// that dies after a newer one was made does not unset the newer.
AudioPlayer* g_audio = nullptr;
} // namespace

AudioPlayer* AudioPlayer::getInstance() {
    if (!g_audio) abortWithoutEngineObject("audio player");
    return g_audio;
}

AudioPlayer::AudioPlayer() : _backend(std::make_unique<RecordingAudioPlayer>()) { g_audio = this; }

// Every call first hands over to a device that has finished opening.
void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    settle();
    _backend->playBackgroundMusic(file, loop);
}
void AudioPlayer::stopBackgroundMusic() {
    settle();
    _backend->stopBackgroundMusic();
}
void AudioPlayer::pauseBackgroundMusic() {
    settle();
    _backend->pauseBackgroundMusic();
}
void AudioPlayer::resumeBackgroundMusic() {
    settle();
    _backend->resumeBackgroundMusic();
}
bool AudioPlayer::isBackgroundMusicPlaying() {
    settle();
    return _backend->isBackgroundMusicPlaying();
}
void AudioPlayer::setBackgroundMusicVolume(float volume) {
    settle();
    _backend->setBackgroundMusicVolume(volume);
}
float AudioPlayer::getBackgroundMusicVolume() {
    settle();
    return _backend->getBackgroundMusicVolume();
}

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    settle();
    return _backend->playEffect(file, loop, pitch, pan, gain);
}
void AudioPlayer::stopEffect(unsigned id) {
    settle();
    // The id may date from the time of the opening, so it is translated first; any other id passes
    // through unchanged.
    _backend->stopEffect(translate(id));
}
void AudioPlayer::stopAllEffects() {
    settle();
    _backend->stopAllEffects();
}
void AudioPlayer::pauseAllEffects() {
    settle();
    _backend->pauseAllEffects();
}
void AudioPlayer::resumeAllEffects() {
    settle();
    _backend->resumeAllEffects();
}
void AudioPlayer::setEffectsVolume(float volume) {
    settle();
    _backend->setEffectsVolume(volume);
}
float AudioPlayer::getEffectsVolume() {
    settle();
    return _backend->getEffectsVolume();
}
void AudioPlayer::preloadEffect(const std::string& file) {
    settle();
    _backend->preloadEffect(file);
}

// While a device is opening the answer is false even for an effect just queued, since the queue is
// neither of the two kinds asked below.
bool AudioPlayer::isEffectSounding(unsigned id) {
    settle();
    if (id == 0) return false;
    if (RecordingAudioPlayer* r = recording()) return r->isEffectActive(translate(id));
#ifndef BRISELLA_WEB
    if (MixerAudioPlayer* m = mixer()) return m->isEffectActive(translate(id));
#endif
    return false;
}

bool AudioPlayer::anyEffectSounding() {
    settle();
    if (RecordingAudioPlayer* r = recording()) return !r->activeEffects().empty();
#ifndef BRISELLA_WEB
    // Counts paused channels as well, because SDL_mixer regards a paused channel as playing.
    if (MixerAudioPlayer* m = mixer()) return m->busyChannelCount() > 0;
#endif
    return false;
}

// A std::thread destroyed while joinable ends the program, so an opening still under way is waited
// for.
AudioPlayer::~AudioPlayer() {
    // Only the thread matters here: the director is gone already.
    if (_opening && _opening->thread.joinable()) _opening->thread.join();
    if (g_audio == this) g_audio = nullptr;
}

RecordingAudioPlayer& AudioPlayer::useRecordingBackend() {
    endOpening();
    // The old player goes first, so that a mixer closes its device before anything new.
    _backend.reset();
    auto recorder = std::make_unique<RecordingAudioPlayer>();
    // Taken before the pointer is moved. The object itself stays where it is, so the reference
    // holds until the next installation.
    RecordingAudioPlayer& ref = *recorder;
    _backend = std::move(recorder);
    return ref;
}

// Leaves a working backend in either case: on false it is a recording player, so the forwarding
// calls never meet a null _backend.
bool AudioPlayer::useMixerBackend(int channels) {
    endOpening();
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
    endOpening();
    _backend.reset();
    // A null argument means a fresh recording player, which keeps _backend non-null.
    _backend = backend ? std::move(backend) : std::make_unique<RecordingAudioPlayer>();
}

// ---- Opening in the background ----

void AudioPlayer::openInBackground(Opener open) {
    // Waits for an earlier opener first, so two never run at once.
    endOpening();
    _backend.reset();
    _backend = std::make_unique<QueuedCalls>();
    _opening = std::make_unique<Opening>();
#ifdef BRISELLA_WEB
    // No threads in the browser build: the opener runs at once.
    _opening->opened = open(_opening->warnings);
    // No thread was started, so the joinable() checks skip the join; the hand-over itself still
    // takes the usual way through settle().
    _opening->done = true;
#else
    // The thread gets the Opening and not this, so it cannot touch the player's own members. The
    // pointer stays good because _opening is destroyed only after a join.
    Opening* opening = _opening.get();
    opening->thread = std::thread([opening, open = std::move(open)] {
        opening->opened = open(opening->warnings);
        // Must stay the last step. The release pairs with the acquire in settleOpening(), which
        // makes opened and warnings visible to the engine thread once it sees true.
        opening->done.store(true, std::memory_order_release);
    });
#endif
    // When the game asks for nothing for a while, the scheduler's tick hands over.
    // With no clock yet the next call of the game hands over instead.
    if (EngineClock* clock = EngineClock::current()) clock->everyTick([this](float) { settle(); }, this, kSettleKey);
}

void AudioPlayer::useMixerBackendInBackground(int channels) {
#ifdef BRISELLA_WEB
    (void)channels;
    // Installs the recording player at once, so isOpening() is false right after this call.
    useMixerBackend();
#else
    openInBackground([channels](std::vector<std::string>& warnings) -> std::unique_ptr<AudioBackend> {
        // With a list given, open() collects its warnings there instead of logging them from this
        // thread.
        std::unique_ptr<AudioBackend> mixer = MixerAudioPlayer::open(channels, &warnings);
        // Runs on the opener's thread after its last SDL work, because the data SDL keeps per
        // thread must be freed by that same thread.
        MixerAudioPlayer::releaseThreadState();
        return mixer;
    });
#endif
}

// Joins without handing over. The thread is no longer joinable afterwards, which is why the later
// joins check for it.
void AudioPlayer::waitForDevice() {
    if (_opening && _opening->thread.joinable()) _opening->thread.join();
}

// Called through settle(), which has made sure that _opening is set.
void AudioPlayer::settleOpening() {
    // Still opening: return without blocking, so the caller goes on with the queue.
    if (!_opening->done.load(std::memory_order_acquire)) return;
    if (_opening->thread.joinable()) _opening->thread.join();
    // Moving it out makes _opening null, so isOpening() turns false and any settle() from here on
    // does nothing. The local keeps the results alive to the end of the function.
    std::unique_ptr<Opening> opening = std::move(_opening);
    if (EngineClock* clock = EngineClock::current()) clock->cancelTick(kSettleKey, this);
    // Keeps the queue alive while its calls are replayed into the new backend.
    std::unique_ptr<AudioBackend> queued = std::move(_backend);
    _backend = std::move(opening->opened);
    // Without a player its last warning is the reason, said in the one line of the failure.
    std::string reason;
    if (!_backend && !opening->warnings.empty()) {
        // If MP3 decoding and then the device failed, the first warning gets a line of its own and
        // the second ends up in "no sound device: the audio device does not open (...); the game
        // plays silent".
        reason = ": " + opening->warnings.back();
        opening->warnings.pop_back();
    }
    for (const std::string& line : opening->warnings) logWithTag(LogPriority::Warn, "audio", "%s", line.c_str());
    if (!_backend) {
        logWithTag(LogPriority::Warn, "audio", "no sound device%s; the game plays silent", reason.c_str());
        _backend = std::make_unique<RecordingAudioPlayer>();
    }
    // The calls so far, in their order, as if the device had been there all along.
    using Call = QueuedCalls::Call;
    // The cast needs no check: _opening and the queue are installed together, and every other
    // installation runs endOpening() first.
    for (const Call& c : static_cast<QueuedCalls&>(*queued).calls) {
        switch (c.kind) {
        case Call::PlayMusic: _backend->playBackgroundMusic(c.file, c.loop); break;
        case Call::StopMusic: _backend->stopBackgroundMusic(); break;
        case Call::PauseMusic: _backend->pauseBackgroundMusic(); break;
        case Call::ResumeMusic: _backend->resumeBackgroundMusic(); break;
        case Call::MusicVolume: _backend->setBackgroundMusicVolume(c.volume); break;
        case Call::PlayEffect:
            // Notes which real id the early one became. If the effect could not start the real id
            // is 0, and stopping it later does nothing.
            _earlyIds.emplace_back(c.id, _backend->playEffect(c.file, c.loop, c.pitch, c.pan, c.gain));
            break;
        // The effect's start was replayed earlier in this loop, so its pair is already in
        // _earlyIds.
        case Call::StopEffect: _backend->stopEffect(translate(c.id)); break;
        case Call::StopAllEffects: _backend->stopAllEffects(); break;
        case Call::PauseAllEffects: _backend->pauseAllEffects(); break;
        case Call::ResumeAllEffects: _backend->resumeAllEffects(); break;
        case Call::EffectsVolume: _backend->setEffectsVolume(c.volume); break;
        case Call::Preload: _backend->preloadEffect(c.file); break;
        }
    }
}

// Blocks for as long as the opener still needs. What it opened and the calls queued so far are
// dropped, not replayed.
void AudioPlayer::endOpening() {
    if (_opening) {
        if (_opening->thread.joinable()) _opening->thread.join();
        _opening.reset();
        if (EngineClock* clock = EngineClock::current()) clock->cancelTick(kSettleKey, this);
    }
    // Cleared even when nothing is opening: the pairs outlive the hand-over, and they name sounds
    // of the backend about to be replaced.
    _earlyIds.clear();
}

// Early ids come from the top of the range: with 4294967295 paired to 33, that id gives 33, and 33
// itself, not being in the list, comes back as it is.
unsigned AudioPlayer::translate(unsigned id) const {
    for (const auto& [early, real] : _earlyIds)
        if (early == id) return real;
    return id;
}

// Null for any other kind, including the queue during an opening.
RecordingAudioPlayer* AudioPlayer::recording() { return dynamic_cast<RecordingAudioPlayer*>(_backend.get()); }
#ifdef BRISELLA_WEB
MixerAudioPlayer* AudioPlayer::mixer() { return nullptr; }
#else
MixerAudioPlayer* AudioPlayer::mixer() { return dynamic_cast<MixerAudioPlayer*>(_backend.get()); }
#endif

} // namespace engine
