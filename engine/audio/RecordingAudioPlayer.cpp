/*
 * Keeps two things side by side: a log of calls and a model of the sounds that would be heard. Log
 * methods and model queries alike first call advance(), which moves the model from _lastTime to
 * the current clock reading, so sounds that ended in between are gone before anything is changed
 * or answered. Log methods then pass an AudioCall to record(), which stamps it with that same
 * _lastTime. Files go through open(), which resolves the name, measures the length once per path
 * and reports what cannot play.
 */
#include "engine/audio/RecordingAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/EngineClock.h"
#include "engine/base/FileUtils.h"

namespace engine {

namespace {

// %g keeps six significant digits and drops trailing zeros, so the float 0.1 reads 0.1 in spite of
// its widening to double, and a bool reads 0 or 1.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

AudioCall named(const char* method, std::string text) {
    AudioCall call;
    call.method = method;
    call.text = std::move(text);
    return call;
}

// Moves a sound on by dt; false when it has come to its end.
bool runOn(double& position, double duration, bool loop, double dt) {
    position += dt;
    if (position < duration) return true;
    // Reaching the duration exactly counts as the end. A looped sound wraps instead, over several
    // rounds if need be: at 2.5 of 3 s, a dt of 4 gives 6.5, which fmod brings to 0.5.
    if (!loop) return false;
    // An empty looped sound stays at its start, silent, until it is stopped.
    position = duration > 0 ? std::fmod(position, duration) : 0;
    return true;
}

} // namespace

RecordingAudioPlayer::RecordingAudioPlayer() { _lastTime = now(); }

// The time up to the switch is counted on the old clock, then _lastTime is rebased on the new one,
// so the gap between their readings never counts as playing time. An empty function goes back to
// the engine clock.
void RecordingAudioPlayer::setClock(std::function<double()> clock) {
    advance();
    _clock = std::move(clock);
    _lastTime = now();
}

double RecordingAudioPlayer::now() {
    if (_clock) return _clock();
    // The player may be used before any clock exists.
    EngineClock* clock = EngineClock::current();
    // Answering the last known time makes dt zero in advance(), so the model stands still while
    // there is no clock.
    if (!clock) return _lastTime;
    // A new clock starts again from 0: its time counts from there.
    if (clock != _clockSource) {
        // The first clock seen leaves _lastTime alone; only a change from one clock to another
        // resets it.
        if (_clockSource) _lastTime = 0;
        _clockSource = clock;
    }
    return clock->now();
}

void RecordingAudioPlayer::advance() {
    // This read must come before _lastTime is used, since now() may reset it. If the old clock was
    // last read at 40 and a new one says 50, the step is 50, not 10.
    double t = now();
    // A clock that went back is a new director's, which started from 0.
    double dt = t >= _lastTime ? t - _lastTime : t;
    _lastTime = t;
    if (!(dt > 0)) return;
    std::erase_if(_effects, [dt](EffectState& e) { return !e.paused && !runOn(e.position, e.duration, e.loop, dt); });
    if (_music.loaded && !_music.paused && !runOn(_music.position, _music.duration, _music.loop, dt)) {
        _music = MusicState{};
    }
}

// The time is that of the last advance(), so callers advance first. The returned reference holds
// only until the log grows again or is cleared.
AudioCall& RecordingAudioPlayer::record(AudioCall call) {
    call.time = _lastTime;
    _calls.push_back(std::move(call));
    return _calls.back();
}

std::optional<std::pair<std::string, double>> RecordingAudioPlayer::open(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(AudioPlayer::localizedFile(file));
    if (path.empty()) {
        _faults.report(file, "file not found");
        return std::nullopt;
    }
    // The key is the resolved path, so one name that resolves to different files gets a length for
    // each. Failures are not stored: such a file is probed again on each call, though _faults logs
    // a name just once.
    auto known = _durations.find(path);
    if (known != _durations.end()) return std::make_pair(path, known->second);
    std::string error;
    auto info = probeSound(path, error);
    if (!info) {
        _faults.report(file, "not a playable sound (" + error + ")");
        return std::nullopt;
    }
    if (!info->damage.empty()) _faults.reportDamaged(file, *info);
    _durations[path] = info->seconds;
    return std::make_pair(path, info->seconds);
}

// ---- Background music ----

void RecordingAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    advance();
    AudioCall c = named("playBackgroundMusic", "playBackgroundMusic(" + quoted(file) + ", loop=" + num(loop) + ")");
    c.file = file;
    c.loop = loop;
    // Logged before the file is opened, so a failed call is in the log too, with an empty path.
    AudioCall& call = record(std::move(c));
    // The earlier music ends here even when the new file turns out not to open.
    _music = MusicState{};
    auto opened = open(file);
    if (!opened) return;
    call.path = opened->first;
    _music.loaded = true;
    _music.file = file;
    _music.fullPath = opened->first;
    _music.duration = opened->second;
    _music.loop = loop;
    // A non-looped piece of no length has already ended.
    if (!loop && _music.duration <= 0) _music = MusicState{};
}

void RecordingAudioPlayer::stopBackgroundMusic() {
    advance();
    record(named("stopBackgroundMusic", "stopBackgroundMusic()"));
    _music = MusicState{};
}

void RecordingAudioPlayer::pauseBackgroundMusic() {
    advance();
    record(named("pauseBackgroundMusic", "pauseBackgroundMusic()"));
    if (_music.loaded) _music.paused = true;
}

void RecordingAudioPlayer::resumeBackgroundMusic() {
    advance();
    record(named("resumeBackgroundMusic", "resumeBackgroundMusic()"));
    _music.paused = false;
}

bool RecordingAudioPlayer::isBackgroundMusicPlaying() {
    advance();
    bool playing = _music.loaded && !_music.paused;
    AudioCall c = named("isBackgroundMusicPlaying", "isBackgroundMusicPlaying() -> " + num(playing));
    c.answer = playing;
    record(std::move(c));
    return playing;
}

void RecordingAudioPlayer::setBackgroundMusicVolume(float volume) {
    advance();
    AudioCall c = named("setBackgroundMusicVolume", "setBackgroundMusicVolume(" + num(volume) + ")");
    c.volume = volume;
    record(std::move(c));
    // The log keeps the argument as given, while the model and the getter use the clamped value.
    _musicVolume = clampVolume(volume);
}

float RecordingAudioPlayer::getBackgroundMusicVolume() {
    advance();
    AudioCall c = named("getBackgroundMusicVolume", "getBackgroundMusicVolume() -> " + num(_musicVolume));
    c.volume = _musicVolume;
    record(std::move(c));
    return _musicVolume;
}

// ---- Effects ----

unsigned RecordingAudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    advance();
    unsigned id = 0;
    auto opened = open(file);
    if (opened && (loop || opened->second > 0)) {
        // 0 is the answer for a sound that could not start, so the count skips it when it wraps.
        if (++_lastId == 0) ++_lastId;
        id = _lastId;
        // The values follow the field order of EffectState, with position 0 and paused false; a
        // field added there must be matched here.
        _effects.push_back({id, file, opened->first, loop, pitch, pan, gain, opened->second, 0, false, _lastTime});
    } else if (opened) {
        // An empty sound is over as soon as it starts, but it did play.
        if (++_lastId == 0) ++_lastId;
        // The id is used up but no state is stored, so effect() finds nothing for it from the
        // start.
        id = _lastId;
    }
    AudioCall c = named("playEffect", "playEffect(" + quoted(file) + ", loop=" + num(loop) + ", pitch=" + num(pitch) +
                                          ", pan=" + num(pan) + ", gain=" + num(gain) + ") -> " + num(id));
    c.file = file;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = id;
    if (opened) c.path = opened->first;
    record(std::move(c));
    return id;
}

void RecordingAudioPlayer::stopEffect(unsigned id) {
    advance();
    AudioCall c = named("stopEffect", "stopEffect(" + num(id) + ")");
    c.id = id;
    record(std::move(c));
    // An id that has ended, or 0, matches nothing; the call is still logged.
    std::erase_if(_effects, [id](const EffectState& e) { return e.id == id; });
}

void RecordingAudioPlayer::stopAllEffects() {
    advance();
    record(named("stopAllEffects", "stopAllEffects()"));
    _effects.clear();
}

void RecordingAudioPlayer::pauseAllEffects() {
    advance();
    record(named("pauseAllEffects", "pauseAllEffects()"));
    // Only effects active now are marked; one started afterwards runs unpaused.
    for (auto& e : _effects) e.paused = true;
}

void RecordingAudioPlayer::resumeAllEffects() {
    advance();
    record(named("resumeAllEffects", "resumeAllEffects()"));
    for (auto& e : _effects) e.paused = false;
}

void RecordingAudioPlayer::setEffectsVolume(float volume) {
    advance();
    AudioCall c = named("setEffectsVolume", "setEffectsVolume(" + num(volume) + ")");
    c.volume = volume;
    record(std::move(c));
    _effectsVolume = clampVolume(volume);
}

float RecordingAudioPlayer::getEffectsVolume() {
    advance();
    AudioCall c = named("getEffectsVolume", "getEffectsVolume() -> " + num(_effectsVolume));
    c.volume = _effectsVolume;
    record(std::move(c));
    return _effectsVolume;
}

void RecordingAudioPlayer::preloadEffect(const std::string& file) {
    advance();
    AudioCall c = named("preloadEffect", "preloadEffect(" + quoted(file) + ")");
    c.file = file;
    AudioCall& call = record(std::move(c));
    // Starts nothing, but leaves the length in _durations, so a later playEffect of the same path
    // need not decode the file again.
    if (auto opened = open(file)) call.path = opened->first;
}

// ---- Queries ----

std::vector<std::string> RecordingAudioPlayer::callLog() const {
    std::vector<std::string> lines;
    lines.reserve(_calls.size());
    for (const auto& c : _calls) lines.push_back(c.text);
    return lines;
}

std::vector<AudioCall> RecordingAudioPlayer::callsTo(const std::string& method) const {
    std::vector<AudioCall> found;
    for (const auto& c : _calls)
        if (c.method == method) found.push_back(c);
    return found;
}

std::vector<EffectState> RecordingAudioPlayer::activeEffects() {
    advance();
    return _effects;
}

// Hands out a copy, whose position does not move on with the clock; ask again for a newer one.
std::optional<EffectState> RecordingAudioPlayer::effect(unsigned id) {
    advance();
    for (const auto& e : _effects)
        if (e.id == id) return e;
    return std::nullopt;
}

bool RecordingAudioPlayer::isEffectPlaying(unsigned id) {
    auto e = effect(id);
    return e && !e->paused;
}

bool RecordingAudioPlayer::isEffectPaused(unsigned id) {
    auto e = effect(id);
    return e && e->paused;
}

std::vector<std::string> RecordingAudioPlayer::playingEffectFiles() {
    advance();
    std::vector<std::string> files;
    for (const auto& e : _effects)
        if (!e.paused) files.push_back(e.file);
    return files;
}

float RecordingAudioPlayer::effectiveEffectVolume(unsigned id) {
    auto e = effect(id);
    if (!e || e->paused) return 0.f;
    // With an effects volume of 0.5 and a gain of 0.8 this is 0.4. Pan and pitch play no part.
    return clampVolume(_effectsVolume * e->gain);
}

MusicState RecordingAudioPlayer::music() {
    advance();
    return _music;
}

std::string RecordingAudioPlayer::musicFile() {
    advance();
    return _music.file;
}

float RecordingAudioPlayer::effectiveMusicVolume() {
    advance();
    return _music.loaded && !_music.paused ? _musicVolume : 0.f;
}

} // namespace engine
