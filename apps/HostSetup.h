// What both host programs do before the game starts: find the asset pack and the
// writable directory, and read the command line.
#pragma once

#include <string>

namespace host {

// The asset pack: $BRISELLA_ASSETS, else assets/ beside the program's build tree
// (build/assets for build/apps/brisella), else "" when none is found.
std::string findAssetsDir(const char* argv0);

// Points the engine's file search at the pack; false (with a message saying what to do)
// when there is no pack.
bool useAssets(const char* argv0);

} // namespace host
