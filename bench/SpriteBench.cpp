// The sprite benchmark on our engine, written as a game would be: a Scene with one
// full-screen background Sprite and N Sprites that it moves in update(), drawn by the
// director, headless through EGL or in the SDL2 window. See docs/performance.md.
#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "BenchCommon.h"
#include "engine/base/Log.h"
#include "engine/host/EngineOwner.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/SdlWindow.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// _movers and _sprites run in parallel: entry i of one drives entry i of the other, so both must
// be filled in the same order and keep the same length.
class SpriteField : public Scene {
public:
    static SpriteField* create(int n) {
        auto* s = new SpriteField();
        // A scene that fails to initialize is deleted directly, which is right only because
        // autorelease() has not been called on it yet.
        if (!s->initWithCount(n)) {
            delete s;
            return nullptr;
        }
        return static_cast<SpriteField*>(s->autorelease());
    }

    bool initWithCount(int n) {
        if (!Scene::init()) return false;
        // Added before the balls, and a missing picture here fails the whole scene, which the
        // probe in main() reports.
        Sprite* bg = Sprite::create("bench_background.png");
        if (!bg) return false;
        bg->setPosition(bench::kWidth / 2.f, bench::kHeight / 2.f);
        addChild(bg);
        _movers = bench::movers(n);
        for (const bench::Mover& m : _movers) {
            Sprite* s = Sprite::create("bench_ball.png");
            s->setPosition(m.x, m.y);
            addChild(s);
            _sprites.push_back(s);
        }
        scheduleUpdate();
        return true;
    }

    // The time step is ignored: each call makes one bench::move() per sprite, so the motion
    // depends on the number of frames and not on how long they took. A slow run therefore draws
    // the same positions as a fast one.
    void update(float) override {
        for (size_t i = 0; i < _sprites.size(); ++i) {
            bench::move(_movers[i]);
            _sprites[i]->setPosition(_movers[i].x, _movers[i].y);
        }
    }

private:
    std::vector<bench::Mover> _movers;
    // Plain pointers without ownership; the sprites are children of this scene, and nothing here
    // removes one while it is still listed.
    std::vector<Sprite*> _sprites;
};

// The pictures go through the engine's own loader, as a game's files would.
std::string writePictures() {
    // The process id in the name keeps two runs at the same time out of each other's folder, which
    // matters because main() deletes the whole folder at its end.
    auto dir = std::filesystem::temp_directory_path() / ("brisella_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto save = [&](const char* name, int w, int h, const std::vector<uint8_t>& px) {
        Image img(w, h);
        // std::copy checks no bounds, so px must not be longer than the image's buffer for w by h.
        std::copy(px.begin(), px.end(), img.getData());
        img.saveToPath((dir / name).string(), true);
    };
    save("bench_ball.png", bench::kSprite, bench::kSprite, bench::ballPixels());
    save("bench_background.png", bench::kWidth, bench::kHeight, bench::backgroundPixels());
    return dir.string();
}

} // namespace

// Exits with 2 for options that do not parse, with 1 when the setup fails or the log captured a
// problem, and with 0 otherwise.
int main(int argc, char** argv) {
    // --shot FILE saves the last frame measured, to look at (and to compare pictures).
    std::string shot;
    std::vector<char*> rest{argv[0]};
    // Takes --shot and its value out before bench::parse() sees the rest: "--shot a.png X" leaves
    // argv[0] and X. A --shot at the very end has no value and stays in the list for the parser.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--shot" && i + 1 < argc) shot = argv[++i];
        else rest.push_back(argv[i]);
    }
    bench::Options o;
    if (!bench::parse(int(rest.size()), rest.data(), o, bench::kUsage)) return 2;
    // Installed before the pictures and the engine, so that problems from the setup are counted at
    // the end too.
    LogCapture quiet;
    std::string dir = writePictures();
    // The pictures' folder is the writable one too, so no settings of a player are read.
    EngineOwner engine({{dir + "/"}, dir + "/"});
    const Size frameSize(bench::kWidth, bench::kHeight);

    std::unique_ptr<HeadlessHost> host;
    SdlWindow* window = nullptr;
    if (o.window) {
        SdlWindow::Options wo;
        wo.title = "Brisella sprite benchmark";
        wo.size = frameSize;
        wo.resizable = false;
        // With vsync a frame would wait for the display, and the measured time would be its
        // refresh interval instead of the cost of drawing.
        wo.vsync = false;
        std::unique_ptr<SdlWindow> w = SdlWindow::create(wo);
        if (!w) {
            std::fprintf(stderr, "sprite_bench: no window (is there a display?)\n");
            return 1;
        }
        // The view takes ownership of the window below, so this plain pointer is kept for
        // pumpEvents() in each frame. It is valid as long as the view holds the window.
        window = w.get();
        Director::getInstance()->setEngineThread();
        // The size is read while w still owns the window; after the move on the next line w is
        // null.
        GLView* view = GLView::createWithFrameSize("bench", w->drawableSize());
        view->setContext(std::move(w));
        Director::getInstance()->setOpenGLView(view);
    } else {
        HeadlessHost::Options ho;
        ho.frameSize = frameSize;
        ho.withGL = true;
        host = std::make_unique<HeadlessHost>(ho);
    }
    Director* director = Director::getInstance();
    // One check for both branches: whichever way the context was made, without a renderer there is
    // nothing to measure.
    if (!director->getRenderer()) {
        std::fprintf(stderr, "sprite_bench: no GL ES 2 context\n");
        return 1;
    }
    director->getOpenGLView()->setDesignResolutionSize(bench::kWidth, bench::kHeight, ResolutionPolicy::EXACT_FIT);

    // One measured frame. The step given to the director is fixed at 1/60 s, whatever the frame
    // really took.
    auto frame = [&] {
        if (window) window->pumpEvents();
        director->mainLoop(1.f / 60.f);
        // Blocks until the GL commands are complete. Without it the time would cover little more
        // than handing them over, not drawing them.
        glFinish();
    };
    const char* name = o.window ? "engine-window" : "engine-headless";
    // Measures one sprite count. The search calls it again and again with other counts, so each
    // call builds a new scene, and only the first may start the director with runWithScene().
    auto probe = [&](int n) {
        SpriteField* scene = SpriteField::create(n);
        if (!scene) {
            std::fprintf(stderr, "sprite_bench: the pictures did not load\n");
            std::exit(1);
        }
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        bench::Result r = bench::measure(n, frame, o.warmup, o.frames);
        // Read after the measurement, before another frame can change the numbers.
        const Renderer::Stats& st = director->getRenderer()->getFrameStats();
        r.drawCalls = double(st.drawCalls);
        r.vertices = double(st.vertices);
        return r;
    };
    if (o.search) {
        int n = bench::searchLargestN(probe, name, o.verbose);
        std::printf("%s largest_n_at_60fps=%d\n", name, n);
    } else {
        bench::print(name, probe(o.n));
    }
    if (!shot.empty()) {
        // The capture must be asked for before the frame that fills it, so one more frame is drawn
        // here, outside the measurement.
        director->getRenderer()->requestFrameCapture();
        frame();
        auto image = director->getRenderer()->takeCapturedFrame();
        if (!image || !image->saveToPath(shot, false))
            std::fprintf(stderr, "sprite_bench: cannot save %s\n", shot.c_str());
    }
    size_t problems = quiet.problems().size();
    for (const auto& line : quiet.problems()) std::fprintf(stderr, "%s\n", line.c_str());
    // The headless host goes before the folder is removed. With a window this pointer is already
    // null and the call does nothing.
    host.reset();
    std::filesystem::remove_all(dir);
    return problems ? 1 : 0;
}
