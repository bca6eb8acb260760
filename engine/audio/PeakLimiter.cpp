#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

PeakLimiter::PeakLimiter(int sampleRate, float ceiling, float releaseSeconds)
    : _ceiling(ceiling), _release(std::exp(-1.f / (std::max(1, sampleRate) * std::max(0.001f, releaseSeconds)))) {}

void PeakLimiter::process(float* samples, size_t frames, int channels) {
    if (channels <= 0) return;
    uint64_t limited = 0;
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<size_t>(channels);
        float peak = 0.f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
        // Back towards full gain, but never above what this frame allows.
        float gain = 1.f - (1.f - _gain) * _release;
        if (gain > 0.999f) gain = 1.f; // back in full (0.01 dB away): quiet frames pass bit for bit
        if (peak * gain > _ceiling) gain = _ceiling / peak * 0.99999f; // a rounding under, never over
        _gain = gain;
        if (gain < 1.f) {
            ++limited;
            for (int c = 0; c < channels; ++c) frame[c] *= gain;
        }
    }
    _limited.fetch_add(limited, std::memory_order_relaxed);
}

} // namespace engine
