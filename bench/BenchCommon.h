// What the sprite benchmarks share, so the engine program and the raw floor draw the same
// frames: the pictures, the sprites' paths, frame timing and the search for the largest
// sprite count that keeps 60 frames a second.
#pragma once

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

constexpr int kWidth = 1024, kHeight = 768, kSprite = 32;
constexpr double kBudgetMs = 1000.0 / 60.0;

// ---- Pictures: straight (not premultiplied) RGBA, row 0 at the top ----
// A ball with a soft rim: opaque in the middle, partly transparent towards the edge and
// fully transparent in the corners, so blending matters.
inline std::vector<uint8_t> ballPixels() {
    std::vector<uint8_t> px(size_t(kSprite) * kSprite * 4);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            float dx = float(x) + 0.5f - kSprite / 2.f, dy = float(y) + 0.5f - kSprite / 2.f;
            float d = std::sqrt(dx * dx + dy * dy) / (kSprite / 2.f);
            float a = std::clamp((1.f - d) * 4.f, 0.f, 1.f);
            uint8_t* p = &px[(size_t(y) * kSprite + x) * 4];
            p[0] = uint8_t(120 + x * 4), p[1] = uint8_t(60 + y * 5), p[2] = 200, p[3] = uint8_t(a * 255.f + 0.5f);
        }
    return px;
}
// An opaque gradient for the whole screen.
inline std::vector<uint8_t> backgroundPixels() {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
            p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 3), p[2] = uint8_t(128 + (x ^ y) % 64), p[3] = 255;
        }
    return px;
}
inline void premultiply(std::vector<uint8_t>& px) {
    for (size_t i = 0; i < px.size(); i += 4)
        for (int c = 0; c < 3; ++c) px[i + c] = uint8_t((unsigned(px[i + c]) * px[i + 3] + 127) / 255);
}

// ---- Paths: sprite i bounces inside the screen at its own speed (points, y upwards) ----
struct Mover {
    float x, y, vx, vy;
};
inline std::vector<Mover> movers(int n) {
    std::vector<Mover> m(size_t(std::max(n, 0)));
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    };
    for (Mover& v : m) {
        v.x = kSprite / 2.f + next() * (kWidth - kSprite);
        v.y = kSprite / 2.f + next() * (kHeight - kSprite);
        v.vx = (next() - 0.5f) * 400.f;
        v.vy = (next() - 0.5f) * 400.f;
    }
    return m;
}
// Centres move by a fixed 1/60 s a frame, so every program draws the same frames.
inline void move(Mover& v) {
    constexpr float dt = 1.f / 60.f, lo = kSprite / 2.f;
    v.x += v.vx * dt, v.y += v.vy * dt;
    if (v.x < lo || v.x > kWidth - lo) v.vx = -v.vx, v.x = std::clamp(v.x, lo, kWidth - lo);
    if (v.y < lo || v.y > kHeight - lo) v.vy = -v.vy, v.y = std::clamp(v.y, lo, kHeight - lo);
}

// ---- Timing ----
inline double nowMs(clockid_t clock = CLOCK_MONOTONIC) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Result {
    int n = 0;
    double meanMs = 0, p95Ms = 0; // mean: the median of the means of three equal parts
    double cpuMainMs = 0;         // this thread's CPU time a frame (our code and the driver's set-up)
    double cpuAllMs = 0;          // the whole process's, the driver's drawing threads included
    double drawCalls = 0, vertices = 0;
};

// Runs frame() warmup times unmeasured, then frames times measured. frame() draws one
// whole frame and waits until it is finished.
inline Result measure(int n, const std::function<void()>& frame, int warmup, int frames) {
    for (int i = 0; i < warmup; ++i) frame();
    std::vector<double> t;
    t.reserve(size_t(frames));
    double cpu0 = nowMs(CLOCK_THREAD_CPUTIME_ID), all0 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) {
        double a = nowMs();
        frame();
        t.push_back(nowMs() - a);
    }
    Result r;
    r.n = n;
    r.cpuMainMs = (nowMs(CLOCK_THREAD_CPUTIME_ID) - cpu0) / frames;
    r.cpuAllMs = (nowMs(CLOCK_PROCESS_CPUTIME_ID) - all0) / frames;
    // The mean of each third of the frames, and the middle one of the three: a burst of
    // other work on the machine spoils one third, not the verdict.
    double part[3] = {0, 0, 0};
    for (size_t i = 0; i < t.size(); ++i) part[i * 3 / t.size()] += t[i] / double(std::max<size_t>(1, t.size() / 3));
    std::sort(part, part + 3);
    r.meanMs = part[1];
    std::sort(t.begin(), t.end());
    r.p95Ms = t[std::min(t.size() - 1, size_t(std::ceil(0.95 * double(t.size()))) - 1)];
    return r;
}

inline void print(const char* program, const Result& r) {
    std::printf("%s n=%d mean_ms=%.2f p95_ms=%.2f cpu_main_ms=%.2f cpu_all_ms=%.2f draw_calls=%.0f vertices=%.0f\n",
                program, r.n, r.meanMs, r.p95Ms, r.cpuMainMs, r.cpuAllMs, r.drawCalls, r.vertices);
    std::fflush(stdout);
}

// The largest N (to a step of 50) whose mean frame stays within 16.7 ms: doubling from 1000,
// then halving the interval. probe(n) sets up n sprites and measures them.
inline int searchLargestN(const std::function<Result(int)>& probe, const char* program, bool verbose) {
    int lo = 0, hi = 0, n = 1000;
    while (!hi) {
        Result r = probe(n);
        if (verbose) print(program, r);
        if (r.meanMs <= kBudgetMs) {
            lo = n;
            n *= 2;
            if (n > 400000) return lo;
        } else {
            hi = n;
        }
    }
    while (hi - lo > 50) {
        int mid = (lo + hi) / 2 / 50 * 50;
        if (mid <= lo) mid = lo + 50;
        Result r = probe(mid);
        if (verbose) print(program, r);
        (r.meanMs <= kBudgetMs ? lo : hi) = mid;
    }
    return lo;
}

// ---- Command line shared by both programs ----
struct Options {
    bool window = false; // SDL2 window instead of EGL surfaceless
    int n = 5000;
    bool search = false;
    bool verbose = false;
    int warmup = 20, frames = 120;
};
inline bool parse(int argc, char** argv, Options& o, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int& out) {
            if (i + 1 >= argc) return false;
            out = std::atoi(argv[++i]);
            return out > 0;
        };
        bool ok = true;
        if (a == "--window") o.window = true;
        else if (a == "--headless") o.window = false;
        else if (a == "--search") o.search = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--n") ok = value(o.n);
        else if (a == "--frames") ok = value(o.frames);
        else if (a == "--warmup") ok = value(o.warmup);
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "%s", usage);
            return false;
        }
    }
    return true;
}

constexpr const char* kUsage =
    "usage: PROGRAM [--headless | --window] [--n N | --search] [--frames F] [--warmup W] [--verbose]\n"
    "  --n N      measure N moving 32 x 32 sprites over a full-screen background (default 5000)\n"
    "  --search   find the largest N whose mean frame stays within 16.7 ms (60 fps)\n"
    "  --window   draw in an SDL2 window (needs a display; vsync off) instead of EGL surfaceless\n";

} // namespace bench
