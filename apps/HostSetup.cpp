/*
 * Locates the game's files from the environment or from where the running binary sits, and turns
 * command-line text into checked values. The pack and the jar share one lookup: an environment
 * variable wins, then the installed prefix or the build tree is searched. Failure comes back as an
 * empty string, false or nullopt, and useAssets also prints what went wrong. useLanguage leaves
 * something behind for the engine: a provider that answers with the accepted code.
 */
#include "HostSetup.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/MultiLanguage.h"
#include "app/SceneTable.h"
#include "engine/platform/Application.h"

namespace fs = std::filesystem;

namespace host {
namespace {
// The /proc link gives the binary's real path even when it was started through PATH or a symlink.
// argv0 stands in when the link cannot be read, resolved against the current folder; with neither,
// the path is empty and the searches find nothing.
fs::path programPath(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    return exe;
}

// <prefix>/share/brisella for a program installed as <prefix>/bin/NAME.
fs::path installedDataDir(const fs::path& exe) {
    fs::path bin = exe.parent_path();
    if (bin.filename() != "bin") return {};
    return bin.parent_path() / "share" / "brisella";
}

// The file at `installed` under the installed program's share/brisella, or at `built` in
// the nearest folder above the program in its build tree; empty when there is none. An
// installed game looks in its prefix only, never up from the binary.
fs::path findInstalledOrBuilt(const fs::path& exe, const fs::path& installed, const fs::path& built) {
    std::error_code ec;
    if (fs::path data = installedDataDir(exe); !data.empty())
        return fs::exists(data / installed, ec) ? data / installed : fs::path();
    // The parent of the root is the root itself, so without that test the climb would never end. A
    // relative path runs out to an empty one instead.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / built, ec)) return dir / built;
    return {};
}
} // namespace

std::string findAssetsDir(const char* argv0) {
    // A variable set to "" counts as unset. Its value is returned unchecked, which is why
    // useAssets looks for the manifest itself.
    if (const char* env = std::getenv("BRISELLA_ASSETS"); env && *env) return env;
    const fs::path manifest = findInstalledOrBuilt(programPath(argv0), "assets/manifest.json", "assets/manifest.json");
    return manifest.empty() ? std::string() : manifest.parent_path().string();
}

bool useAssets(const char* argv0, const char* program, std::vector<std::string>& searchPaths) {
    std::string dir = findAssetsDir(argv0);
    std::error_code ec;
    if (!dir.empty() && !fs::exists(fs::path(dir) / "manifest.json", ec)) {
        // A pack that is not there would play an empty game: no pictures, no sound.
        std::fprintf(stderr, "%s: BRISELLA_ASSETS is %s, which holds no asset pack (no manifest.json there)\n", program,
                     dir.c_str());
        return false;
    }
    if (dir.empty()) {
        std::fprintf(stderr,
                     "%s: the asset pack was not found. Build it with `bash scripts/build.sh` "
                     "(it lands in build/assets), or set BRISELLA_ASSETS to its folder.\n",
                     program);
        return false;
    }
    searchPaths = {dir};
    return true;
}

std::string findJavaJar() {
    if (const char* env = std::getenv("BRISELLA_JAVA_JAR"); env && *env) return env;
    return findInstalledOrBuilt(programPath(nullptr), "brisella-java.jar", "java/brisella-java.jar").string();
}

bool useLanguage(const std::string& code) {
    // The code goes to an index and back, and must return unchanged, so a lookup that falls back
    // to some other language does not let an unknown code through.
    const char* known = languageCodeForIndex(languageIndexForCode(code));
    if (!known || code != known) return false;
    // Captured by value, since the provider is called after this function has returned.
    engine::Application::setLanguageCodeProvider([code] { return code; });
    return true;
}

bool sceneExists(const std::string& name) {
    for (const SceneEntry& e : sceneTable())
        if (name == e.name) return true;
    return false;
}

std::optional<long long> parseInteger(const std::string& text, long long min, long long max) {
    // strtoll would skip leading spaces, so other characters are refused first. "1-2" passes here
    // but fails below, where parsing stops at the second sign.
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return std::nullopt;
    // strtoll reports overflow through errno and never clears it, so an old error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < min || v > max) return std::nullopt;
    return v;
}

std::optional<double> parseSeconds(const std::string& text) {
    // Keeps out what strtod would also take: "1e3", "0x10", "inf", "nan" and a minus sign. "1.2.3"
    // fails at the second dot, and a number too long for a double becomes infinite and is refused.
    if (text.empty() || text.find_first_not_of("+0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

std::optional<engine::Size> parseSize(const std::string& text) {
    // "1024x768" splits into 1024 and 768. In "1024x768x2" the second part is "768x2", which
    // parseInteger refuses.
    size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = parseInteger(text.substr(0, x), 1, 16384);
    auto h = parseInteger(text.substr(x + 1), 1, 16384);
    if (!w || !h) return std::nullopt;
    return engine::Size(static_cast<float>(*w), static_cast<float>(*h));
}

} // namespace host
