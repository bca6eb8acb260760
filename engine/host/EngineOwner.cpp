/*
 * Builds the engine's shared objects one after another, tears them down backwards, and can swap
 * the director alone while files, settings and sound stay.
 */
#include "engine/host/EngineOwner.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"

namespace engine {

EngineOwner::EngineOwner(const Paths& paths) {
    _files = std::make_unique<FileUtils>();
    _files->setSearchPaths(paths.searchPaths);
    if (!paths.writablePath.empty()) _files->setWritablePath(paths.writablePath);
    _settings = std::make_unique<SettingsStore>();
    _settings->load();
    _audio = std::make_unique<AudioPlayer>();
    _director = std::make_unique<Director>();
}

EngineOwner::~EngineOwner() {
    _director.reset();
    _audio.reset();
    _settings.reset();
    _files.reset();
}

void EngineOwner::restartDirector() {
    // The old director must be gone before the new one is constructed; assigning directly would
    // have both alive at once.
    _director.reset();
    _director = std::make_unique<Director>();
}

} // namespace engine
