// The output limiter alone, on made-up signals: nothing leaves at or above its ceiling, and
// what stays under it passes bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/PeakLimiter.h"

using engine::PeakLimiter;

namespace {

constexpr int kRate = 44100;

// Stereo frames of a sine of the given amplitude per channel.
std::vector<float> sine(float left, float right, double seconds, double hz = 440.0) {
    std::vector<float> out;
    const size_t frames = static_cast<size_t>(seconds * kRate);
    for (size_t f = 0; f < frames; ++f) {
        const float s = static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(f) / kRate));
        out.push_back(left * s);
        out.push_back(right * s);
    }
    return out;
}

float peakOf(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.f;
    for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

// Run through the limiter in blocks the size the mixer uses.
void run(PeakLimiter& limiter, std::vector<float>& x) {
    for (size_t at = 0; at < x.size(); at += 2048)
        limiter.process(x.data() + at, std::min<size_t>(1024, (x.size() - at) / 2), 2);
}

} // namespace

TEST(PeakLimiterTest, NoSumOfSoundsLeavesAtOrAboveTheCeiling) {
    struct Case {
        const char* what;
        float left, right;
    };
    for (const Case& c : {Case{"just over the ceiling", 0.95f, 0.95f}, Case{"twice full scale", 2.f, 2.f},
                          Case{"eight sounds at full scale", 8.f, 8.f}, Case{"one side only", 3.f, 0.2f}}) {
        PeakLimiter limiter(kRate);
        auto x = sine(c.left, c.right, 0.5);
        run(limiter, x);
        EXPECT_LE(peakOf(x), limiter.ceiling()) << c.what;
        EXPECT_GT(peakOf(x), 0.8f * limiter.ceiling()) << c.what << ": turned down far more than needed";
        EXPECT_GT(limiter.limitedFrames(), 0u) << c.what;
    }
}

TEST(PeakLimiterTest, SoundUnderTheCeilingPassesUntouchedSoMusicNeverPumps) {
    PeakLimiter limiter(kRate);
    auto x = sine(0.8f, 0.5f, 1.0);
    const auto before = x;
    run(limiter, x);
    EXPECT_EQ(x, before);
    EXPECT_EQ(limiter.limitedFrames(), 0u);
}

TEST(PeakLimiterTest, BothChannelsGoDownTogetherAndComeBackAfterTheRelease) {
    PeakLimiter limiter(kRate);
    // A loud moment over quiet music, then the music alone again.
    auto x = sine(2.f, 1.f, 0.2);
    auto quiet = sine(0.4f, 0.2f, 3.0);
    x.insert(x.end(), quiet.begin(), quiet.end());
    const auto before = x;
    run(limiter, x);
    // The balance of the two sides holds while the gain is down.
    for (size_t i = 0; i + 1 < 0.2 * kRate * 2; i += 2) {
        if (std::fabs(before[i]) < 0.1f) continue;
        ASSERT_NEAR(x[i] / before[i], x[i + 1] / before[i + 1], 1e-4) << i;
    }
    // Well after the loud moment the music is back at its own level, bit for bit.
    const size_t late = static_cast<size_t>(2.5 * kRate) * 2;
    EXPECT_TRUE(std::equal(x.begin() + static_cast<long>(late), x.end(), before.begin() + static_cast<long>(late)));
    EXPECT_EQ(limiter.gain(), 1.f);
}
