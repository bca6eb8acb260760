#include "FuzzTargets.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace brisella_fuzz {

bool propertyList(const uint8_t* data, size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    engine::Value root;
    std::string error;
    if (!engine::parsePropertyList(xml, root, error)) {
        if (error.empty()) fail("plist", "rejected without a reason");
        // As the file loader reports it.
        engine::logError("property list \"%s\": %s", "fuzz.plist", error.c_str());
        return false;
    }
    // What was read can be written and read back.
    engine::Value again;
    if (!engine::parsePropertyList(engine::writePropertyList(root), again, error))
        fail("plist", "written back, it does not read: " + error);
    return true;
}

} // namespace brisella_fuzz
