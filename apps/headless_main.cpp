// The headless runner: launches the game with no window, runs a number of frames of
// exactly 1/60 s, and reports what it saw. With --gl it draws through EGL too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HostSetup.h"
#include "PreviewScene.h"
#include "app/GameApp.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
void usage() {
    std::printf("usage: brisella-headless [--frames N] [--gl] [--size WIDTHxHEIGHT] [--data DIR]\n"
                "  runs the game without a window for N frames (default 600, ten seconds);\n"
                "  --data keeps the settings in DIR instead of the user's data folder\n");
}
} // namespace

int main(int argc, char** argv) {
    int frames = 600;
    std::string dataDir;
    engine::HeadlessHost::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (a == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (a == "--gl") {
            options.withGL = true;
        } else if (a == "--size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                usage();
                return 2;
            }
            options.frameSize = engine::Size(static_cast<float>(w), static_cast<float>(h));
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "brisella-headless: unknown argument \"%s\"\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (!host::useAssets(argv[0])) return 1;
    if (!dataDir.empty()) engine::FileUtils::getInstance().setWritablePath(dataDir);

    engine::LogCapture problems(false);
    engine::HeadlessHost host(options);
    engineAppInit();
    engine::Application* app = engine::Application::getInstance();
    app->initGLContextAttrs();
    // Until the main screen is built the game opens on the room itself.
    GameApp::setFirstScene(createPreviewScene);
    app->applicationDidFinishLaunching();
    host.step(frames);

    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    std::printf("brisella-headless: ran %d frames (%.1f s of game time)%s; %s\n", frames, frames / 60.0,
                host.hasGL() ? " drawing through EGL" : " without drawing",
                running ? "the room preview ran (the main screen and the levels are still being built)"
                        : "no scene ran");
    size_t bad = problems.problems().size();
    if (bad) std::printf("brisella-headless: %zu warning or error lines (above)\n", bad);
    return bad ? 1 : 0;
}
