#include "engine/audio/web/WebAudioPlayer.h"

#include <emscripten.h>

#include "engine/base/FileUtils.h"

namespace engine {

namespace {
WebAudioPlayer* g_player = nullptr;
}

// The page's side: one audio context, a gain for the music and one for the effects, both
// through a limiter, so that many sounds at once never reach full scale.
// Module.brisellaAudio.decoded and .failed list the files by name, for the page's tests.
// The JavaScript inside EM_JS is not C++: the formatter leaves it as written.
// clang-format off
EM_JS(void, web_audio_init, (), {
    var A = Module.brisellaAudio;
    if (!A) {
        var Ctx = window.AudioContext || window.webkitAudioContext;
        // The page's shell may have made it already, to learn whether sound needs a touch.
        var ctx = Module.brisellaAudioContext || new Ctx();
        A = Module.brisellaAudio = {ctx: ctx, files: {}, decoded: [], failed: [], effects: {}, music: null,
                                    away: false, wasRunning: false};
        // A hard knee at -1 dBFS with a high ratio and a quick attack acts only on the rare
        // peaks of stacked effects; the music alone stays far under it and is never pumped.
        A.limiter = ctx.createDynamicsCompressor();
        A.limiter.threshold.value = -1;
        A.limiter.knee.value = 0;
        A.limiter.ratio.value = 20;
        A.limiter.attack.value = 0.001;
        A.limiter.release.value = 0.2;
        A.limiter.connect(ctx.destination);
        A.musicGain = ctx.createGain();
        A.musicGain.connect(A.limiter);
        A.effectsGain = ctx.createGain();
        A.effectsGain.connect(A.limiter);
        var resume = function() { if (ctx.state !== "running" && !A.away) ctx.resume(); };
        ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"].forEach(function(t) {
            window.addEventListener(t, resume, true);
        });
        // A voice of one sound: a source through its gain and pan, started at an offset.
        A.start = function(v) {
            var f = A.files[v.file];
            if (!f || !f.buffer || v.stopped || v.paused || v.source) return;
            var src = ctx.createBufferSource();
            src.buffer = f.buffer;
            src.loop = v.loop;
            src.playbackRate.value = v.rate;
            src.connect(v.node);
            var offset = v.offset % f.buffer.duration;
            v.startedAt = ctx.currentTime - offset / v.rate;
            src.onended = function() {
                if (v.source !== src || v.loop) return;
                v.source = null;
                v.ended = true;
                // A finished effect lets go of its nodes; the music stays until replaced.
                if (v.id) {
                    v.out.disconnect();
                    delete A.effects[v.id];
                }
            };
            src.start(0, offset);
            v.source = src;
        };
        A.halt = function(v, keepOffset) {
            if (v.source) {
                if (keepOffset) v.offset = (ctx.currentTime - v.startedAt) * v.rate;
                var s = v.source;
                v.source = null;
                try { s.stop(); } catch (e) {}
                s.disconnect();
            }
        };
        A.voice = function(file, loop, rate, pan, gain, out) {
            var node = ctx.createGain();
            node.gain.value = gain;
            var last = node;
            if (pan !== 0 && ctx.createStereoPanner) {
                var p = ctx.createStereoPanner();
                p.pan.value = pan;
                node.connect(p);
                last = p;
            }
            last.connect(out);
            return {file: file, loop: loop, rate: rate > 0 ? rate : 1, node: node, out: last, offset: 0,
                    source: null, stopped: false, paused: false, ended: false};
        };
        A.drop = function(v) {
            v.stopped = true;
            A.halt(v, false);
            v.out.disconnect();
        };
    }
});

EM_JS(void, web_audio_load, (const char* name, const uint8_t* bytes, int size), {
    var A = Module.brisellaAudio;
    var file = UTF8ToString(name);
    var f = A.files[file] = {buffer: null, waiting: []};
    var data = HEAPU8.slice(bytes, bytes + size).buffer;
    var done = function(buffer) {
        f.buffer = buffer;
        A.decoded.push(file);
        f.waiting.forEach(A.start);
        f.waiting = [];
    };
    var fail = function(e) {
        A.failed.push(file);
        // What waited for it ends without a sound (the music then no longer counts as playing).
        f.waiting.forEach(function(v) { v.ended = true; });
        f.waiting = [];
        Module.ccall("brisella_web_audio_failed", null, ["string", "string"],
                     [file, "the browser cannot decode it (" + (e && e.message ? e.message : e) + ")"]);
    };
    try {
        A.ctx.decodeAudioData(data).then(done, fail);
    } catch (e) {
        fail(e);
    }
});

EM_JS(void, web_audio_play, (int id, const char* name, int loop, float rate, float pan, float gain, int music), {
    var A = Module.brisellaAudio;
    var file = UTF8ToString(name);
    var v = A.voice(file, !!loop, rate, pan, gain, music ? A.musicGain : A.effectsGain);
    v.id = id;
    if (music) {
        if (A.music) A.drop(A.music);
        A.music = v;
    } else {
        A.effects[id] = v;
    }
    var f = A.files[file];
    if (f.buffer) A.start(v); else f.waiting.push(v);
});

EM_JS(void, web_audio_stop, (int id), {
    var A = Module.brisellaAudio;
    var v = id ? A.effects[id] : A.music;
    if (!v) return;
    A.drop(v);
    if (id) delete A.effects[id]; else A.music = null;
});

EM_JS(void, web_audio_stop_effects, (), {
    var A = Module.brisellaAudio;
    for (var id in A.effects) A.drop(A.effects[id]);
    A.effects = {};
});

// Pauses (or resumes) the music (id 0), one effect, or every effect (id -1).
EM_JS(void, web_audio_pause, (int id, int pause), {
    var A = Module.brisellaAudio;
    var list = id === 0 ? [A.music] : id > 0 ? [A.effects[id]] : Object.values(A.effects);
    list.forEach(function(v) {
        if (!v || v.stopped || v.ended) return;
        if (pause && !v.paused) {
            A.halt(v, true);
            v.paused = true;
        } else if (!pause && v.paused) {
            v.paused = false;
            A.start(v);
        }
    });
});

// Away (a hidden page): the whole context stands still, so every sound goes on from where
// it was when the page comes back; it runs again only if it ran before.
EM_JS(void, web_audio_away, (int away), {
    var A = Module.brisellaAudio;
    if (!!away === A.away) return;
    A.away = !!away;
    if (away) {
        A.wasRunning = A.ctx.state === "running";
        A.ctx.suspend();
    } else if (A.wasRunning) {
        A.ctx.resume();
    }
});

EM_JS(int, web_audio_music_ended, (), {
    var A = Module.brisellaAudio;
    return !A.music || A.music.ended ? 1 : 0;
});

EM_JS(void, web_audio_volume, (int music, float volume), {
    var A = Module.brisellaAudio;
    (music ? A.musicGain : A.effectsGain).gain.value = volume;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_audio_failed(const char* file, const char* reason) {
    if (g_player) g_player->reportUndecodable(file, reason);
}

WebAudioPlayer::WebAudioPlayer() {
    web_audio_init();
    web_audio_stop(0);
    web_audio_stop_effects();
    web_audio_volume(1, 1.f);
    web_audio_volume(0, 1.f);
    g_player = this;
}

WebAudioPlayer::~WebAudioPlayer() {
    web_audio_stop(0);
    web_audio_stop_effects();
    if (g_player == this) g_player = nullptr;
}

bool WebAudioPlayer::load(const std::string& file) {
    if (_loaded.count(file)) return true;
    if (_faults.wasReported(file)) return false;
    auto data = FileUtils::getInstance().getDataFromFile(file);
    if (!data || data->empty()) {
        _faults.report(file, data ? "the file is empty" : "file not found");
        return false;
    }
    web_audio_load(file.c_str(), data->data(), int(data->size()));
    _loaded.insert(file);
    return true;
}

void WebAudioPlayer::reportUndecodable(const std::string& file, const std::string& reason) {
    _faults.report(file, reason);
}

void WebAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    stopBackgroundMusic();
    const std::string name = AudioPlayer::localizedFile(file);
    if (!load(name)) return;
    web_audio_play(0, name.c_str(), loop, 1.f, 0.f, 1.f, 1);
    _musicLoaded = true;
}

void WebAudioPlayer::stopBackgroundMusic() {
    web_audio_stop(0);
    _musicLoaded = _musicPaused = false;
}

void WebAudioPlayer::pauseBackgroundMusic() {
    if (!_musicLoaded) return;
    web_audio_pause(0, 1);
    _musicPaused = true;
}

void WebAudioPlayer::resumeBackgroundMusic() {
    if (!_musicLoaded) return;
    web_audio_pause(0, 0);
    _musicPaused = false;
}

bool WebAudioPlayer::isBackgroundMusicPlaying() {
    if (_musicLoaded && web_audio_music_ended()) _musicLoaded = _musicPaused = false;
    return _musicLoaded && !_musicPaused;
}

void WebAudioPlayer::setBackgroundMusicVolume(float volume) {
    _musicVolume = clampVolume(volume);
    web_audio_volume(1, _musicVolume);
}

unsigned WebAudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const std::string name = AudioPlayer::localizedFile(file);
    if (!load(name)) return 0;
    unsigned id = _nextId++;
    if (_nextId == 0) _nextId = 1;
    float p = pan > 1.f ? 1.f : pan < -1.f ? -1.f : (pan == pan ? pan : 0.f);
    web_audio_play(int(id & 0x7fffffff), name.c_str(), loop, pitch, p, clampVolume(gain), 0);
    return id;
}

void WebAudioPlayer::stopEffect(unsigned id) {
    if (id != 0) web_audio_stop(int(id & 0x7fffffff));
}

void WebAudioPlayer::stopAllEffects() { web_audio_stop_effects(); }
void WebAudioPlayer::pauseAllEffects() { web_audio_pause(-1, 1); }
void WebAudioPlayer::resumeAllEffects() { web_audio_pause(-1, 0); }

void WebAudioPlayer::setEffectsVolume(float volume) {
    _effectsVolume = clampVolume(volume);
    web_audio_volume(0, _effectsVolume);
}

void WebAudioPlayer::preloadEffect(const std::string& file) { load(AudioPlayer::localizedFile(file)); }

void WebAudioPlayer::setPageAway(bool away) { web_audio_away(away ? 1 : 0); }

} // namespace engine
