#include "FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace brisella_fuzz {

// The bytes as a sound file (named .wav or .mp3 by what they start with, as the game's
// files are), played as an effect and as music through the recording player: a file
// that does not decode gets exactly one "cannot play" line and plays nothing; one that
// decodes plays for what decodes (one "is damaged" line when that is less than its header
// says) and then ends.
bool sound(const uint8_t* data, size_t size) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const char* name = size >= 4 && std::memcmp(data, "RIFF", 4) == 0 ? "fuzz.wav" : "fuzz.mp3";
    std::error_code ec;
    std::filesystem::create_directories(files.getWritablePath(), ec);
    // A plain write: the atomic one syncs, which would slow every input down.
    FILE* f = std::fopen(files.writablePathFor(name).c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        fail("sound", "the input cannot be written");
    std::string error;
    auto info = engine::probeSound(files.writablePathFor(name), error);
    if (!info && error.empty()) fail("sound", "rejected without a reason");
    if (info && (info->frames < 0 || info->sampleRate <= 0 || info->channels <= 0 || !std::isfinite(info->seconds)))
        fail("sound", "a length that is not one was given");

    engine::LogCapture log;
    double now = 0;
    engine::RecordingAudioPlayer player;
    player.setClock([&now] { return now; });
    unsigned id = player.playEffect(name, false, 1.f, 0.f, 1.f);
    player.playBackgroundMusic(name, false);
    if (!info) {
        if (id != 0 || player.isBackgroundMusicPlaying()) fail("sound", "a file that does not decode plays");
        if (log.count("W/audio: cannot play \"") != 1 || log.lines().size() != 1)
            fail("sound", "a file that does not decode is not reported in one line");
    } else {
        if (id == 0) fail("sound", "a file that decodes does not play");
        const bool damaged = !info->damage.empty();
        if (log.lines().size() != (damaged ? 1u : 0u) || (damaged && log.count("\" is damaged (") != 1))
            fail("sound", "a damaged file is not reported in exactly one line, or a whole one is");
        if (info->seconds > 0 && std::fabs(player.effect(id)->duration - info->seconds) > 1e-9)
            fail("sound", "the effect does not last what decodes");
        now = info->seconds + 0.5;
        if (player.isEffectActive(id) || player.isBackgroundMusicPlaying()) fail("sound", "the sound never ends");
    }
    std::remove(files.writablePathFor(name).c_str());
    return info.has_value();
}

} // namespace brisella_fuzz
