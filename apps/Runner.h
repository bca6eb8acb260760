// The headless runner's run: launch the game on a headless host, then frame after frame
// give it the script's input, take its shots and dumps, and end with the log's verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RunnerScript.h"
#include "engine/host/HeadlessHost.h"

namespace engine {
class Scene;
}

namespace runner {

struct Options {
    Script script;
    // Frames to run (frame n ends at n / 60 s of game time).
    uint64_t frames = 60;
    engine::HeadlessHost::Options host;
    // The scene opened after launch; none: the game's own first scene.
    std::function<engine::Scene*()> firstScene;
    std::vector<std::string> searchPaths; // the game's files (the asset pack)
    std::string data;                     // the settings folder; "" for a fresh temporary one
    std::string out = ".";                // where relative shot and dump names go
    std::optional<std::vector<uint32_t>> random;
    std::optional<uint32_t> seed;
    bool jvm = false;
    bool verbose = false; // the log on stderr as it is written
};

// 0 for a clean run, 1 when the log has warning or error lines (printed) or the run
// could not start.
int run(const Options& options);

} // namespace runner
