// The windowed game: reads the command line, opens the window and plays until the
// window is closed.
#include <cstdio>
#include <string>

#include "GameWindow.h"
#include "HostSetup.h"
#include "app/MultiLanguage.h"
#include "app/PlayOptions.h"
#include "app/SceneTable.h"
#include "engine/base/Log.h"

namespace {
// The one %s takes the list from sceneNames(), so the help names whatever scenes that call
// returns. The text is a printf format: a literal percent sign added to it must be doubled, and
// another placeholder needs its own argument in the same order.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: brisella [options]\n"
                 "  plays Brisella in a window; any size shows the whole game\n"
                 "  --size WxH      the window's size in pixels (default 1024x768)\n"
                 "  --fullscreen    start in fullscreen (F11 switches)\n"
                 "  --mute          no sound\n"
                 "  --kiosk         kiosk mode for a small child: fullscreen, the keyboard grabbed, no\n"
                 "                  key or closing request leaves; Ctrl+Q, Alt+F4 or closing shows the\n"
                 "                  parent gate: hold the top-left and bottom-right corners for 3 s\n"
                 "                  (with a mouse one after the other) to end the game; the back key\n"
                 "                  in a level and the share button ask the same gate first\n"
                 "  --no-hints      no helping hand (after 12 s without a touch a level says its\n"
                 "                  instruction again and the next thing to touch pulses)\n"
                 "  --data DIR      keep the settings in DIR (default: ~/.local/share/brisella)\n"
                 "  --scene NAME    open that scene after launch: %s\n"
                 "  --language CODE play in that language, as if the device were set to it (fr, zh, ...;\n"
                 "                  a language chosen in the game still wins)\n"
                 "  --frames N      end after N frames (for checking a build)\n"
                 "  --startup-times say on stderr when the window, the renderer, the launch, the first\n"
                 "                  frame and the sound device were ready (for bench/startup.sh)\n"
                 "  --verbose       show every line of the game's log on stderr (default: warnings\n"
                 "                  and errors only)\n"
                 "  --help          this text\n"
                 "keys: Escape or Backspace go back, F11 fullscreen, Ctrl+Q quits (not in kiosk mode)\n"
                 "exit codes: 0 a clean end, 1 a fault (no display, no asset pack), 2 bad arguments\n",
                 sceneNames().c_str());
}

// Reports on stderr and hands back 2, so main can refuse an argument with a single return
// statement. The message should name the offending option or value, since only the program name
// and the pointer to --help are added here.
int badArguments(const std::string& message) {
    std::fprintf(stderr, "brisella: %s (see --help)\n", message.c_str());
    return 2;
}
} // namespace

// Parsing finishes before any asset or window work starts, so a bad argument ends with 2 without
// opening a window. Later failures end with 1.
int main(int argc, char** argv) {
    host::WindowOptions options;
    std::string dataDir;
    // Stays 0 unless --frames is given; the parser below asks for at least 1, so 0 can only mean
    // that no limit was set.
    unsigned long long frames = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // False for the last argument: in "--mute --size", --size has i = 2 and argc = 3, so it is
        // refused before argv is read past its end.
        const bool hasValue = i + 1 < argc;
        // Arguments are handled from left to right, so an error before --help still wins, while
        // anything after it is never looked at.
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--fullscreen") {
            options.fullscreen = true;
        } else if (a == "--mute") {
            options.mute = true;
        } else if (a == "--kiosk") {
            options.kiosk = true;
        } else if (a == "--no-hints") {
            // Takes effect at once through a call, not through options, so it is already set when
            // the game launches.
            setHelpingHandAllowed(false);
        } else if (a == "--startup-times") {
            options.startupTimes = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--size" || a == "--data" || a == "--scene" || a == "--frames" || a == "--language") {
            if (!hasValue) return badArguments(a + " needs a value");
            // Advancing i here keeps the loop from reading the value as an option. The value is
            // taken even if it starts with dashes: "--scene --mute" looks for a scene called
            // "--mute".
            const std::string v = argv[++i];
            if (a == "--size") {
                auto size = host::parseSize(v);
                if (!size) return badArguments("--size needs WIDTHxHEIGHT (for example 1280x720), not \"" + v + "\"");
                // A repeated option overwrites the earlier value: "--size 800x600 --size 1280x720"
                // leaves 1280x720.
                options.size = *size;
            } else if (a == "--data") {
                dataDir = v;
            } else if (a == "--scene") {
                if (!host::sceneExists(v)) return badArguments("no scene \"" + v + "\"; there are " + sceneNames());
                options.scene = v;
            } else if (a == "--language") {
                if (!host::useLanguage(v))
                    return badArguments("no language \"" + v + "\"; the codes are " + languageCodeList());
            } else {
                // Only --frames can reach this branch; an option added to the outer condition
                // needs its own branch above, or its value would be parsed as a frame count.
                auto n = host::parseInteger(v, 1, 100000000);
                if (!n) return badArguments("--frames needs a whole number from 1, not \"" + v + "\"");
                frames = static_cast<unsigned long long>(*n);
            }
        } else {
            return badArguments("unknown argument \"" + a + "\"");
        }
    }
    // A player sees what went wrong, not the game's running commentary.
    if (!verbose) engine::setStderrPriority(engine::LogPriority::Warn);
    // Must come before open, which receives these search paths as part of options.
    if (!host::useAssets(argv[0], "brisella", options.paths.searchPaths)) return 1;
    options.paths.writablePath = dataDir;

    auto game = host::GameWindow::open(options);
    if (!game) return 1;
    game->launch();
    game->run(frames);
    return 0;
}
