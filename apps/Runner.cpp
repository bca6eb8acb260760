#include "Runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "EmbeddedJvm.h"
#include "HostSetup.h"
#include "RunnerDump.h"
#include "app/GameApp.h"
#include "app/Natives.h"
#include "app/demoClass.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/host/EngineOwner.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;

namespace runner {
namespace {
constexpr const char* kName = "brisella-headless";

std::string outPath(const Options& o, const std::string& name) {
    fs::path p(name);
    return p.is_absolute() ? p.string() : (fs::path(o.out) / p).string();
}

// A failure is not reported here: the write that follows fails in turn and its caller logs that.
void makeParent(const std::string& path) {
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
}

bool writeDump(const std::string& path, const engine::LogCapture& log) {
    makeParent(path);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << makeDump(log.lines()).dump(1, ' ') << '\n';
    // Flushing before the stream is tested brings out write errors, such as a full disk, that
    // would otherwise surface only in the destructor, unseen.
    return static_cast<bool>(f.flush());
}

bool writeShot(const std::string& path, engine::Image* image) {
    makeParent(path);
    return image && image->saveToPath(path, false);
}

// A folder of its own under the system's temporary folder; "" when none can be made.
std::string makeTempDataDir() {
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "brisella-run-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// The last frame with a dump step; 0 with none.
uint64_t lastDumpFrame(const Script& script) {
    // eventFrames runs parallel to events. The last dump in the list wins, so the result is the
    // highest frame only while the script's events are in frame order.
    uint64_t last = 0;
    for (size_t i = 0; i < script.events.size(); ++i)
        if (script.events[i].kind == FrameEvent::Kind::Dump) last = script.eventFrames[i];
    return last;
}

// A dump shows every log line and sound call so far. Once no dump is left to come, what
// the run has collected is dropped, but for the warning and error lines its summary prints.
void forgetWhatNoDumpShows(engine::LogCapture& log, std::vector<std::string>& problems) {
    // The problem lines are moved out before clear() drops the log they come from.
    if (!log.lines().empty()) {
        for (std::string& line : log.problems()) problems.push_back(std::move(line));
        log.clear();
    }
    if (engine::RecordingAudioPlayer* player = engine::AudioPlayer::getInstance()->recording())
        if (!player->calls().empty()) player->clearCalls();
}

// Input, natives and the app's hooks, given to the game before the frame runs.
void before(const FrameEvent& e, engine::HeadlessHost& host, engine::Application* app) {
    using K = FrameEvent::Kind;
    constexpr auto design = engine::HeadlessHost::Coords::Design;
    switch (e.kind) {
    case K::TouchDown: host.touchBegin(e.point, design, e.id); break;
    case K::TouchMove: host.touchMove(e.point, design, e.id); break;
    case K::TouchUp: host.touchEnd(e.point, design, e.id); break;
    case K::TouchCancel: host.touchCancel(e.point, design, e.id); break;
    case K::KeyPress: host.keyPress(e.key); break;
    case K::KeyRelease: host.keyRelease(e.key); break;
    case K::Background: app->applicationDidEnterBackground(); break;
    case K::Foreground: app->applicationWillEnterForeground(); break;
    case K::Native:
        if (host::embeddedJvmRunning()) {
            if (!host::callNativeFromJava(e.native(), e.args()))
                engine::logError("%s: step %zu: the native %s could not be called", kName, e.step, e.native().c_str());
        } else if (const natives::NativeEntry* n = natives::findNative(e.native())) {
            n->call(e.args());
        }
        break;
    default: break;
    }
}
} // namespace

int run(const Options& o) {
    std::error_code ec;
    std::string data = o.data;
    const bool tempData = data.empty();
    if (tempData) data = makeTempDataDir();
    if (data.empty() || (fs::create_directories(data, ec), !fs::is_directory(data))) {
        std::fprintf(stderr, "%s: the settings folder %s cannot be made\n", kName, data.c_str());
        return 1;
    }
    fs::create_directories(o.out, ec);

    if (o.random) engine::Random::script(*o.random);
    if (o.seed) engine::Random::seed(*o.seed);
    else if (o.random) engine::Random::seed(0);

    int code = 0;
    {
        // Captured from the first read of the settings on, so that a damaged file's line
        // counts and shows in the dumps like any other.
        engine::LogCapture log(!o.verbose);
        // Made under the capture: a damaged settings file's line counts like any other,
        // and the game's scene ends under it too, after the host.
        engine::EngineOwner engine({o.searchPaths, data});
        // Shares the game copies out go to the run's folder, never into the user's home.
        demoClass::setShareFolder(data);
        engine::HeadlessHost host(o.host);
        if (o.jvm) {
            if (!host::startEmbeddedJvm(host::findJavaJar())) return 1;
        } else {
            engineAppInit();
        }
        engine::Application* app = engine::Application::getInstance();
        app->initGLContextAttrs();
        if (o.firstScene) GameApp::setFirstScene(o.firstScene);
        app->applicationDidFinishLaunching();
        engine::Director* director = engine::Director::getInstance();

        const uint64_t lastDump = lastDumpFrame(o.script);
        std::vector<std::string> problems; // the log's problem lines once the log itself is dropped
        uint64_t frame = 0;
        bool quit = false;
        while (frame < o.frames && !quit) {
            ++frame;
            const std::vector<FrameEvent> events = o.script.eventsIn(frame);
            bool shot = false;
            for (const FrameEvent& e : events) {
                if (!e.afterFrame()) before(e, host, app);
                shot = shot || e.kind == FrameEvent::Kind::Shot;
            }
            if (shot && director->getRenderer()) director->getRenderer()->requestFrameCapture();
            host.step(1);
            std::unique_ptr<engine::Image> image;
            if (shot && director->getRenderer()) image = director->getRenderer()->takeCapturedFrame();
            for (const FrameEvent& e : events) {
                if (e.kind == FrameEvent::Kind::Shot) {
                    const std::string path = outPath(o, e.file());
                    if (!writeShot(path, image.get()))
                        engine::logError("%s: step %zu: the shot could not be saved to %s", kName, e.step,
                                         path.c_str());
                } else if (e.kind == FrameEvent::Kind::Dump) {
                    const std::string path = outPath(o, e.file());
                    if (!writeDump(path, log))
                        engine::logError("%s: step %zu: the dump could not be written to %s", kName, e.step,
                                         path.c_str());
                } else if (e.kind == FrameEvent::Kind::Quit) {
                    quit = true;
                }
            }
            if (frame >= lastDump) forgetWhatNoDumpShows(log, problems);
        }
        // As when the window closes: what the game wrote last is on disk.
        engine::SettingsStore::getInstance().flush();

        for (std::string& line : log.problems()) problems.push_back(std::move(line));
        std::printf("%s: ran %llu frames (%.3f s of game time) %s\n", kName, static_cast<unsigned long long>(frame),
                    frameTime(frame), host.hasGL() ? "drawing through EGL" : "without drawing");
        if (!problems.empty()) {
            std::printf("%s: %zu warning or error lines:\n", kName, problems.size());
            for (const std::string& line : problems) std::printf("  %s\n", line.c_str());
            code = 1;
        }
    }
    if (tempData) fs::remove_all(data, ec);
    std::fflush(stdout);
    return code;
}

} // namespace runner
