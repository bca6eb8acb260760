// Small sound files that the audio tests write for themselves.
#pragma once

#include <string>

namespace audiotest {

// A 16-bit PCM WAV of a 440 Hz tone with exactly `frames` frames.
void writeWav(const std::string& path, int sampleRate, int channels, int frames);
// The same, lasting `seconds` (rounded to whole frames).
void writeWavSeconds(const std::string& path, int sampleRate, double seconds);
// Whether the lame encoder can be run.
bool haveLame();
// Encodes a WAV as MP3 with lame; false when that fails.
bool encodeMp3(const std::string& wavPath, const std::string& mp3Path);

} // namespace audiotest
