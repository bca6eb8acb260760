// Reading what a sound file holds without playing it (libsndfile: WAV, MP3 and the other
// formats it knows), and the one-line report of a file that cannot be played.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace engine {

struct SoundInfo {
    int64_t frames = 0;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
};

// The file's length and layout; nothing, with the reason in error, when it is not a
// sound that decodes (unknown format, broken data, no known length).
std::optional<SoundInfo> probeSound(const std::string& fullPath, std::string& error);

// Writes "cannot play \"file\": reason" under the tag "audio", once per file name.
class SoundFaultLog {
public:
    void report(const std::string& file, const std::string& reason);
    bool wasReported(const std::string& file) const { return _reported.count(file) != 0; }

private:
    std::unordered_set<std::string> _reported;
};

// Volumes are 0..1; NaN counts as 0.
inline float clampVolume(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }

} // namespace engine
