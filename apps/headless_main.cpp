// The headless runner: the real game with no window, frames of exactly 1/60 s of game
// time run as fast as the machine allows, input from a script, screenshots and state
// dumps as output. docs/runner.md is its contract.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "HostSetup.h"
#include "Runner.h"
#include "RunnerScript.h"
#include "app/MultiLanguage.h"
#include "app/PlayOptions.h"
#include "app/SceneTable.h"

namespace {
constexpr const char* kName = "brisella-headless";

// The largest script read: far above an hour of random play, far below what a device
// that never ends (/dev/zero) would fill memory with.
constexpr size_t kMaxScriptSize = 64u << 20;

// A script file: a regular file of at most kMaxScriptSize bytes. Opened without blocking,
// so that a pipe or a device given by mistake is refused rather than waited on.
bool readScript(const std::string& path, std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the file tested is the file read. A
    // folder can be opened for reading too, and is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "is not a file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxScriptSize) {
        error = "is larger than the " + std::to_string(kMaxScriptSize >> 20) + " MiB a script may be";
    } else {
        char buf[65536];
        for (;;) {
            // read may return fewer bytes than asked for, so the loop goes on until it returns 0
            // at the end of the file. A call broken off by a signal (EINTR) is repeated.
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            // Counted again while reading, since a file can grow after fstat or report a size of
            // 0, as many under /proc do. text goes over the limit by at most one buffer before the
            // loop stops.
            if (text.size() > kMaxScriptSize) {
                error = "is larger than the " + std::to_string(kMaxScriptSize >> 20) + " MiB a script may be";
                break;
            }
        }
    }
    ::close(fd);
    // An empty error means success, so the caller must pass one in empty. text is appended to, and
    // after a failure may hold part of the file.
    return error.empty();
}

void usage(FILE* to) {
    // The one %s takes sceneNames(); a literal percent sign added to this text must be doubled.
    std::fprintf(to,
                 "usage: brisella-headless [options]\n"
                 "  runs the game without a window, 1/60 s of game time a frame, as fast as it can\n"
                 "  --script FILE     steps to run (a JSON array; see docs/runner.md)\n"
                 "  --until SECONDS   game time to run to (default: 1 s after the last step)\n"
                 "  --frames N        run exactly N frames instead\n"
                 "  --gl              draw through EGL (needed for shots)\n"
                 "  --size WxH        the window's size in pixels (default 1024x768)\n"
                 "  --scene NAME      open that scene after launch: %s\n"
                 "  --language CODE   play in that language, as if the device were set to it (fr, zh, ...;\n"
                 "                    a language chosen in the game, kept in --data, still wins)\n"
                 "  --data DIR        keep the settings in DIR (default: a fresh temporary folder)\n"
                 "  --out DIR         where relative shot and dump names go (default: .)\n"
                 "  --random LIST     comma-separated 32-bit values the random source returns first\n"
                 "  --seed N          the random source is a fixed sequence from N\n"
                 "  --jvm             run the Java side in an embedded JVM\n"
                 "  --verbose         show the game's log lines as they are written\n"
                 "  --no-hints        no helping hand (a level repeats its instruction and pulses the\n"
                 "                    next thing to touch after 12 s without a touch)\n"
                 "  --kiosk           kiosk mode: the back key in a level and the share button ask the\n"
                 "                    parent gate first (hold two opposite corners for 3 s)\n"
                 "  --help            this text\n"
                 "exit codes: 0 a clean run, 1 warning or error lines in the log (printed) or a fault,\n"
                 "            2 bad arguments or a bad script\n",
                 sceneNames().c_str());
}

int badArguments(const std::string& message) {
    std::fprintf(stderr, "%s: %s (see --help)\n", kName, message.c_str());
    return 2;
}

std::optional<std::vector<uint32_t>> parseRandomList(const std::string& text) {
    std::vector<uint32_t> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        auto v = host::parseInteger(item, 0, 0xFFFFFFFFll);
        if (!v) return std::nullopt;
        values.push_back(static_cast<uint32_t>(*v));
    }
    // getline gives no empty item after a final comma: "1,2," yields just 1 and 2, so that comma
    // is looked for here. The empty test comes first because back() on an empty string is
    // undefined.
    if (values.empty() || text.back() == ',') return std::nullopt;
    return values;
}
} // namespace

// Checks the arguments, then the script, and last the assets, before the game is run. o collects
// the settings and is handed to run, whose result becomes the exit code. --help ends the program
// at once, so arguments after it aren't looked at, though a bad one before it is still reported.
int main(int argc, char** argv) {
    runner::Options o;
    std::string scriptFile, scene;
    // Optional, so that "not given" differs from 0: --frames 0 asks for no frames, while leaving
    // it out falls back to the script's length.
    std::optional<double> until;
    std::optional<long long> frames;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--gl") {
            o.host.withGL = true;
        } else if (a == "--jvm") {
            o.jvm = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--no-hints") {
            setHelpingHandAllowed(false);
        } else if (a == "--kiosk") {
            setKioskMode(true);
        } else if (a == "--script" || a == "--until" || a == "--frames" || a == "--size" || a == "--scene" ||
                   a == "--data" || a == "--out" || a == "--random" || a == "--seed" || a == "--language") {
            // The next argument is taken as the value whatever it looks like: --out --gl sets the
            // folder to "--gl" and doesn't turn drawing on.
            if (i + 1 >= argc) return badArguments(a + " needs a value");
            const std::string v = argv[++i];
            if (a == "--script") {
                scriptFile = v;
            } else if (a == "--until") {
                // The assignment stands inside the test, and || reads *until once it is known to
                // hold a value. 86400 s is also the limit on a step's "at".
                if (!(until = host::parseSeconds(v)) || *until > 86400)
                    return badArguments("--until needs seconds (a number from 0 to 86400), not \"" + v + "\"");
            } else if (a == "--frames") {
                if (!(frames = host::parseInteger(v, 0, 100000000)))
                    return badArguments("--frames needs a whole number from 0, not \"" + v + "\"");
            } else if (a == "--size") {
                auto size = host::parseSize(v);
                if (!size) return badArguments("--size needs WIDTHxHEIGHT (for example 1280x720), not \"" + v + "\"");
                o.host.frameSize = *size;
            } else if (a == "--scene") {
                if (!host::sceneExists(v)) return badArguments("no scene \"" + v + "\"; there are " + sceneNames());
                scene = v;
            } else if (a == "--language") {
                if (!host::useLanguage(v))
                    return badArguments("no language \"" + v + "\"; the codes are " + languageCodeList());
            } else if (a == "--data") {
                o.data = v;
            } else if (a == "--out") {
                o.out = v;
            } else if (a == "--random") {
                if (!(o.random = parseRandomList(v)))
                    return badArguments("--random needs comma-separated whole numbers from 0 to 4294967295, not \"" +
                                        v + "\"");
            } else {
                // This last branch is --seed by elimination. An option added to the list above
                // without a branch of its own would be read as a seed.
                auto n = host::parseInteger(v, 0, 0xFFFFFFFFll);
                if (!n) return badArguments("--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"");
                o.seed = static_cast<uint32_t>(*n);
            }
        } else {
            return badArguments("unknown argument \"" + a + "\"");
        }
    }
    if (until && frames) return badArguments("--until and --frames both say when to stop; give one");

    // Done after the argument loop because --gl may follow --script, and whether shots are allowed
    // depends on it. error is still empty after a successful readScript and is used again for
    // parseScript.
    if (!scriptFile.empty()) {
        std::string text, error;
        if (!readScript(scriptFile, text, error)) return badArguments("the script " + scriptFile + " " + error);
        auto parsed = runner::parseScript(text, error);
        if (!parsed) return badArguments("script " + scriptFile + ": " + error);
        o.script = std::move(*parsed);
        if (o.script.firstShotStep && !o.host.withGL)
            return badArguments("script " + scriptFile + ": step " + std::to_string(*o.script.firstShotStep) +
                                ": a shot needs --gl");
    }
    // --frames is used as it stands, and --until 2 gives 120 frames. --until 0 needs its own case,
    // since firstFrameAtOrAfter returns at least 1. With neither, the run goes on 60 frames, one
    // second, past the last step: a script ending at frame 30 runs 90, and no script runs 60.
    o.frames = frames  ? static_cast<uint64_t>(*frames)
               : until ? (*until > 0 ? runner::firstFrameAtOrAfter(*until) : 0)
                       : o.script.lastFrame + 60;
    // The lambda holds its own copy of the name, and the scene is created when the lambda is
    // called, not here. The name has already passed sceneExists. Without --scene, firstScene is
    // left as it was.
    if (!scene.empty()) o.firstScene = [scene] { return createSceneNamed(scene); };

    // Gives 1 rather than 2, the code kept for bad arguments and scripts.
    if (!host::useAssets(argv[0], "brisella-headless", o.searchPaths)) return 1;
    return runner::run(o);
}
