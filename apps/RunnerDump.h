// The headless runner's state dump: one JSON object with the clock, the running scene and
// its node tree, the sound, the stored settings, the game's globals, the log and the
// pending schedules. docs/runner.md describes every field.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace runner {

// The engine's class name of an object ("Sprite", "HiddenView"), without namespaces.
std::string className(const std::type_info& type);

// logLines: every log line of the run so far.
nlohmann::ordered_json makeDump(const std::vector<std::string>& logLines);

} // namespace runner
