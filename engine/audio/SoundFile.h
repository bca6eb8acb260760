// Reading what a sound file holds without playing it (libsndfile: WAV, MP3 and the other
// formats it knows), and the one-line reports of a file that cannot be played or is cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace engine {

struct SoundInfo {
    int64_t frames = 0; // what decodes, which a damaged file has fewer of than it claims
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    // Why the file decodes shorter than its header says; "" when it is whole.
    std::string damage;
};

// The file's length and layout, found by decoding all of it; nothing, with the reason in
// error, when it is not a sound that decodes (empty, unknown format, broken data, no
// known length). A file that decodes in part gives what decodes, with damage set.
std::optional<SoundInfo> probeSound(const std::string& fullPath, std::string& error);

// Writes one line per file name for the life of the log, under the tag "audio":
// "cannot play \"file\": reason" for a file that plays nothing, and
// "\"file\" is damaged (reason); it plays the N s that decode" for one that plays in part.
class SoundFaultLog {
public:
    void report(const std::string& file, const std::string& reason);
    void reportDamaged(const std::string& file, const SoundInfo& info);
    bool wasReported(const std::string& file) const { return _reported.count(file) != 0; }

private:
    std::unordered_set<std::string> _reported;
};

// Volumes are 0..1; NaN counts as 0.
inline float clampVolume(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }

} // namespace engine
