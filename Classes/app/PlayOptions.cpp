/*
 * Holds both switches in plain variables, lost when the process ends.
 */
#include "app/PlayOptions.h"

#include "engine/storage/SettingsStore.h"

namespace {
bool gHintsAllowed = true;
bool gKiosk = false;
} // namespace

void setHelpingHandAllowed(bool allowed) { gHintsAllowed = allowed; }

bool helpingHandOn() {
    // A host's false wins without reading the store.
    return gHintsAllowed && engine::SettingsStore::getInstance().getBoolForKey(kHelpingHandKey, true);
}

void setKioskMode(bool on) { gKiosk = on; }
bool kioskMode() { return gKiosk; }
