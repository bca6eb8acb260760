/*
 * Puts the input through the shared settings store by way of its real file: write, reload, look
 * for a kept-aside copy, then set a probe key, flush and reload again. The return value depends
 * only on the kept-aside name after the first reload. The store is a singleton, used again for the
 * next input.
 */
#include "FuzzTargets.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace brisella_fuzz {

namespace {
std::string readWritable(const std::string& name, bool& found) {
    std::ifstream in(engine::FileUtils::getInstance().writablePathFor(name), std::ios::binary);
    // Tells a file that does not open from an empty one, as both give an empty string.
    found = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

// The bytes as the settings file at start-up. A file that is not taken whole is kept
// aside unchanged; either way the store can still be written and read back.
bool settings(const uint8_t* data, size_t size) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    if (!files.writeFileAtomically(engine::SettingsStore::kFileName, data, size))
        fail("settings", "the input cannot be written");
    store.reload();

    const std::string asideName = store.keptAsideName();
    const bool accepted = asideName.empty();
    if (!accepted) {
        bool found = false;
        std::string aside = readWritable(asideName, found);
        if (!found || aside != std::string(reinterpret_cast<const char*>(data), size))
            fail("settings", "a file that was not taken whole is not kept aside as it was");
        std::remove(files.writablePathFor(asideName).c_str());
    }

    store.setIntegerForKey("fuzz.check", 7);
    if (!store.flush()) fail("settings", "flush fails after reading the file");
    // Counted with the probe key already in, so the reload must bring back that key and as many
    // entries as were flushed.
    const size_t kept = store.size();
    store.reload();
    if (store.getIntegerForKey("fuzz.check") != 7 || store.size() != kept || !store.keptAsideName().empty())
        fail("settings", "what was flushed does not read back");
    store.deleteValueForKey("fuzz.check");
    return accepted;
}

} // namespace brisella_fuzz
