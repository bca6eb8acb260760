#include "engine/audio/SoundFile.h"

#include <sndfile.h>

#include <vector>

#include "engine/base/Log.h"

namespace engine {

std::optional<SoundInfo> probeSound(const std::string& fullPath, std::string& error) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(fullPath.c_str(), SFM_READ, &info);
    if (!sf) {
        error = sf_strerror(nullptr);
        return std::nullopt;
    }
    std::optional<SoundInfo> result;
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0 || info.frames == SF_COUNT_MAX) {
        error = "no known length";
    } else {
        // A header can promise data that is not there: decode the first block to be sure.
        std::vector<float> block(static_cast<size_t>(info.channels) * 256);
        sf_count_t got = info.frames > 0 ? sf_readf_float(sf, block.data(), 256) : 0;
        if (info.frames > 0 && got <= 0) {
            error = "its data does not decode";
        } else {
            result = SoundInfo{info.frames, info.samplerate, info.channels,
                               static_cast<double>(info.frames) / info.samplerate};
        }
    }
    sf_close(sf);
    return result;
}

void SoundFaultLog::report(const std::string& file, const std::string& reason) {
    if (!_reported.insert(file).second) return;
    logWithTag(LogPriority::Warn, "audio", "cannot play \"%s\": %s", file.c_str(), reason.c_str());
}

} // namespace engine
