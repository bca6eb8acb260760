// What both host programs do before the game starts: find the asset pack, the Java side's
// jar and the writable directory, and read numbers and sizes off the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace host {

// The asset pack: $BRISELLA_ASSETS; else, for an installed program (<prefix>/bin), the
// pack under <prefix>/share/brisella/assets and nowhere else; else assets/ in a folder
// above the program in its build tree (build/assets for build/apps/brisella); "" when
// none is found.
std::string findAssetsDir(const char* argv0);

// The pack as the engine owner's search paths; false (with a message saying what to do,
// headed by the program's name) when there is no pack, or $BRISELLA_ASSETS names a folder
// that holds none.
bool useAssets(const char* argv0, const char* program, std::vector<std::string>& searchPaths);

// The Java side's jar: $BRISELLA_JAVA_JAR, <prefix>/share/brisella/brisella-java.jar, or
// java/brisella-java.jar of the build tree; "" when none is found.
std::string findJavaJar();

// A scene of the game's table of scenes by that name (--scene NAME).
bool sceneExists(const std::string& name);

// --language CODE: the game takes CODE, one of its table of language codes, for the
// device's language (a language the player chose in the game still wins, as on a phone).
// False, changing nothing, for a code the table does not have.
bool useLanguage(const std::string& code);

// Whole numbers in [min, max], decimal, nothing else in the text ("12", not "12x" or "").
std::optional<long long> parseInteger(const std::string& text, long long min, long long max);
// Non-negative seconds, a finite decimal number ("2", "0.5").
std::optional<double> parseSeconds(const std::string& text);
// "WIDTHxHEIGHT", each 1..16384.
std::optional<engine::Size> parseSize(const std::string& text);

} // namespace host
