// The Java side in the runner's own process: a JVM loaded at run time (so the programs
// start without Java installed), the app's jar on its class path, and the game's library
// loaded the way the app loads it, which binds the natives and runs the start-up hook.
#pragma once

#include <string>
#include <vector>

namespace host {

// False, with a message on stderr, when no JVM or no jar is to be had.
bool startEmbeddedJvm(const std::string& jarPath);
bool embeddedJvmRunning();

// Calls AndroidJNI's native NAME on a new Java thread, as the app's UI thread would, and
// waits for that thread (the work itself runs on the engine thread, in its next frame).
bool callNativeFromJava(const std::string& name, const std::vector<std::string>& args);

} // namespace host
