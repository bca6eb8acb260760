// A frame of N sprites on the EGL surfaceless context: one texture (batched into few
// draw calls) and two textures taking turns (a draw call per sprite).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/host/EngineOwner.h"
#include "engine/host/HeadlessHost.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// The tiles are written once per process: the lambda initializes a function-local static, so it
// runs on the first call and later calls return the stored path.
std::string fixtureDir() {
    static std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "brisella_bench_render";
        std::filesystem::create_directories(d);
        for (int i = 0; i < 2; ++i) {
            Image img(32, 32);
            // The first component is 0 for tile 0 and 200 for tile 1, which makes the two files
            // differ. A third tile would give 400, which wraps to 144 in a uint8_t.
            img.fill({uint8_t(200 * i), 100, 50, 200});
            img.saveToPath((d / ("tile" + std::to_string(i) + ".png")).string(), true);
        }
        return d.string() + "/";
    }();
    return dir;
}

void frameOfSprites(benchmark::State& state, bool alternate) {
    LogCapture quiet;
    // Declared before the host, so the host is destroyed first and the engine outlives it.
    EngineOwner engine({{fixtureDir()}, fixtureDir()});
    HeadlessHost::Options o;
    o.withGL = true;
    HeadlessHost host(o);
    if (!host.hasGL()) {
        state.SkipWithError("no EGL surfaceless context");
        return;
    }
    Scene* scene = Scene::create();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::create(alternate && (i % 2) ? "tile1.png" : "tile0.png");
        // Spreads the sprites the same way in each run: sprite 100 lands at 3700 % 1024 = 628 and
        // 5300 % 768 = 692.
        s->setPosition(float((i * 37) % 1024), float((i * 53) % 768));
        s->setRotation(float(i % 360));
        scene->addChild(s);
    }
    Director::getInstance()->runWithScene(scene);
    // One step outside the timed loop, so the work of the new scene's first frame is not measured.
    host.step();
    for (auto _ : state) host.step();
    const Renderer::Stats& st = Director::getInstance()->getRenderer()->getFrameStats();
    state.counters["drawCalls"] = double(st.drawCalls);
    // The rate multiplies n by the iterations before dividing by the time: 1000 sprites at 2 ms a
    // frame give 500000 per second.
    state.counters["sprites/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FrameOneTexture(benchmark::State& state) { frameOfSprites(state, false); }
void BM_FrameTwoTexturesInTurn(benchmark::State& state) { frameOfSprites(state, true); }

} // namespace

BENCHMARK(BM_FrameOneTexture)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTwoTexturesInTurn)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
