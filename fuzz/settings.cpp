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
    found = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

// The bytes as the settings file at start-up. A file that is not taken is kept aside
// unchanged; either way the store can still be written and read back.
bool settings(const uint8_t* data, size_t size) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    std::remove(files.writablePathFor(engine::SettingsStore::kCorruptFileName).c_str());
    if (!files.writeFileAtomically(engine::SettingsStore::kFileName, data, size))
        fail("settings", "the input cannot be written");
    store.reload();

    bool corrupt = false;
    std::string aside = readWritable(engine::SettingsStore::kCorruptFileName, corrupt);
    const bool accepted = !corrupt;
    if (corrupt && (store.size() != 0 || aside != std::string(reinterpret_cast<const char*>(data), size)))
        fail("settings", "a file that was not taken is not kept aside as it was");

    store.setIntegerForKey("fuzz.check", 7);
    if (!store.flush()) fail("settings", "flush fails after reading the file");
    const size_t kept = store.size();
    store.reload();
    if (store.getIntegerForKey("fuzz.check") != 7 || store.size() != kept)
        fail("settings", "what was flushed does not read back");
    store.deleteValueForKey("fuzz.check");
    return accepted;
}

} // namespace brisella_fuzz
