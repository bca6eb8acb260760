/*
 * Pairs each reader's name with its entry function, and ends the run when a check fails.
 */
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace brisella_fuzz {

const std::vector<Target>& targets() {
    // Built on the first call and kept until exit, so callers may hold the reference.
    static const std::vector<Target> all = {
        {"png", png},           {"plist", propertyList}, {"particles", particles}, {"atlas", atlas},
        {"skeleton", skeleton}, {"settings", settings},  {"sound", sound},
    };
    return all;
}

void fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
    // abort skips atexit handlers, so no input counts follow the message.
    std::abort();
}

} // namespace brisella_fuzz
