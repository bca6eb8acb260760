#include "HostSetup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/base/FileUtils.h"

namespace fs = std::filesystem;

namespace host {

std::string findAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("BRISELLA_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "assets" / "manifest.json", ec)) return (dir / "assets").string();
    }
    return "";
}

bool useAssets(const char* argv0) {
    std::string dir = findAssetsDir(argv0);
    if (dir.empty()) {
        std::fprintf(stderr,
                     "brisella: the asset pack was not found. Build it with `bash scripts/build.sh` "
                     "(it lands in build/assets), or set BRISELLA_ASSETS to its folder.\n");
        return false;
    }
    engine::FileUtils::getInstance().setSearchPaths({dir});
    return true;
}

} // namespace host
