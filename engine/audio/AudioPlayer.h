// The audio player: background music and sound effects with volumes, pause, resume and
// stop. One API; what is behind it (a recording player for tests and headless runs, a
// real one on SDL2_mixer for the window) is the host's choice.
//
// Files: names are resolved through FileUtils (search paths, then the writable folder).
// A missing or undecodable file writes one log line naming it (once per file for the life
// of a player), playEffect() returns 0 and nothing else changes.
//
// Thread: the engine thread only, like every engine call (a device opened in the
// background is opened on a thread of its own, but handed over on the engine thread).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class MixerAudioPlayer;
class RecordingAudioPlayer;

// What a player behind AudioPlayer implements. Volumes are 0..1; values outside are
// clamped (NaN counts as 0). Effect ids are never 0 and a stale id does nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* backendName() const = 0;

    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() = 0;

    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void preloadEffect(const std::string& file) = 0;
};

class AudioPlayer {
public:
    // The engine owner's one player (EngineOwner, engine/host); none outside its life.
    static AudioPlayer* getInstance();
    // Starts with a recording player; becomes the instance getInstance() gives until it goes.
    AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // ---- Background music: one piece at a time ----
    // Starts the file from its beginning, replacing what played before (a missing file
    // still stops the old music). Without loop it plays once and ends by itself.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music is loaded and not paused (a volume of 0 still counts as playing).
    bool isBackgroundMusicPlaying();
    // Acts on what plays now and on music started later.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume();

    // ---- Sound effects: many at once ----
    // Returns the effect's id, 0 when nothing plays. A looped effect plays until stopped.
    // The effective level is the effects volume times gain; pan -1 (left) .. 1 (right).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    // Pauses what plays now; effects started later play.
    void pauseAllEffects();
    void resumeAllEffects();
    // Acts on what plays now and on effects started later: an effect started at volume 0
    // is silent until the volume is raised, and heard from then on.
    void setEffectsVolume(float volume);
    float getEffectsVolume();
    // Whether the id's effect, or any effect, is still on (paused ones count), for game
    // logic that waits for quiet. False from players that cannot tell.
    bool isEffectSounding(unsigned id);
    bool anyEffectSounding();
    // Decodes the file ahead of its first play (optional).
    void preloadEffect(const std::string& file);

    // ---- Files in the player's language, like a platform's per-language resources ----
    // Every player opens a file through localizedFile(): the file in the language's folder
    // of the pack ("fr/AMAZING .mp3") when it is there, else the file as named, so a game
    // asks for one name and hears its language's recording where there is one. The folder
    // comes from the provider at each call; no provider, or "", means the name alone.
    static void setLanguageFolderProvider(std::function<std::string()> provider);
    // The name to open: "<folder>/<file>" when FileUtils finds it, else file.
    static std::string localizedFile(const std::string& file);

    // ---- Choosing the player (hosts and tests) ----
    // Each install replaces the player: what it played stops, volumes start at 1.
    // A fresh recording player, which the caller may query.
    RecordingAudioPlayer& useRecordingBackend();
    // The SDL2_mixer player. False, with one log line, when no audio device opens; the
    // recording player is installed instead.
    bool useMixerBackend(int channels = 32);
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // ---- Opening a slow device without holding up the first frame ----
    // open() runs on a thread of its own; warnings it puts in its list are logged on the
    // engine thread. Until it returns, calls are kept in order and answered from what they
    // asked for (effects get ids of their own, which keep working afterwards); at the next
    // call or scheduler tick after it returned they are handed to its player, in order, so
    // the first sounds are heard a little late rather than lost. A null player leaves the
    // game silent on a recording player, with one warning line. Call on the engine thread
    // with a director running (its scheduler does the hand-over when no call comes).
    using Opener = std::function<std::unique_ptr<AudioBackend>(std::vector<std::string>& warnings)>;
    void openInBackground(Opener open);
    // The SDL2_mixer player, opened that way.
    void useMixerBackendInBackground(int channels = 32);
    // True from openInBackground() until the hand-over.
    bool isOpening() const { return static_cast<bool>(_opening); }
    // Blocks until the opener has returned; the hand-over still waits for the next call or
    // tick (so a test can step to it). Nothing when no opening is under way.
    void waitForDevice();

    AudioBackend& backend() { return *_backend; }
    // The installed player as that kind, or null when another kind is installed.
    RecordingAudioPlayer* recording();
    MixerAudioPlayer* mixer();
    // Back to the start-up state (a fresh recording player). Tests call it between cases.
    void reset() { useRecordingBackend(); }

    ~AudioPlayer();

private:
    struct Opening;
    // Hands over to the opened player once it is there; cheap while nothing is opening.
    void settle() {
        if (_opening) settleOpening();
    }
    void settleOpening();
    void endOpening(); // waits for the thread and drops what it opened
    unsigned translate(unsigned id) const;

    std::unique_ptr<AudioBackend> _backend;
    std::unique_ptr<Opening> _opening;
    // Ids handed out while the device was opening, and the player's ids they became.
    std::vector<std::pair<unsigned, unsigned>> _earlyIds;
};

} // namespace engine
