/*
 * Parses the input bytes as atlas text and checks the answer: a refusal must come with a reason,
 * and a region of an accepted atlas must name a page that exists.
 */
#include "FuzzTargets.h"

#include "engine/base/Log.h"
#include "engine/skeleton/Atlas.h"

namespace brisella_fuzz {

bool atlas(const uint8_t* data, size_t size) {
    // Built with an explicit size, so zero bytes in the input do not cut it short.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto atlas = engine::Atlas::createFromText(text, "", &error);
    if (!atlas) {
        if (error.empty()) fail("atlas", "rejected without a reason");
        // As the skeleton loader reports it.
        engine::logAssert("Error reading atlas file.");
        return false;
    }
    const int pages = int(atlas->getPages().size());
    for (const engine::AtlasRegion& r : atlas->getRegions())
        if (r.page < 0 || r.page >= pages) fail("atlas", "region \"" + r.name + "\" on a page that is not there");
    return true;
}

} // namespace brisella_fuzz
