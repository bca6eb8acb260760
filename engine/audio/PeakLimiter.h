// A peak limiter for the mixed output: whatever is played at once, no sample leaves it at or
// above its ceiling, and sound that stays under the ceiling passes untouched.
//
// It works on interleaved float frames, all channels turned down together (so that the
// stereo image holds). The gain drops at once to what the loudest sample of a frame needs and
// comes back towards 1 over the release time: no look-ahead, so no delay is added. Music and
// voices, which sit well under the ceiling, are never touched, so nothing pumps with them.
//
// One thread at a time calls process() (the audio thread); limitedFrames() may be read from
// any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

class PeakLimiter {
public:
    // ceiling: linear amplitude (0.891 is -1 dBFS); release: seconds to come most of the
    // way (1 - 1/e) back from a cut.
    explicit PeakLimiter(int sampleRate, float ceiling = 0.891f, float releaseSeconds = 0.25f);

    void process(float* samples, size_t frames, int channels);

    float ceiling() const { return _ceiling; }
    float gain() const { return _gain; }
    // Frames that left with less than full gain, since the start.
    uint64_t limitedFrames() const { return _limited.load(std::memory_order_relaxed); }

private:
    float _ceiling;
    float _release; // per frame: how much of the remaining cut stays
    float _gain = 1.f;
    std::atomic<uint64_t> _limited{0};
};

} // namespace engine
