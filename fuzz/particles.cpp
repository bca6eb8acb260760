/*
 * Reads the input as a property list, builds a particle system from its root dictionary and
 * updates it 120 times; a parse failure, a root that is not a dictionary or a null system makes
 * the input count as rejected.
 */
#include "FuzzTargets.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/particle/ParticleSystem.h"

namespace brisella_fuzz {

// A property list made into a particle system, run for two seconds of frames.
bool particles(const uint8_t* data, size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    engine::Value root;
    std::string error;
    if (!engine::parsePropertyList(xml, root, error)) {
        engine::logError("property list \"%s\": %s", "fuzz.plist", error.c_str());
        return false;
    }
    if (root.getType() != engine::Value::Type::Map) {
        engine::logError("property list \"%s\": the root is not a dictionary", "fuzz.plist");
        return false;
    }
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::createWithDictionary(root.asValueMap());
    // Kept as a bool because the pool is cleared before the return, and system is not touched
    // after that.
    bool made = system != nullptr;
    if (system) {
        for (int frame = 0; frame < 120; ++frame) system->update(1.f / 60);
    }
    engine::AutoreleasePool::getInstance().clear();
    return made;
}

} // namespace brisella_fuzz
